#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include "RizuDuvadudova/YCPUInfo.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

const YClassName YDeviceInfo::kClassName = "YDeviceInfo";

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const char* const kSoftwareUIDKey = "__ydeviceinfouidsw__";

struct OSTypeRow {
    const char* family;
    const char* identifier;
};

const OSTypeRow kOSTypes[] = {
    {"Mac OS X", "macOS"},   {"iOS", "iOS"},         {"Android", "android"},
    {"Windows", "windows"},  {"Windows RT", "windowsrt"}, {"Windows Phone", "windowsphone"},
    {"Linux", "linux"},      {"FreeBSD", "freebsd"}, {"tvOS", "tvOS"},
};

bool knownOSType(int32_t type)
{
    return type >= 0 && type < int32_t(sizeof(kOSTypes) / sizeof(kOSTypes[0]));
}

YSmartPtr<YString> stringOrNone(const char* text)
{
    return text ? YString::stringWithUTF8String(text) : nullptr;
}

void setIfPresent(YMutableDictionary* info, YObject* value, const char* key)
{
    if (value) info->setObjectForKey(value, YString::stringWithUTF8String(key).get());
}

void appendWithBlank(YMutableString* text, const YString* part)
{
    if (!part) return;
    text->appendCString(" ", kYStringEncodingUTF8);
    text->appendString(part);
}

} // namespace

void* YDeviceInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YDeviceInfo> YDeviceInfo::sharedInfo()
{
    return YCast<YDeviceInfo>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

const char* YDeviceInfo::familyNameOfOSType(int32_t type)
{
    return knownOSType(type) ? kOSTypes[type].family : nullptr;
}

const char* YDeviceInfo::identifierOfOSType(int32_t type)
{
    return knownOSType(type) ? kOSTypes[type].identifier : "unknown";
}

YSmartPtr<YString> YDeviceInfo::extraDescription() { return nullptr; }
YSmartPtr<YDictionary> YDeviceInfo::extraInfo() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::localHostName() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::computerName() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::cpuModel() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::osReleaseName() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::osEdition() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::osServicePack() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::userName() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::fullUserName() { return nullptr; }
YSmartPtr<YString> YDeviceInfo::applicationVersion() { return nullptr; }
double YDeviceInfo::cpuUsage() { return 0.0; }

int32_t YDeviceInfo::logicalCoreCount() { return logicalCPUCount(); }
int32_t YDeviceInfo::physicalCoreCount() { return logicalCPUCount(); }

YSmartPtr<YString> YDeviceInfo::uniqueDeviceUID() { return softwareDeviceUID(); }

YSmartPtr<YString> YDeviceInfo::osFamilyName()
{
    Lock lock(mutex_);
    return stringOrNone(familyNameOfOSType(osType()));
}

YSmartPtr<YString> YDeviceInfo::osIdentifier()
{
    Lock lock(mutex_);
    return stringOrNone(identifierOfOSType(osType()));
}

YSmartPtr<YString> YDeviceInfo::osVersionString()
{
    Lock lock(mutex_);
    int32_t major = 0, minor = 0, patch = 0;
    osVersion(&major, &minor, &patch);
    return YString::stringWithFormat("%d.%d.%d", major, minor, patch);
}

bool YDeviceInfo::isMacOSAtLeast(int32_t releaseMinor)
{
    Lock lock(mutex_);
    if (osType() != kYDeviceInfoOSTypeMac) return false;
    int32_t major = 0, minor = 0;
    osVersion(&major, &minor, nullptr);
    return major > 10 || (major == 10 && minor >= releaseMinor);
}

int32_t YDeviceInfo::cpuArchitecture()
{
    YSmartPtr<YCPUInfo> info = YCPUInfo::sharedInfo();
    return info ? info->architecture() : 0;
}

YSmartPtr<YString> YDeviceInfo::cpuArchitectureName()
{
    Lock lock(mutex_);
    int32_t code = cpuArchitecture();
    // The names stop at ARM64: other codes are "Unknown" to the machine report.
    return YString::stringWithUTF8String(code >= 1 && code <= 4 ? YCPUInfo::nameOfArchitecture(code) : "Unknown");
}

YResult YDeviceInfo::powerSourceState(bool*, bool*, double*, double*)
{
    return -7;
}

YSmartPtr<YString> YDeviceInfo::softwareDeviceUID()
{
    Lock lock(mutex_);
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    if (!settings) return nullptr;
    YSmartPtr<YString> key = YString::stringWithUTF8String(kSoftwareUIDKey);
    YSmartPtr<YString> uid = YAppSettings::stringForKey(settings.get(), key.get());
    if (uid) return uid;
    makeSoftwareDeviceUID();
    return YAppSettings::stringForKey(settings.get(), key.get());
}

void YDeviceInfo::makeSoftwareDeviceUID()
{
    Lock lock(mutex_);
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YGUID> guid = YGUID::guid();
    if (!settings || !guid) return;
    YSmartPtr<YString> key = YString::stringWithUTF8String(kSoftwareUIDKey);
    settings->setObjectForKey(guid->string().get(), key.get());
    settings->synchronize();
}

YSmartPtr<YMutableDictionary> YDeviceInfo::infoDictionary()
{
    Lock lock(mutex_);
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    YSmartPtr<YString> modelName = model();
    info->setObjectForKey(modelName ? static_cast<YObject*>(modelName.get()) : YString::string().get(),
                          YString::stringWithUTF8String("model").get());
    setIfPresent(info.get(), deviceUID().get(), "deviceuid");
    setIfPresent(info.get(), softwareDeviceUID().get(), "deviceuidsw");
    setIfPresent(info.get(), serialNumber().get(), "serial");
    setIfPresent(info.get(), osFamilyName().get(), "os");
    setIfPresent(info.get(), osVersionString().get(), "os_version");
    setIfPresent(info.get(), osReleaseName().get(), "os_name");
    setIfPresent(info.get(), osEdition().get(), "os_edition");
    setIfPresent(info.get(), osServicePack().get(), "os_servicepack");
    setIfPresent(info.get(), cpuArchitectureName().get(), "cpu_arch");
    setIfPresent(info.get(), YNumber::numberWithInt(logicalCoreCount()).get(), "cpu_logical_cores");
    setIfPresent(info.get(), YNumber::numberWithInt(physicalCoreCount()).get(), "cpu_physical_cores");
    setIfPresent(info.get(), cpuModel().get(), "cpu_model");
    int32_t mhz = cpuMHz();
    if (mhz > 0) setIfPresent(info.get(), YNumber::numberWithInt(mhz).get(), "cpu_mhz");
    setIfPresent(info.get(), YLocale::preferredLanguage().get(), "locale");
    if (YSmartPtr<YDictionary> extra = extraInfo()) info->addEntriesFromDictionary(extra.get());
    return info;
}

YSmartPtr<YString> YDeviceInfo::description() const
{
    YDeviceInfo* info = const_cast<YDeviceInfo*>(this);
    Lock lock(mutex_);
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendString(info->osFamilyName().get());
    appendWithBlank(text.get(), info->osVersionString().get());
    appendWithBlank(text.get(), info->model().get());
    text->appendCString(" cpus: ", kYStringEncodingUTF8);
    if (YSmartPtr<YString> brand = info->cpuModel()) {
        text->appendString(brand.get());
        text->appendCString(" ", kYStringEncodingUTF8);
    }
    text->appendString(info->cpuArchitectureName().get());
    text->appendString(YString::stringWithFormat(" l:%d p:%d", info->logicalCoreCount(), info->physicalCoreCount()).get());
    if (int32_t mhz = info->cpuMHz(); mhz > 0) text->appendString(YString::stringWithFormat(" %d MHz", mhz).get());
    if (YSmartPtr<YString> serial = info->serialNumber()) {
        text->appendCString(" s/n: ", kYStringEncodingUTF8);
        text->appendString(serial.get());
    }
    if (YSmartPtr<YString> language = YLocale::preferredLanguage()) {
        text->appendCString(" locale: ", kYStringEncodingUTF8);
        text->appendString(language.get());
    }
    appendWithBlank(text.get(), info->extraDescription().get());
    return text;
}
