#pragma once
// Small scalar types shared by the whole library.

#include <cstdint>

// A class-name constant: identity, not text, names a class.
using YClassName = const char*;

// Outcome of an operation: 0 success, every failure negative.
using YResult = int32_t;

// The index or location that means "not found" everywhere.
inline constexpr int64_t YNotFound = INT64_MAX;

// One UTF-16 code unit.
using YUniChar = char16_t;
