#pragma once
// JSON text to and from the object model.
//
// The parser is lenient: bare words become numbers (true, false and null in any case are the
// shared booleans and YNull), keys may be any value, "\u" with non-hex characters gives U+FFFD,
// and whatever follows the first value is not examined. Strings become mutable strings, numbers
// without a fraction the 32-bit or 64-bit integer kind, any other number a double, arrays and
// objects mutable containers. Nesting deeper than kYJSONMaxDepth fails.
//
// The writer produces compact text: strings with every unit below 0x20 or above 0x7F escaped,
// doubles in the shortest form that reads back as the same value, null for a null pointer. It
// fails on non-finite numbers, on classes it does not know (YNull included), on dictionary keys
// that are not strings and on nesting deeper than kYJSONMaxDepth (which also stops a container
// that holds itself).
//
// Numbers beyond the double range ("1e400", "-1e309") read as an infinity of their sign.

#include "RizuDuvadudova/YObject.h"

class YString;
class YMutableString;

inline constexpr int32_t kYJSONMaxDepth = 512;

class YJSON : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // 0 with the new object in `result`; -1 for a null or malformed text (result unchanged).
    static YResult parse(const YString* text, YSmartPtr<YObject>* result);
    // The JSON text, or null when an object in the tree cannot be written.
    static YSmartPtr<YString> stringWithObject(const YObject* object);
    // 0 or -1; the text written so far is stored in `result` also on failure.
    static YResult writeObject(const YObject* object, YSmartPtr<YMutableString>* result);

    // A parser over one text; use `parse`.
    explicit YJSON(const YString* source);
    void* cast(YClassName name) const override;

private:
    YResult parseText(YSmartPtr<YObject>* result);
    void skipWhitespace();
    YResult parseValue(YSmartPtr<YObject>* result, int32_t depth);
    YResult parseString(YSmartPtr<YObject>* result);
    YResult parseObject(YSmartPtr<YObject>* result, int32_t depth);
    YResult parseArray(YSmartPtr<YObject>* result, int32_t depth);
    YResult parseLiteral(YSmartPtr<YObject>* result);
    bool atEnd() const { return position_ >= length_; }

    static YResult appendObject(YMutableString* out, const YObject* object, int32_t depth);
    static YResult appendNumber(YMutableString* out, const YObject* object);
    static void writeString(YMutableString* out, const YString* text);

    YSmartPtr<YString> source_;
    const YUniChar* units_ = nullptr;
    int64_t length_ = 0;
    int64_t position_ = 0;
};
