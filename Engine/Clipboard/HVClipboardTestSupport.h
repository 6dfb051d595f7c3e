#pragma once
// Small helpers that the clipboard tests share: strings and data from literals, the bytes a data
// object holds (empty for none) and a clipboard's types, so that results compare as plain vectors;
// the fixtures beside the tests, and text with its white space folded for comparing plain texts.

#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/SourcePath.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace clipboard_test {

using Bytes = std::vector<uint8_t>;

inline YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

inline YSmartPtr<YData> D(const Bytes& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

inline Bytes bytesOf(const YData* data)
{
    if (!data) return {};
    const auto* p = static_cast<const uint8_t*>(data->bytes());
    return Bytes(p, p + data->length());
}

// The clipboard's types, in its order.
inline std::vector<std::string> typesOf(const HVClipboard& clipboard)
{
    std::vector<std::string> out;
    YSmartPtr<YMutableArray> types = clipboard.types();
    for (uint64_t i = 0; i < types->count(); ++i)
        out.push_back(types->stringAtIndex(i)->UTF8String());
    return out;
}

// A file of TestData/Pasteboard beside these tests.
inline Bytes pasteboardFixture(const char* name)
{
    std::ifstream in(halvane::test::sourceFolder(__FILE__) / "TestData" / "Pasteboard" / name,
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs of ASCII white space as one space, none at the ends.
inline std::string folded(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

} // namespace clipboard_test
