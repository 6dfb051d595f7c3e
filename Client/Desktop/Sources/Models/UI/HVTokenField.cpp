/*
 * Derives tokens from the field's plain text on each call, so no token list has to be kept in step
 * with edits. The last token, the one being typed, goes to the token delegate for completions.
 */
#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"

const YClassName HVTokenField::kClassName = "HVTokenField";

void* HVTokenField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

void HVTokenField::setTokenizingCharacterSet(const YString* characters)
{
    // Null gives an empty set: nothing splits, and the whole text is one token.
    tokenizing_ = characters ? HVCopyString(characters) : YString::string();
}

namespace {

bool HVTokenFieldIsTokenizing(const YString* set, YUniChar unit)
{
    for (uint64_t i = 0; i < set->length(); ++i)
        if (set->characterAtIndex(i) == unit) return true;
    return false;
}

} // namespace

YSmartPtr<YArray> HVTokenField::tokens() const
{
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    const YString* text = stringValue();
    uint64_t start = 0;
    const uint64_t length = text ? text->length() : 0;
    // Runs one step past the last character so that the end of the text closes the final token. In
    // "a,b" the commaless "b" is added at i = 3.
    for (uint64_t i = 0; i <= length; ++i) {
        if (i < length && !HVTokenFieldIsTokenizing(tokenizing_.get(), text->characterAtIndex(i))) continue;
        if (i > start) found->addObject(text->substringWithRange(YRange{start, i - start}).get());
        start = i + 1;
    }
    return found;
}

YSmartPtr<YArray> HVTokenField::completionsForLastToken(int64_t* selectedIndex)
{
    int64_t unused = -1;
    if (!selectedIndex) selectedIndex = &unused;
    *selectedIndex = -1;
    if (!tokenDelegate_) return YArray::array();
    const YString* text = stringValue();
    uint64_t start = 0;
    int64_t index = 0;
    for (uint64_t i = 0; text && i < text->length(); ++i)
        if (HVTokenFieldIsTokenizing(tokenizing_.get(), text->characterAtIndex(i))) {
            // Ends as the start of the last token and the number of separators before it: "a,,b"
            // gives start 3 and index 2, as the empty token counts here.
            start = i + 1;
            ++index;
        }
    YSmartPtr<YString> typed = text ? text->substringWithRange(YRange{start, text->length() - start}) : YString::string();
    YSmartPtr<YArray> offered = tokenDelegate_->tokenFieldCompletionsForSubstring(this, typed.get(), index, selectedIndex);
    return offered ? offered : YArray::array();
}
