#pragma once
// The plain text of an RTF document, as a pasteboard gives it beside the RTF: groups, control
// words and symbols, "\par" and its kin ending lines, "\'hh" bytes in the document's code page
// ("\ansicpg", else the character set word), "\uN" characters with their "\ucN" fallbacks
// skipped, and the destinations that hold no body text (font and colour tables, style sheets,
// document information, pictures, objects, field instructions, "\*" groups) left out.
//
// Bytes that do not begin an RTF document give null. Unbalanced groups end the text where the
// outermost group closes or the bytes run out; nesting is limited; characters outside Unicode
// and broken surrogates become U+FFFD.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

class HVRTFTextReader {
public:
    // Groups nested deeper than this end the reading with null.
    static constexpr int kMaximumDepth = 1000;

    static YSmartPtr<YString> plainText(const YData* rtf);
};
