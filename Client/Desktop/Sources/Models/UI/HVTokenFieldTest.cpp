// The token field: its tokens between the tokenizing characters (empty ones dropped), and the
// completions its delegate offers for the token being typed, none preselected unless it says.

#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> tokenText(const std::string& text) { return YString::stringWithUTF8String(text.c_str()); }

// Turns the array into plain strings that EXPECT_EQ can compare and print; a null array gives an
// empty list.
std::vector<std::string> tokenStrings(const YArray* array)
{
    std::vector<std::string> found;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        found.push_back(YCastPtr<YString>(array->objectAtIndex(i))->UTF8String());
    return found;
}

// Notes what it was asked and answers with one name, the typed text plus "!", preselected at index
// 0, so the test can follow both directions of the call.
class RecordingTokenDelegate : public HVTokenFieldDelegate {
public:
    YSmartPtr<YArray> tokenFieldCompletionsForSubstring(HVTokenField*, const YString* substring, int64_t tokenIndex,
                                                        int64_t* selectedIndex) override
    {
        typed = substring->UTF8String();
        index = tokenIndex;
        *selectedIndex = 0;
        return YArray::arrayWithObject(tokenText(typed + "!").get());
    }
    std::string typed;
    int64_t index = -1;
};

} // namespace

TEST(HVTokenField, TokensLieBetweenTheTokenizingCharactersAndTheLastOneIsCompleted)
{
    YSmartPtr<HVTokenField> field = YMake<HVTokenField>(YRect{0, 0, 250, 25});
    // Covers an empty token in the middle and one after the closing comma; the space in "b c" does
    // not split.
    field->setStringValue(tokenText("a,,b c,").get());
    EXPECT_EQ(tokenStrings(field->tokens().get()), (std::vector<std::string>{"a", "b c"}));
    // U+00A0 takes two bytes in UTF-8 but is one character of the set. The ordinary space in "Home
    // Lab" differs from it, so that token stays whole.
    const std::string noBreak = "\xC2\xA0";
    field->setTokenizingCharacterSet(tokenText(noBreak).get());
    field->setStringValue(tokenText("Office" + noBreak + "Home Lab" + noBreak + "Ga").get());
    EXPECT_EQ(tokenStrings(field->tokens().get()), (std::vector<std::string>{"Office", "Home Lab", "Ga"}));

    // Starts at a value that is neither -1 nor a likely answer, so the check below proves that the
    // call resets it even without a delegate.
    int64_t selected = 5;
    EXPECT_EQ(field->completionsForLastToken(&selected)->count(), 0u);
    EXPECT_EQ(selected, -1);
    RecordingTokenDelegate delegate;
    field->setTokenDelegate(&delegate);
    EXPECT_EQ(tokenStrings(field->completionsForLastToken(&selected).get()), std::vector<std::string>{"Ga!"});
    EXPECT_EQ(delegate.typed, "Ga");
    // Two separators come before "Ga", so its index is 2.
    EXPECT_EQ(delegate.index, 2);
    EXPECT_EQ(selected, 0);
}
