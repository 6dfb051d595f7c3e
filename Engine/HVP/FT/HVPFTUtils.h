#pragma once
// Helpers of the file-transfer engines: counting what lies under paths (before a transfer, and
// for the statistics job of the local file manager), the file channel's result code of a local
// result, a file's category by extension, and whether a name may be given to a new item.

#include "Engine/HVP/FT/HVPFilePathStats.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileCancellator;
class YArray;

// The result code of the file channel.
using HVPFileResult = int32_t;

class HVPFTUtils {
public:
    HVPFTUtils() = delete;

    enum Category : uint32_t {
        kCategoryArchive = 0,
        kCategoryAudio = 1,
        kCategorySourceCode = 2,
        kCategoryImage = 3,
        kCategoryPDF = 4,
        kCategoryDocument = 5,
        kCategoryVideo = 6,
        kCategoryOther = 7,
    };

    // Adds what lies under each path, in order, to `stats` (null or empty paths: 0 at once).
    // `lastPath` always names the path visited last. Stops at the first failure with its code,
    // and with -3 once the cancellator reports cancelled. A cancellator that also implements
    // MHVPFTUtilsStatsProgress receives the running counts.
    static YResult statsForPaths(const YArray* paths, HVPFilePathStats* stats, YSmartPtr<YString>& lastPath,
                                 MHVPFileCancellator* cancellator);
    // The same for one path, depth first. Links are counted and never followed; a folder counts
    // after everything in it; every other item counts as a file with its size. A missing path
    // gives -1, a folder that cannot be listed the listing's code, a cancel (of the cancellator
    // or of the calling thread) -3, an unusable path (null, empty, with a NUL) -5.
    static YResult statsForPath(const YString* path, HVPFilePathStats* stats, YSmartPtr<YString>& lastPath,
                                MHVPFileCancellator* cancellator);
    static HVPFileResult wireResultForResult(YResult result);
    // The extension without its dot; null, empty and unknown ones are "other".
    static uint32_t categoryForExtension(const YString* extension);
    // Trimmed of white space around it, not empty, and no control character nor any of
    // " * / : < > ? \ | inside.
    static bool isValidFileName(const YString* name);
    // A path the system can be handed: not null, not empty, and no NUL character in it (which
    // would cut the path short).
    static bool isUsablePath(const YString* path);
    // The folder's path, one "/" (none when it ends in one already), the name.
    static YSmartPtr<YString> childPath(const YString* folder, const YString* name);
};
