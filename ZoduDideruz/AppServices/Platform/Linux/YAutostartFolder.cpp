#include "ZoduDideruz/AppServices/Platform/Linux/YAutostartFolder.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFSChangeNotificator.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTimer.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YConfigHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YDesktopEntry.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"
#include "ZoduDideruz/AppServices/YLoginItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const YClassName YAutostartFolder::kClassName = "YAutostartFolder";

namespace {

const char* const kYAutostartFolderTag = "YAutostartLS";
const char* const kEntryPrefix = "halvane-login-item-";
const char* const kEntrySuffix = ".desktop";
const char* const kTemporaryPrefix = ".halvane-login-item-";
constexpr uint32_t kEntryMode = 0644;
constexpr uint32_t kFolderMode = 0700;
// How many names a new entry tries when other processes take them meanwhile.
constexpr int kNameAttempts = 100;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

YSmartPtr<YString> stringOf(const std::string& text)
{
    return YString::stringWithBytes(text.data(), text.size(), kYStringEncodingUTF8);
}

std::vector<std::string> entryNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return names;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name[0] != '.' && name.size() > std::char_traits<char>::length(kEntrySuffix) &&
            endsWith(name, kEntrySuffix))
            names.push_back(name);
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

// The n of "halvane-login-item-<n>.desktop", or 0 for any other name.
int entryNumber(const std::string& name)
{
    std::string prefix = kEntryPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0 || !endsWith(name, kEntrySuffix)) return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - std::strlen(kEntrySuffix));
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

} // namespace

YAutostartFolder::YAutostartFolder()
{
    std::string config = YConfigHomeFolder();
    if (!config.empty()) folder_ = config + "/autostart";
}

YAutostartFolder::~YAutostartFolder()
{
    stopObserving();
}

void* YAutostartFolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoginItemList::cast(name);
}

YObject* YAutostartFolder::create()
{
    return new YAutostartFolder();
}

void YAutostartFolder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YLoginItemList::kClassName, &create, 1);
}

YSmartPtr<YArray> YAutostartFolder::snapshot()
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    if (folder_.empty()) return items;
    for (const std::string& name : entryNames(folder_))
        items->addObject(YMake<YLoginItem>(stringOf(folder_ + "/" + name).get()).get());
    return items;
}

std::string YAutostartFolder::fileOf(const YLoginItem* item) const
{
    YSmartPtr<YString> identifier = item ? item->identifier() : nullptr;
    const char* file = identifier ? identifier->UTF8String() : nullptr;
    return file ? std::string(file) : std::string();
}

YResult YAutostartFolder::readEntry(const std::string& file, std::string& text)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return YResultPosix::lastError();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return kYResultFail;
    }
    text.clear();
    char buffer[4096];
    YResult result = kYResultOK;
    while (text.size() <= YDesktopEntry::kLongestEntry) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) result = YResultPosix::lastError();
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return result < 0 ? result : (result == kYResultOK ? kYResultOK : kYResultFail);
}

YResult YAutostartFolder::resolve(const YLoginItem* item, YSmartPtr<YString>& path)
{
    path = nullptr;
    std::string file = fileOf(item);
    if (file.empty()) return kYResultInvalidArguments;
    std::string text;
    YResult read = readEntry(file, text);
    if (read != kYResultOK) return read;
    std::string program;
    YResult parsed = YDesktopEntry::programOfEntry(text, program);
    if (parsed != kYResultOK) return parsed;
    // Text that is no UTF-8 names no path this program can compare.
    path = YString::stringWithUTF8String(program.c_str());
    return path ? kYResultOK : kYResultInvalidArguments;
}

int YAutostartFolder::nextEntryNumber() const
{
    int highest = 0;
    for (const std::string& name : entryNames(folder_))
        highest = std::max(highest, entryNumber(name));
    return highest + 1;
}

YResult YAutostartFolder::ensureFolder()
{
    if (folder_.empty()) return kYResultFileNotFound;
    struct stat info {};
    if (::stat(folder_.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return kYResultFail;
    } else {
        YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
        if (!manager) return kYResultFail;
        YSmartPtr<YDictionary> attributes =
            YDictionary::dictionaryWithObjectForKey(YNumber::numberWithUnsignedInt(kFolderMode),
                                                    YString::stringWithUTF8String(kYFilePosixPermissions));
        // The configuration folder may be missing too.
        YResult made = manager->createDirectoryAtPath(stringOf(folder_).get(), true, attributes);
        if (made != kYResultOK) return made;
    }
    if (wantsObserving_ && !watcher_) startObserving();
    return kYResultOK;
}

YResult YAutostartFolder::insertItemLast(const YString* path, bool hideOnLaunch)
{
    const char* program = path ? path->UTF8String() : nullptr;
    if (!program || !*program) return kYResultInvalidArguments;
    YResult folder = ensureFolder();
    if (folder != kYResultOK) return folder;
    std::string text = YDesktopEntry::entryForProgram(program, kHideOnLaunchKey, hideOnLaunch ? "true" : "false");
    YSmartPtr<YData> data = YData::dataWithBytes(text.data(), text.size());
    YResult result = kYResultFileExists;
    for (int attempt = 0, number = nextEntryNumber(); attempt < kNameAttempts && result == kYResultFileExists;
         ++attempt, ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%03d%s", kEntryPrefix, number, kEntrySuffix);
        result = YFileReplacement::createNew(folder_ + "/" + name, data.get(), kTemporaryPrefix, kEntryMode);
    }
    return result;
}

YResult YAutostartFolder::removeItem(const YLoginItem* item)
{
    std::string file = fileOf(item);
    if (file.empty()) return kYResultInvalidArguments;
    return ::unlink(file.c_str()) == 0 ? kYResultOK : YResultPosix::lastError();
}

YResult YAutostartFolder::setHideOnLaunch(const YLoginItem* item, bool hide)
{
    std::string file = fileOf(item);
    if (file.empty()) return kYResultInvalidArguments;
    std::string text;
    YResult result = readEntry(file, text);
    if (result == kYResultOK) result = YDesktopEntry::setKey(text, kHideOnLaunchKey, hide ? "true" : "false");
    if (result != kYResultOK) return result;
    struct stat info {};
    uint32_t mode = ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : kEntryMode;
    YSmartPtr<YData> data = YData::dataWithBytes(text.data(), text.size());
    return YFileReplacement::replace(file, data.get(), kTemporaryPrefix, mode);
}

YResult YAutostartFolder::startObserving()
{
    wantsObserving_ = true;
    if (watcher_) return kYResultOK;
    struct stat info {};
    if (folder_.empty() || ::stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return kYResultFileNotFound;
    YSmartPtr<YFSChangeNotificator> watcher = YFSChangeNotificator::create();
    if (!watcher) return kYResultNotImplemented;
    watcher->setPath(stringOf(folder_).get());
    watcher->onChange.addSynchronous(this, &YAutostartFolder::folderChanged);
    YResult started = watcher->start();
    if (started != kYResultOK) {
        YLog(kYAutostartFolderTag, this, kYLogLevelWarn, "watching %s failed: %s.", folder_.c_str(), YResultMessage(started));
        return started;
    }
    watcher_ = watcher;
    return kYResultOK;
}

void YAutostartFolder::stopObserving()
{
    wantsObserving_ = false;
    if (quietTimer_) quietTimer_->invalidate();
    quietTimer_ = nullptr;
    if (!watcher_) return;
    watcher_->stop();
    watcher_->onChange.removeTarget(this);
    watcher_ = nullptr;
}

void YAutostartFolder::folderChanged(YFSChangeNotificator*, YString*)
{
    if (quietTimer_) quietTimer_->invalidate();
    quietTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &YAutostartFolder::quietIntervalPassed).get(),
                                         false, nullptr, kQuietInterval);
}

void YAutostartFolder::quietIntervalPassed(YTimer* timer)
{
    if (timer != quietTimer_.get()) return;
    quietTimer_ = nullptr;
    YSmartPtr<YAutostartFolder> keep(this);
    onChange.call(this);
}
