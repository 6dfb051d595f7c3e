/*
 * Turns a list of dragged remote paths into a checked call of retrieveFiles().
 * downloadDraggedFiles() first checks the local folder, then keeps the paths for which
 * localNameOfRemotePath() finds a name, then checks how many are left. The original paths are
 * passed on, not the names.
 */
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

const YClassName MHVAppleRFBFeatures::kClassName = "MHVAppleRFBFeatures";

namespace {
const char* const kAppleFeaturesTag = "AppleRFBFeatures";
} // namespace

YSmartPtr<YString> MHVAppleRFBFeatures::localNameOfRemotePath(const YString* remotePath)
{
    if (!remotePath) return nullptr;
    const uint64_t length = remotePath->length();
    // A NUL would cut the path short on the wire and in every local call.
    for (uint64_t i = 0; i < length; ++i)
        if (remotePath->characterAtIndex(i) == 0) return nullptr;
    const char* utf8 = remotePath->UTF8String();
    std::string path = utf8 ? utf8 : "";
    // Trailing slashes go first so that a folder path still has a last component: "/a/docs/" gives
    // "docs", while "/" shrinks to nothing and ends as null.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return nullptr;
    return YString::stringWithUTF8String(name.c_str());
}

YResult MHVAppleRFBFeatures::downloadDraggedFiles(const YArray* remotePaths, const YString* localFolder)
{
    const char* folder = localFolder ? localFolder->UTF8String() : nullptr;
    struct stat info {};
    // stat() follows symbolic links, so a link to a folder passes. Creating entries in a folder
    // needs both write and search permission, hence W_OK with X_OK.
    if (!folder || !*folder || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || access(folder, W_OK | X_OK) != 0) {
        YLog(kAppleFeaturesTag, this, kYLogLevelInfo, "cannot download into %s: not a folder the user can write.",
             folder ? folder : "(none)");
        return kYResultFileAccessDenied;
    }
    YSmartPtr<YMutableArray> usable = YMutableArray::array();
    const uint64_t count = remotePaths ? remotePaths->count() : 0;
    for (uint64_t i = 0; i < count; ++i) {
        YString* path = YCastPtr<YString>(remotePaths->objectAtIndex(i));
        if (localNameOfRemotePath(path))
            usable->addObject(path);
        else
            YLog(kAppleFeaturesTag, this, kYLogLevelInfo, "dragged remote path %d left out: it names no file.", int(i));
    }
    if (usable->count() == 0) return kYResultInvalidArguments;
    // The limit counts usable paths only: 1,001 paths of which one ends in ".." leave 1,000 and go
    // through.
    if (usable->count() > kMaxDraggedItems) {
        YLog(kAppleFeaturesTag, this, kYLogLevelInfo, "%d dragged items refused: at most %d are downloaded at once.",
             int(usable->count()), int(kMaxDraggedItems));
        return kYResultOverflow;
    }
    YSmartPtr<YString> target = YString::stringWithUTF8String(folder);
    return retrieveFiles(usable.get(), target.get());
}
