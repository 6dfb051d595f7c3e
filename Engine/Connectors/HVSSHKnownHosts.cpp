#include "Engine/Connectors/HVSSHKnownHosts.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace {

constexpr const char* kHVSSHKnownHostsTag = "HVSSHKnownHosts";
constexpr const char* kDataFolder = "Halvane Zull";

std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

const YClassName HVSSHKnownHosts::kClassName = "HVSSHKnownHosts";

YSmartPtr<HVSSHKnownHosts> HVSSHKnownHosts::defaultStore()
{
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    YSmartPtr<YString> name = YString::stringWithUTF8String(kDataFolder);
    YSmartPtr<YString> folder = folders ? folders->applicationSupportDirectory(name.get()) : nullptr;
    if (!folder) return nullptr;
    return YMake<HVSSHKnownHosts>(std::string(folder->UTF8String()) + "/" + kFileName);
}

HVSSHKnownHosts::HVSSHKnownHosts(std::string path) : path_(std::move(path)) {}

void* HVSSHKnownHosts::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVSSHKnownHosts::keyFor(const YString* host, int64_t port)
{
    if (!host || host->length() == 0) return nullptr;
    YSmartPtr<YMutableString> lower = host->lowercaseString();
    // "[host]:port" as OpenSSH writes it keeps an IPv6 address apart from its port.
    return YString::stringWithFormat("[%s]:%lld", lower ? lower->UTF8String() : host->UTF8String(),
                                     static_cast<long long>(port));
}

YSmartPtr<YDictionary> HVSSHKnownHosts::load() const
{
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0)
        return errno == ENOENT ? YSmartPtr<YDictionary>(YDictionary::dictionary()) : nullptr;
    YSmartPtr<YString> path = YString::stringWithUTF8String(path_.c_str());
    YSmartPtr<YObject> object = YPropertyList::objectWithContentsOfFile(path.get());
    YSmartPtr<YDictionary> dictionary = YCast<YDictionary>(object.get());
    if (!dictionary) YLog(kHVSSHKnownHostsTag, this, kYLogLevelWarn, "known hosts file unreadable");
    return dictionary;
}

YSmartPtr<YString> HVSSHKnownHosts::fingerprintForHost(const YString* host, int64_t port) const
{
    YSmartPtr<YString> key = keyFor(host, port);
    if (!key) return nullptr;
    std::lock_guard<std::mutex> lock(fileLock());
    YSmartPtr<YDictionary> known = load();
    return known ? known->stringForKey(key.get()) : nullptr;
}

YResult HVSSHKnownHosts::setFingerprintForHost(const YString* fingerprint, const YString* host, int64_t port)
{
    YSmartPtr<YString> key = keyFor(host, port);
    if (!key || !fingerprint || fingerprint->length() == 0) return kYResultInvalidArguments;
    std::lock_guard<std::mutex> lock(fileLock());
    YSmartPtr<YDictionary> known = load();
    if (!known) return kYResultFail;
    YSmartPtr<YMutableDictionary> changed = YMutableDictionary::dictionaryWithDictionary(known.get());
    YSmartPtr<YString> value = YSmartPtr<YString>(YMutableString::stringWithString(fingerprint));
    changed->setObjectForKey(value.get(), key.get());
    YSmartPtr<YData> bytes = YPropertyListWriter::binaryDataWithObject(changed.get());
    if (!bytes) return kYResultFail;
    YResult result = YFileReplacement::replace(path_, bytes.get(), ".SSHKnownHosts.", 0600);
    if (result < 0) YLog(kHVSSHKnownHostsTag, this, kYLogLevelWarn, "known hosts not written: %d", result);
    return result;
}
