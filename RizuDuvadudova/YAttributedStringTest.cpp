/*
 * Pins down how an attributed string looks up runs, builds itself from text and dictionaries, cuts
 * substrings and answers casts. Lookups and cuts start from one fixture that has bare units
 * before, between and after its two runs, so that edges of runs and of gaps both get hit. Cuts are
 * compared through the description, which shows text, dictionaries and run ranges in one string.
 */
#include "RizuDuvadudova/YAttributedString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableAttributedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

YSmartPtr<YMutableDictionary> dict(const char* key, int32_t value)
{
    return YMutableDictionary::dictionaryWithObjectForKey(YNumber::numberWithInt(value), str(key));
}

std::string utf8(const YObject* object)
{
    // Null becomes text here, so a missing object fails a comparison instead of crashing the test.
    if (!object) return "(null)";
    YSmartPtr<YString> text = object->description();
    return text ? text->UTF8String() : "(null)";
}

// 'abcdefghij' with runs (2, 2) a:1 and (6, 3) b:2.
YSmartPtr<YAttributedString> withGaps()
{
    auto s = YMake<YMutableAttributedString>(str("abcdefghij").get());
    s->setAttributes(dict("a", 1), 2, 2);
    s->setAttributes(dict("b", 2), 6, 3);
    // Copying the mutable string gives a plain one, so the tests that use it exercise the base
    // class.
    return YCast<YAttributedString>(s->copy().get());
}

TEST(YAttributedString, RunLookupsInsideRunsAndGaps)
{
    auto s = withGaps();
    struct Case {
        uint64_t location;
        uint64_t at, before, after; // runIndexAtLocation, around -1, around +1
    };
    // The runs cover units 2 to 3 and 6 to 8. Position 4 is the first past run 0 (2 + 2), so no
    // run contains it: -1 moves on to run 1 and +1 falls back to run 0. Position 0 has no run
    // before it and 9 (6 + 3) has none after it, hence YNotFound on that side.
    const Case cases[] = {
        {0, YNotFound, 0, YNotFound},   {2, 0, 0, 0}, {3, 0, 0, 0}, {4, YNotFound, 1, 0},
        {5, YNotFound, 1, 0},           {6, 1, 1, 1}, {8, 1, 1, 1}, {9, YNotFound, YNotFound, 1},
        {500, YNotFound, YNotFound, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->runIndexAtLocation(c.location), c.at) << c.location;
        EXPECT_EQ(s->runIndexAroundLocation(c.location, -1), c.before) << c.location;
        EXPECT_EQ(s->runIndexAroundLocation(c.location, +1), c.after) << c.location;
        EXPECT_EQ(s->runIndexAroundLocation(c.location, 0), YNotFound);
    }

    // No run of the fixture has this range, so a lookup in a gap that wrote to it would be
    // noticed.
    YRange range = YMakeRange(77, 77);
    EXPECT_EQ(s->attributesAtLocation(5, &range), nullptr);
    EXPECT_EQ(range, YMakeRange(77, 77));
    YSmartPtr<YDictionary> found = s->attributesAtLocation(7, &range);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->intForKey(str("b")), 2);
    EXPECT_EQ(range, YMakeRange(6, 3));
}

TEST(YAttributedString, ConstructorsAndTheTextTheyKeep)
{
    auto empty = YMake<YAttributedString>();
    ASSERT_TRUE(empty->string());
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_EQ(empty->attributesArray()->count(), 0u);

    // A run only where there is text and a dictionary with entries.
    EXPECT_EQ(YMake<YAttributedString>(str("").get(), dict("a", 1).get())->runCount(), 0u);
    EXPECT_EQ(YMake<YAttributedString>(str("ab").get(), YDictionary::dictionary().get())->runCount(), 0u);
    EXPECT_EQ(YMake<YAttributedString>(nullptr, dict("a", 1).get())->length(), 0u);

    // The dictionary is kept as it is.
    auto d = dict("a", 1);
    auto one = YMake<YAttributedString>(str("ab").get(), d.get());
    // Compares addresses, so an equal copy would fail.
    EXPECT_EQ(one->attributesArray()->objectAtIndex(0), static_cast<YObject*>(d.get()));

    // A mutable text is frozen: editing it later leaves the attributed string alone.
    YSmartPtr<YMutableString> text = YMutableString::stringWithString(str("abc"));
    auto frozen = YMake<YAttributedString>(text.get(), dict("a", 1).get());
    // Empties the source text; were it shared, the run 0:3 would reach past the end of a text of
    // length 0.
    text->deleteCharactersInRange(YMakeRange(0, 3));
    EXPECT_EQ(utf8(frozen), "<r 0:3 a:1>abc</r>[0:3 ]");
}

TEST(YAttributedString, SubstringsKeepThePartsOfRunsInside)
{
    auto s = withGaps();
    struct Case {
        YRange range;
        const char* description;
    };
    // Locations in the result count from the start of the cut. {3, 5} takes units 3 to 7: run 0
    // gives unit 3, at 3 - 3 = 0 with length 1, and run 1 gives units 6 and 7, at 6 - 3 = 3 with
    // length 2. In the last case 9 + UINT64_MAX wraps to 8, below the start, so an end found by
    // plain addition would lose the j.
    const Case cases[] = {
        {{3, 5}, "<r 0:1 a:1>d</r>ef<r 3:2 b:2>gh</r>[0:1 3:2 ]"},
        {{4, 2}, "ef[]"},
        {{0, 10}, "ab<r 2:2 a:1>cd</r>ef<r 6:3 b:2>ghi</r>j[2:2 6:3 ]"},
        {{7, 100}, "<r 0:2 b:2>hi</r>j[0:2 ]"}, // cut at the end of the text
        {{50, 3}, "[]"},                        // wholly outside
        {{9, UINT64_MAX}, "j[]"},               // an end that would wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(s->attributedSubstringFromRange(c.range)), c.description) << c.range.location;

    // The substring's dictionaries are copies.
    auto part = s->attributedSubstringFromRange(YMakeRange(2, 2));
    // Different addresses with equal contents show a real copy, not a shared dictionary.
    EXPECT_NE(part->attributesArray()->objectAtIndex(0), s->attributesArray()->objectAtIndex(0));
    EXPECT_TRUE(part->attributesArray()->objectAtIndex(0)->isEqual(s->attributesArray()->objectAtIndex(0)));
}

TEST(YAttributedString, CastsAnswerTheClassChain)
{
    auto mutableOne = YMake<YMutableAttributedString>();
    YObject* object = mutableOne.get();
    EXPECT_TRUE(YCastPtr<YAttributedString>(object));
    EXPECT_TRUE(YCastPtr<YMutableAttributedString>(object));
    // The name is that of the object's own class, though the pointer has a base type.
    EXPECT_EQ(object->className(), YMutableAttributedString::kClassName);
    auto plain = YMake<YAttributedString>();
    EXPECT_FALSE(YCastPtr<YMutableAttributedString>(plain.get()));
    EXPECT_EQ(YCastPtr<YString>(plain.get()), nullptr);
}

} // namespace
