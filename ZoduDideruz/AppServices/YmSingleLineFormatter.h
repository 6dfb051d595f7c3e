#pragma once
// A text formatter that keeps a text field on one line: the text is cut at every line break
// (U+000A to U+000D, U+0085, U+2028, U+2029) and the pieces are joined with nothing between
// them, each without the white space and line breaks before it. The rest of every piece,
// including blanks at its end, stays.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"

class YString;

class YmSingleLineFormatter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YmSingleLineFormatter() = default;
    void* cast(YClassName name) const override;

    // The joined form; empty for null.
    static YSmartPtr<YString> joinedString(const YString* text);

    // The joined form of a string; null for any other value.
    YSmartPtr<YString> stringForObjectValue(const YObject* value) const;
    // The joined form of the string as the value; always succeeds.
    bool getObjectValue(YSmartPtr<YObject>& value, const YString* string, YSmartPtr<YString>* error) const;
    // True for a string without line breaks; otherwise false, with the joined form offered as the
    // new editing string.
    bool isPartialStringValid(const YString* partial, YSmartPtr<YString>& newEditingString,
                              YSmartPtr<YString>* error) const;

    static bool isLineBreak(YUniChar unit);
    // White space and line breaks: what is skipped before each piece.
    static bool isSkipped(YUniChar unit);
};
