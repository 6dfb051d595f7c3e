#pragma once
// The UTF-16 code units of a text as a view of the text's own buffer, the form in which the
// server list's hash maps keep UIDs, names and addresses (an owning key is a std::u16string made
// from the view). Null gives the empty view. The view lives as long as the text does.

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <string_view>

inline std::u16string_view hvServerListUnits(const YString* text)
{
    if (!text) return {};
    return {reinterpret_cast<const char16_t*>(text->UTF16String()), static_cast<size_t>(text->length())};
}
