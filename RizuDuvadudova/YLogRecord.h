#pragma once
// One record on its way from the logger to its outputs. It lives on the logging thread's stack
// for the duration of the writes; outputs copy what they keep.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <cstdint>

class YString;

struct YLogRecord {
    int32_t level = 0;
    // Wall-clock seconds since the reference date.
    double time = 0;
    // Null for a record without tag.
    const char* tag = nullptr;
    const void* context = nullptr;
    // The formatted message and its UTF-8 text (never null; empty when formatting failed).
    const YString* message = nullptr;
    const char* messageUTF8 = "";
    size_t messageLength = 0;
    // The calling thread's kernel id.
    uint32_t threadId = 0;
};
