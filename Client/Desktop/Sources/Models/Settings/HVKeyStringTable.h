#pragma once
// The English texts of the settings keys and of the result codes with a fixed description.

#include <cstddef>
#include <cstdint>

struct HVKeyStringEntry {
    const char* key;
    const char* text;
    const char* comment;
};

struct HVErrorTextEntry {
    int32_t code;
    const char* text;
    const char* comment;
};

extern const HVKeyStringEntry kHVKeyStringEntries[];
extern const size_t kHVKeyStringEntryCount;
extern const HVErrorTextEntry kHVErrorTextEntries[];
extern const size_t kHVErrorTextEntryCount;
