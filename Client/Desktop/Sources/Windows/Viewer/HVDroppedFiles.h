#pragma once
// The local files a drop offers, read from its URI list (the bytes of "public.file-url" as the
// toolkit hands them over: one URI a line, lines starting with "#" are comments). Only file URLs
// of this computer count ("file:///path" or "file://localhost/path"); their escapes are undone.
// What comes from outside is checked: at most kMaximumFiles paths are taken, each at most
// HVPasteboardHelper::kMaximumPathLength bytes; a path with a NUL byte, a malformed escape or
// bytes that are no UTF-8 is left out and counted.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"

#include <cstdint>

class HVDroppedFiles {
public:
    static constexpr uint64_t kMaximumFiles = 4096;

    struct Result {
        YSmartPtr<YArray> paths; // YString file-system paths, in the list's order
        uint64_t refused = 0;    // file URLs left out
    };
    static Result pathsFromURIList(const YData* list);
};
