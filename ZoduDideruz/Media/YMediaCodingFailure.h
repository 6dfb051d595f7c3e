#pragma once
// The failure line of the media coders: "Fail %s:%d with %d (%s)" with the coder's source, the
// line and the result, printed only above the default verbosity. Answers the result.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

YResult YMediaCodingFailure(const char* source, int32_t line, YResult result);

// Returns from the calling coder with the failure of `expression`, printing the line.
#define Y_MEDIA_CHECK(source, expression)                                                                    \
    do {                                                                                                     \
        const YResult yMediaResult_ = (expression);                                                          \
        if (yMediaResult_ < 0) return YMediaCodingFailure(source, __LINE__, yMediaResult_);                  \
    } while (0)
