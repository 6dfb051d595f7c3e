#include "Engine/HVP/FT/HVPFTUtils.h"

#include "Engine/HVP/FT/MHVPFTUtilsStatsProgress.h"
#include "Engine/HVP/FT/MHVPFileCancellator.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDirectoryEnumerator.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YThread.h"

#include <cstring>

namespace {

const char* const kHVPFTUtilsTag = "HVPFTUtils";
// The failure line names the unit's source and the step, as the library's failure prints do.
const char* const kHVPFTUtilsFailSource = "Engine/HVP/FT/HVPFTUtils";
constexpr int kFailLineStatsForPath = 13;

struct ExtensionCategory {
    const char* extension;
    uint32_t category;
};

// Searched from the start; the first exact match gives the category.
const ExtensionCategory kExtensionCategories[] = {
    {"3gp", 6}, {"7z", 0},   {"ai", 3},      {"aif", 1},   {"asf", 6},   {"avi", 6},   {"bmp", 3},   {"c", 2},
    {"cpp", 2}, {"cs", 2},   {"csv", 5},     {"cxx", 2},   {"class", 2}, {"deb", 0},   {"doc", 5},   {"docx", 5},
    {"eps", 3}, {"gif", 3},  {"glsl", 2},    {"gz", 0},    {"h", 2},     {"html", 2},  {"java", 2},  {"jpg", 3},
    {"jpeg", 3}, {"js", 2},  {"log", 5},     {"lua", 2},   {"m", 2},     {"m3u", 1},   {"m3a", 1},   {"m4a", 1},
    {"m4v", 6}, {"mkv", 6},  {"mov", 6},     {"mp3", 1},   {"mp4", 6},   {"mpg", 6},   {"msg", 5},   {"odt", 5},
    {"pages", 5}, {"pl", 2}, {"png", 3},     {"psd", 3},   {"pdf", 4},   {"ps", 3},    {"py", 2},    {"pyc", 2},
    {"rar", 0}, {"rs", 2},   {"rtf", 5},     {"sh", 2},    {"sln", 2},   {"svg", 3},   {"swift", 2}, {"tga", 3},
    {"tif", 3}, {"tiff", 3}, {"txt", 5},     {"vb", 2},    {"vcxproj", 2}, {"wav", 1}, {"wma", 1},   {"wmv", 6},
    {"wpd", 5}, {"wps", 5},  {"yuv", 3},     {"zip", 0},   {"zipx", 0},  {nullptr, 7},
};

bool isCancelled(MHVPFileCancellator* cancellator)
{
    return cancellator && cancellator->isCancelled();
}

bool isForbiddenInName(YUniChar c)
{
    if (c < 0x20) return true;
    return c < 0x80 && std::strchr("\"*/:<>?\\|", static_cast<int>(c)) != nullptr;
}

bool threadCancelled()
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    return thread && thread->isCancelled();
}

YResult countFolder(YFileManager* files, const YString* path, HVPFilePathStats* stats, YSmartPtr<YString>& lastPath,
                    MHVPFileCancellator* cancellator)
{
    YSmartPtr<YDirectoryEnumerator> enumerator;
    YResult opened = files->openEnumeratorAtPath(path, enumerator);
    if (opened < 0) return opened;
    while (YSmartPtr<YString> name = enumerator->nextString()) {
        if (isCancelled(cancellator)) return kYResultCancelled;
        YSmartPtr<YString> child = HVPFTUtils::childPath(path, name.get());
        if (!child) return kYResultFail;
        YResult result = HVPFTUtils::statsForPath(child.get(), stats, lastPath, cancellator);
        if (result < 0) return result;
    }
    ++stats->folders;
    return kYResultOK;
}

YResult countItem(YFileManager* files, const YString* path, HVPFilePathStats* stats,
                  MHVPFTUtilsStatsProgress* progress)
{
    YSmartPtr<YError> error;
    YSmartPtr<YMutableDictionary> attributes = files->attributesOfItemAtPath(path, &error);
    if (!attributes) {
        YResult code = error ? error->code() : kYResultFail;
        YLog(kHVPFTUtilsTag, nullptr, kYLogLevelInfo, "attributes retrieving error: %s", YResultMessage(code));
        return code;
    }
    YSmartPtr<YNumber> size = attributes->numberForKey(YFileAttributeString(kYFileManagerFileSize).get());
    stats->bytes += static_cast<uint64_t>(size ? size->longLongValue() : 0);
    ++stats->files;
    if (progress) progress->statsProgress(*stats);
    return kYResultOK;
}

} // namespace

YResult HVPFTUtils::statsForPaths(const YArray* paths, HVPFilePathStats* stats, YSmartPtr<YString>& lastPath,
                                  MHVPFileCancellator* cancellator)
{
    if (!paths) return kYResultOK;
    for (uint64_t i = 0; i < paths->count(); ++i) {
        if (isCancelled(cancellator)) return kYResultCancelled;
        YSmartPtr<YString> path = paths->stringAtIndex(i);
        YResult result = statsForPath(path.get(), stats, lastPath, cancellator);
        if (result < 0) {
            if (YLibraryVerbosity() > 2)
                YConsolePrint("Fail %s:%d with %d (%s)", kHVPFTUtilsFailSource, kFailLineStatsForPath, result,
                              YResultMessage(result));
            return result;
        }
    }
    return kYResultOK;
}

YResult HVPFTUtils::statsForPath(const YString* path, HVPFilePathStats* stats, YSmartPtr<YString>& lastPath,
                                 MHVPFileCancellator* cancellator)
{
    if (!stats || !isUsablePath(path)) return kYResultInvalidArguments;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    if (!files) return kYResultFail;
    const bool isLink = files->isSymbolicLinkAtPath(path);
    lastPath = const_cast<YString*>(path);
    if (threadCancelled()) return kYResultCancelled;
    auto* progress = cancellator ? static_cast<MHVPFTUtilsStatsProgress*>(cancellator->cast(MHVPFTUtilsStatsProgress::kClassName))
                                 : nullptr;
    if (isLink) {
        ++stats->symbolicLinks;
        return kYResultOK;
    }
    bool isDirectory = false;
    if (!files->fileExistsAtPath(path, &isDirectory)) return kYResultFail;
    if (isDirectory) return countFolder(files.get(), path, stats, lastPath, cancellator);
    return countItem(files.get(), path, stats, progress);
}

HVPFileResult HVPFTUtils::wireResultForResult(YResult result)
{
    switch (result) {
    case kYResultOK:
        return 0;
    case kYResultInvalidArguments:
        return -5;
    case kYResultNotImplemented:
        return -7;
    case kYResultFileAccessDenied:
    case kYResultNoPermission:
        return -4;
    case kYResultFileExists:
        return -8;
    case kYResultFileNotFound:
        return -9;
    case kYResultFileQuotaExceeded:
        return -10;
    case kYResultFileNoSpace:
        return -11;
    case kYResultEOF:
        return -2;
    case kYResultBadDescriptor:
        return -3;
    case kYResultNotFound:
        return -12;
    case -15:
        return -13;
    case kYResultCancelled:
        return -14;
    default:
        return -1;
    }
}

uint32_t HVPFTUtils::categoryForExtension(const YString* extension)
{
    if (!extension) return kCategoryOther;
    YSmartPtr<YMutableString> lower = extension->lowercaseString();
    const char* text = lower ? lower->UTF8String() : nullptr;
    if (!text) return kCategoryOther;
    for (const ExtensionCategory* entry = kExtensionCategories; entry->extension; ++entry)
        if (std::strcmp(entry->extension, text) == 0) return entry->category;
    return kCategoryOther;
}

bool HVPFTUtils::isValidFileName(const YString* name)
{
    if (!name) return false;
    YSmartPtr<YMutableString> trimmed = name->stringByTrimmingWhitespace();
    if (!trimmed || trimmed->length() == 0) return false;
    for (uint64_t i = 0; i < trimmed->length(); ++i) {
        if (isForbiddenInName(trimmed->characterAtIndex(i))) return false;
    }
    return true;
}

bool HVPFTUtils::isUsablePath(const YString* path)
{
    if (!path || path->length() == 0) return false;
    for (uint64_t i = 0; i < path->length(); ++i)
        if (path->characterAtIndex(i) == 0) return false;
    return true;
}

YSmartPtr<YString> HVPFTUtils::childPath(const YString* folder, const YString* name)
{
    if (!folder || !name) return nullptr;
    const uint64_t length = folder->length();
    if (length > 0 && folder->characterAtIndex(length - 1) == '/') return folder->stringByAppendingString(name);
    return folder->stringByAppendingFormat("/%s", name->UTF8String());
}
