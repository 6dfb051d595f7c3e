/*
 * Cuts a typed text into group names in one pass from left to right. At each start the scan first
 * looks for the longest existing name that stands whole there, and only when none fits does it run
 * on to the next no-break space. Existing names without a no-break space are left out of that
 * lookup, because the plain scan finds them anyway.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsGroupTokens.h"

#include "RizuDuvadudova/YMutableArray.h"

namespace {

constexpr YUniChar kHVNoBreakSpace = 0x00A0;

bool HVHasNoBreakSpace(const YString* name)
{
    for (uint64_t i = 0; i < name->length(); ++i)
        if (name->characterAtIndex(i) == kHVNoBreakSpace) return true;
    return false;
}

// The length of the longest existing name with a no-break space that stands whole at the
// position (followed by a separator or the end); 0 for none.
uint64_t HVWholeNameAt(const YString* text, uint64_t start, const YArray* existing)
{
    uint64_t longest = 0;
    for (uint64_t n = 0; existing && n < existing->count(); ++n) {
        const YString* name = YCastPtr<YString>(existing->objectAtIndex(n));
        if (!name || !HVHasNoBreakSpace(name) || name->length() <= longest) continue;
        const uint64_t end = start + name->length();
        if (end > text->length()) continue;
        if (end < text->length() && text->characterAtIndex(end) != kHVNoBreakSpace) continue;
        if (text->substringWithRange(YRange{start, name->length()})->isEqualToString(name)) longest = name->length();
    }
    return longest;
}

} // namespace

YSmartPtr<YString> HVGroupTokenSeparator()
{
    const YUniChar separator = kHVNoBreakSpace;
    return YString::stringWithCharacters(&separator, 1);
}

YSmartPtr<YArray> HVGroupTokens(const YString* text, const YArray* existingNames)
{
    YSmartPtr<YMutableArray> tokens = YMutableArray::array();
    const uint64_t length = text ? text->length() : 0;
    uint64_t start = 0;
    while (start < length) {
        // With ~ for the no-break space, the existing name "A~B" and the text "A~B~C" give end 3
        // and the token "A~B"; the next start is 4, which yields "C".
        uint64_t end = start + HVWholeNameAt(text, start, existingNames);
        if (end == start)
            while (end < length && text->characterAtIndex(end) != kHVNoBreakSpace) ++end;
        if (end > start) {
            YSmartPtr<YString> token = text->substringWithRange(YRange{start, end - start});
            if (!tokens->containsObject(token.get())) tokens->addObject(token.get());
        }
        // Steps over the separator. At two separators in a row end equals start, so no token is
        // added, yet the scan still moves on.
        start = end + 1;
    }
    return tokens;
}
