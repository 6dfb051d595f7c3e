#pragma once
// The running figures of a transfer session, copied out whole: what is done, the totals once the
// statistics message has gone or come (totalsKnown 1), the item being transferred (relative to
// the transfer's root: the top item's last component, then the path below it) and the speed in
// bytes per second, recomputed at most every 2 s.

#include "RizuDuvadudova/YString.h"

#include <cstdint>

struct HVPFileSessionStatistics {
    uint64_t filesDone = 0;
    uint64_t foldersDone = 0;
    uint64_t symbolicLinksDone = 0;
    uint64_t bytesDone = 0;
    uint64_t totalFiles = 0;
    uint64_t totalFolders = 0;
    uint64_t totalSymbolicLinks = 0;
    uint64_t totalBytes = 0;
    int32_t totalsKnown = 0;
    YSmartPtr<YString> currentItem;
    uint64_t speed = 0;
};
