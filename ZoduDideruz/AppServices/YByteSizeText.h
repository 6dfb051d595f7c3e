#pragma once
// A byte count for people: below 1,048,576 as "%.1f KB" of bytes / 1024, up to 1,073,741,823 as
// "%.1f MB" of bytes / 1,048,576, above that as "%.2f GB" of bytes / 1,073,741,824. Not
// localised (the C locale's decimal point).

#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YByteSizeText {
public:
    static YSmartPtr<YString> text(uint64_t bytes);
};
