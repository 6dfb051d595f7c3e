#pragma once
// UTF-8 settings texts as the UTF-16LE code units the wire carries.

#include <cstdint>
#include <vector>

// The text's code units without a terminating zero; empty for a null or empty text (and for one
// that is not UTF-8).
std::vector<uint16_t> rdp_utf16_of(const char* text);
