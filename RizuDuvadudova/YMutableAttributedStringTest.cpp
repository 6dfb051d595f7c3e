/*
 * Checks the edits of an attributed string in two ways. Named cases apply edits to a small string
 * and compare the runs, the attributes or the printed form with values worked out by hand. The
 * last test applies random edits both to the string and to a plain model with one attribute map
 * per unit, then compares the two and checks the rules the runs must keep. It stops at the first
 * mismatch, since later steps would start from differing states.
 */
#include "RizuDuvadudova/YMutableAttributedString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// The factory takes the value before the key, the reverse of this helper's own order.
YSmartPtr<YMutableDictionary> dict(const char* key, int32_t value)
{
    return YMutableDictionary::dictionaryWithObjectForKey(YNumber::numberWithInt(value), str(key));
}

// Null becomes a fixed text, so an unexpected null shows as a readable mismatch instead of a
// crash.
std::string utf8(const YObject* object)
{
    if (!object) return "(null)";
    YSmartPtr<YString> text = object->description();
    return text ? text->UTF8String() : "(null)";
}

// Copies the ranges out so that whole run lists compare in one check.
std::vector<YRange> runsOf(const YAttributedString* s)
{
    return std::vector<YRange>(s->runRanges().begin(), s->runRanges().end());
}

std::vector<YRange> ranges(std::initializer_list<std::pair<uint64_t, uint64_t>> list)
{
    std::vector<YRange> out;
    for (auto [location, length] : list)
        out.push_back(YMakeRange(location, length));
    return out;
}

// Text 'abcdef' with runs (0, 3) a:1 and (3, 3) b:2.
YSmartPtr<YMutableAttributedString> twoRuns()
{
    // The two runs touch but stay apart, because their dictionaries differ.
    auto s = YMake<YMutableAttributedString>(str("abcdef").get());
    s->setAttributes(dict("a", 1), 0, 3);
    s->setAttributes(dict("b", 2), 3, 3);
    return s;
}

TEST(YMutableAttributedString, AddingTheSameAttributeTwiceMergesTheTouchingRuns)
{
    auto s = YMake<YMutableAttributedString>(str("abcdef").get());
    ASSERT_EQ(s->addAttribute(str("bold"), YNumber::numberWithBool(true), 2, 3), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{2, 3}}));
    // The split at 4 gives (2, 2) and (4, 1), and the bare unit 5 gets a run of its own. Once all
    // three hold the same entry they join to (2, 4).
    ASSERT_EQ(s->addAttribute(str("bold"), YNumber::numberWithBool(true), 4, 2), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{2, 4}}));
    EXPECT_EQ(s->attributesArray()->count(), 1u);
}

TEST(YMutableAttributedString, DeletingAcrossTwoRunsCutsBothAndMovesTheSecond)
{
    auto s = twoRuns();
    // The first run keeps only unit 0; the second keeps its three units and moves from 3 to 1.
    ASSERT_EQ(s->deleteCharactersInRange(1, 2), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 1}, {1, 3}}));
    EXPECT_EQ(utf8(s), "<r 0:1 a:1>a</r><r 1:3 b:2>def</r>[0:1 1:3 ]");

    ASSERT_EQ(s->deleteCharactersInRange(0, 1), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 3}})) << "a run deleted whole goes with its dictionary";
    EXPECT_EQ(s->attributesArray()->count(), 1u);
}

// In the printed form a run shows its location:length and entries, text in a gap stands bare, and
// the brackets list the ranges once more.
TEST(YMutableAttributedString, DescriptionShowsRunsGapsAndTheRunList)
{
    auto hello = YMake<YAttributedString>(str("hello").get(),
                                          YDictionary::dictionaryWithObjectForKey(str("v"), str("k")).get());
    EXPECT_EQ(utf8(hello), "<r 0:5 k:v>hello</r>[0:5 ]");
    EXPECT_EQ(utf8(YMake<YAttributedString>(str("hello").get())), "hello[]");
    EXPECT_EQ(utf8(YMake<YAttributedString>()), "[]");

    auto gaps = YMake<YMutableAttributedString>(str("abcdef").get());
    gaps->addAttribute(str("k"), str("v"), 2, 2);
    EXPECT_EQ(utf8(gaps), "ab<r 2:2 k:v>cd</r>ef[2:2 ]");
}

TEST(YMutableAttributedString, RemovingTheLastKeyOfARunRemovesTheRun)
{
    auto s = twoRuns();
    // The first run is emptied and goes; the second stays at 3, because the text has not changed.
    ASSERT_EQ(s->removeAttribute(str("a"), 0, 3), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{3, 3}}));
    EXPECT_EQ(s->attributesAtLocation(1), nullptr);

    // Part of a run: the rest keeps its attribute.
    ASSERT_EQ(s->removeAttribute(str("b"), 4, 1), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{3, 1}, {5, 1}}));
    EXPECT_EQ(s->attributesArray()->count(), 2u);
}

TEST(YMutableAttributedString, InsertingAnAttributedStringMovesTheRunsBehindIt)
{
    auto s = twoRuns();
    auto piece = YMake<YAttributedString>(str("XY").get(), dict("c", 3).get());
    // Both existing runs move by 2 and the piece's run goes in before them.
    ASSERT_EQ(s->insertAttributedString(piece, 0), kYResultOK);
    EXPECT_EQ(utf8(s->string()), "XYabcdef");
    EXPECT_EQ(runsOf(s), ranges({{0, 2}, {2, 3}, {5, 3}}));

    // Inside a run: the run is split around the inserted text.
    ASSERT_EQ(s->insertAttributedString(piece, 3), kYResultOK);
    EXPECT_EQ(utf8(s), "<r 0:2 c:3>XY</r><r 2:1 a:1>a</r><r 3:2 c:3>XY</r><r 5:2 a:1>bc</r>"
                       "<r 7:3 b:2>def</r>[0:2 2:1 3:2 5:2 7:3 ]");

    // Equal dictionaries that come to touch are merged.
    auto t = YMake<YMutableAttributedString>(str("ab").get(), dict("a", 1).get());
    ASSERT_EQ(t->appendAttributedString(YMake<YAttributedString>(str("cd").get(), dict("a", 1).get())),
              kYResultOK);
    EXPECT_EQ(runsOf(t), ranges({{0, 4}}));
}

TEST(YMutableAttributedString, AppendingItselfDoublesTextAndRuns)
{
    auto s = YMake<YMutableAttributedString>(str("abc").get());
    s->addAttribute(str("k"), YNumber::numberWithInt(1), 1, 1);
    // The copy of run (1, 1) lands at 1 + 3 = 4.
    ASSERT_EQ(s->appendAttributedString(s), kYResultOK);
    EXPECT_EQ(utf8(s), "a<r 1:1 k:1>b</r>ca<r 4:1 k:1>b</r>c[1:1 4:1 ]");
    // The source is the six-unit string as it was before the deletion; reading it afterwards would
    // give only abcabc. The old run at 4 drops to 1 with the deletion and ends at 7 behind the six
    // new units.
    ASSERT_EQ(s->replaceCharactersInRangeWithAttributedString(0, 3, s), kYResultOK);
    EXPECT_EQ(utf8(s->string()), "abcabcabc");
    EXPECT_EQ(runsOf(s), ranges({{1, 1}, {4, 1}, {7, 1}}));
}

TEST(YMutableAttributedString, ReplacedTextHasNoAttributes)
{
    auto s = twoRuns();
    // The runs are cut to ab and ef; three units replace two, so the second starts at 5.
    ASSERT_EQ(s->replaceCharactersInRange(2, 2, str("XYZ")), kYResultOK);
    EXPECT_EQ(utf8(s), "<r 0:2 a:1>ab</r>XYZ<r 5:2 b:2>ef</r>[0:2 5:2 ]");
    EXPECT_EQ(s->attributesAtLocation(3), nullptr);

    ASSERT_EQ(s->replaceCharactersInRange(0, 7, str("")), kYResultOK);
    EXPECT_EQ(utf8(s), "[]");
}

TEST(YMutableAttributedString, SetAttributesMakesOneRunAndEmptyClears)
{
    auto s = twoRuns();
    // Units 2 and 3 belong to different runs, so each neighbour gives up one unit to the new run.
    ASSERT_EQ(s->setAttributes(dict("z", 9), 2, 2), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 2}, {2, 2}, {4, 2}}));
    EXPECT_EQ(utf8(s->attributesAtLocation(3)), utf8(dict("z", 9)));

    ASSERT_EQ(s->setAttributes(dict("a", 1), 2, 2), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 4}, {4, 2}})) << "merged with the equal run before";

    // Units 1 to 4 are cleared, which leaves each run one unit at the outer end.
    ASSERT_EQ(s->setAttributes(nullptr, 1, 4), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 1}, {5, 1}}));
    ASSERT_EQ(s->setAttributes(YDictionary::dictionary(), 0, 6), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({}));
    EXPECT_EQ(s->attributesArray()->count(), 0u);
}

// Gaps covered in one call used to share one dictionary, so a later edit of one of those runs
// changed the others too.
TEST(YMutableAttributedString, GapsCoveredTogetherDoNotShareADictionary)
{
    auto s = YMake<YMutableAttributedString>(str("0123456789").get());
    s->addAttribute(str("m"), YNumber::numberWithInt(1), 3, 2);
    s->addAttribute(str("a"), YNumber::numberWithInt(1), 0, 10); // gaps (0, 3) and (5, 5)
    ASSERT_EQ(runsOf(s), ranges({{0, 3}, {3, 2}, {5, 5}}));
    // The split at 2 cuts the gap run (0, 3) in two. Unit 7 lies in the other gap run and would
    // show x as well if both held one dictionary.
    s->addAttribute(str("x"), YNumber::numberWithInt(1), 0, 2);
    EXPECT_EQ(utf8(s->attributesAtLocation(7)), utf8(dict("a", 1)));
    EXPECT_EQ(runsOf(s), ranges({{0, 2}, {2, 1}, {3, 2}, {5, 5}}));
}

TEST(YMutableAttributedString, AGapRunStopsAtTheEndOfTheRange)
{
    auto s = YMake<YMutableAttributedString>(str("abcdefghijkl").get());
    s->addAttribute(str("b"), YNumber::numberWithInt(2), 10, 2);
    // The next run starts only at 10, so the new run has to be stopped by the end of the range at
    // 5.
    s->addAttribute(str("a"), YNumber::numberWithInt(1), 2, 3);
    EXPECT_EQ(runsOf(s), ranges({{2, 3}, {10, 2}}));
    EXPECT_EQ(s->attributesAtLocation(6), nullptr);
}

TEST(YMutableAttributedString, BadInputIsRefusedOrCutAndKeepsWhatIsStored)
{
    auto s = twoRuns();
    // The printed form covers text, entries and ranges, so one comparison after the refused calls
    // shows whether any of them changed something.
    const std::string before = utf8(s);
    // The text has six units: position 6 would be accepted as its end, but 7 is refused even with
    // length 0.
    EXPECT_EQ(s->replaceCharactersInRange(7, 0, str("x")), kYResultInvalidArguments);
    EXPECT_EQ(s->replaceCharactersInRange(0, 1, nullptr), kYResultInvalidArguments);
    EXPECT_EQ(s->deleteCharactersInRange(UINT64_MAX, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->setAttributes(dict("q", 1), 7, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->addAttribute(nullptr, str("v"), 0, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->addAttribute(str("k"), nullptr, 0, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->addAttributes(nullptr, 0, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->removeAttribute(nullptr, 0, 1), kYResultInvalidArguments);
    EXPECT_EQ(s->insertAttributedString(nullptr, 0), kYResultInvalidArguments);
    EXPECT_EQ(s->insertAttributedString(s, 9), kYResultInvalidArguments);
    EXPECT_EQ(s->replaceCharactersInRangeWithAttributedString(8, 0, s), kYResultInvalidArguments);
    EXPECT_EQ(s->setAttributedString(nullptr), kYResultInvalidArguments);
    EXPECT_EQ(utf8(s), before);

    // Lengths past the end (also ones whose end would wrap) are cut at the end.
    EXPECT_EQ(s->addAttribute(str("c"), YNumber::numberWithInt(3), 4, UINT64_MAX), kYResultOK);
    EXPECT_EQ(runsOf(s), ranges({{0, 3}, {3, 1}, {4, 2}}));
    // 2 + (UINT64_MAX - 1) wraps to 0, so an end computed before the cut would lie in front of the
    // start.
    EXPECT_EQ(s->deleteCharactersInRange(2, UINT64_MAX - 1), kYResultOK);
    EXPECT_EQ(utf8(s), "<r 0:2 a:1>ab</r>[0:2 ]");
    EXPECT_EQ(s->deleteCharactersInRange(2, 5), kYResultOK) << "at the very end: nothing to delete";
    EXPECT_EQ(utf8(s), "<r 0:2 a:1>ab</r>[0:2 ]");
}

TEST(YMutableAttributedString, CopiesAreIndependentAndCompareEqual)
{
    auto s = twoRuns();
    YSmartPtr<YAttributedString> frozen = YCast<YAttributedString>(s->copy().get());
    YSmartPtr<YMutableAttributedString> twin = YCast<YMutableAttributedString>(s->mutableCopy().get());
    ASSERT_TRUE(frozen && twin);
    // The frozen copy is not of the mutable class, so this cast must answer null.
    EXPECT_EQ(YCastPtr<YMutableAttributedString>(frozen.get()), nullptr);
    EXPECT_TRUE(frozen->isEqual(s));
    EXPECT_TRUE(twin->isEqual(frozen));
    // Equal strings must have equal hashes, also across the mutable and the frozen class.
    EXPECT_EQ(frozen->hash(), s->hash());

    // Both s and twin are changed from here on, so the frozen copy would reveal a string or
    // dictionary still shared with them.
    s->replaceCharactersInRange(0, 6, str("new text"));
    s->addAttribute(str("a"), YNumber::numberWithInt(5), 0, 1);
    // The write must reach the dictionary stored in twin, which is what makes twin differ from
    // frozen below.
    twin->attributesAtLocation(0)->setObjectForKey(str("w"), str("changed"));
    EXPECT_EQ(utf8(frozen), "<r 0:3 a:1>abc</r><r 3:3 b:2>def</r>[0:3 3:3 ]");
    EXPECT_FALSE(frozen->isEqual(twin));
    EXPECT_FALSE(frozen->isEqual(s));

    auto other = YMake<YMutableAttributedString>();
    ASSERT_EQ(other->setAttributedString(frozen), kYResultOK);
    EXPECT_TRUE(other->isEqual(frozen));
    // Setting a string from another must leave the two independent, so this deletion may not reach
    // frozen.
    other->deleteCharactersInRange(0, 1);
    EXPECT_EQ(utf8(frozen->string()), "abcdef");

    // The same text and dictionaries with other runs differ.
    auto shifted = YMake<YMutableAttributedString>(str("abcdef").get());
    // Unit 2 stays bare here, while frozen has it in run (0, 3).
    shifted->setAttributes(dict("a", 1), 0, 2);
    shifted->setAttributes(dict("b", 2), 3, 3);
    EXPECT_FALSE(shifted->isEqual(frozen));
    EXPECT_FALSE(frozen->isEqual(str("abcdef")));
}

// ---- an independent model: one attribute map per unit -------------------------------------

using Attributes = std::map<std::string, int32_t>;

// units must stay as long as text. The test uses ASCII only, so one byte of text is also one
// UTF-16 unit.
struct Model {
    std::string text;
    std::vector<Attributes> units;
};

// Null, the answer for a unit in a gap, becomes an empty map, just like a bare unit of the model.
// The values have to be numbers.
Attributes attributesOf(const YDictionary* d)
{
    Attributes out;
    if (!d) return out;
    YDictionaryIterator keys(d);
    for (YSmartPtr<YString> key = keys.nextString(); key; key = keys.nextString())
        out[key->UTF8String()] = d->numberForKey(key)->intValue();
    return out;
}

// Checks the run rules first, then every unit. A failing ASSERT returns from this function only,
// so the caller has to ask HasFatalFailure.
void expectMatches(const YMutableAttributedString* s, const Model& model, int step)
{
    ASSERT_EQ(utf8(s->string()), model.text) << "step " << step;
    const auto& runs = s->runRanges();
    ASSERT_EQ(runs.count, s->attributesArray()->count());
    for (uint64_t i = 0; i < runs.count; ++i) {
        ASSERT_GT(runs[i].length, 0u) << "step " << step;
        ASSERT_LE(YMaxRange(runs[i]), model.text.size()) << "step " << step;
        YSmartPtr<YDictionary> here = s->attributesArray()->dictionaryAtIndex(i);
        ASSERT_GT(here->count(), 0) << "step " << step;
        // The checks below compare a run with the one before it, which the first run lacks.
        if (i == 0) continue;
        ASSERT_LE(YMaxRange(runs[i - 1]), runs[i].location) << "step " << step;
        if (YMaxRange(runs[i - 1]) == runs[i].location) {
            ASSERT_FALSE(here->isEqual(s->attributesArray()->objectAtIndex(i - 1))) << "step " << step;
        }
        // Neighbours must be separate dictionary objects even when a gap lies between them and
        // their entries are equal.
        ASSERT_NE(here.get(), s->attributesArray()->objectAtIndex(i - 1)) << "step " << step;
    }
    for (uint64_t u = 0; u < model.text.size(); ++u)
        ASSERT_EQ(attributesOf(s->attributesAtLocation(u)), model.units[u])
            << "step " << step << " unit " << u;
}

TEST(YMutableAttributedString, RandomEditsAgreeWithAPerUnitModel)
{
    // The fixed seed repeats the same edits on each run, so a reported step can be reached again.
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* keys[] = {"a", "b", "c"};
    auto s = YMake<YMutableAttributedString>(str("hello world").get());
    Model model{"hello world", std::vector<Attributes>(11)};

    for (int step = 0; step < 1500; ++step) {
        uint64_t size = model.text.size();
        // Positions go from 0 to size + 2, so two of them lie past the end and must be refused.
        // Lengths go from 0 to 5 and so include empty ranges.
        uint64_t p = static_cast<uint64_t>(pick(static_cast<int>(size) + 3));
        uint64_t n = static_cast<uint64_t>(pick(6));
        bool valid = p <= size;
        // When the position is refused, valid also guards each model update, so the model stays as
        // it was.
        uint64_t end = valid ? std::min(size, p + n) : 0;
        std::string key = keys[pick(3)];
        // With only two values, equal neighbours are common and merging is exercised often.
        int32_t value = pick(2);
        YResult result = kYResultOK;
        switch (pick(6)) {
        case 0:
            result = s->addAttribute(str(key.c_str()), YNumber::numberWithInt(value), p, n);
            for (uint64_t u = p; valid && u < end; ++u)
                model.units[u][key] = value;
            break;
        case 1:
            result = s->removeAttribute(str(key.c_str()), p, n);
            for (uint64_t u = p; valid && u < end; ++u)
                model.units[u].erase(key);
            break;
        case 2:
            // Value 0 means clearing: the string gets null and the model empty maps. Value 1
            // replaces the old entries of the range instead of adding to them.
            result = s->setAttributes(value ? dict(key.c_str(), value).get() : nullptr, p, n);
            for (uint64_t u = p; valid && u < end; ++u)
                model.units[u] = value ? Attributes{{key, value}} : Attributes{};
            break;
        case 3:
            // Nothing has changed at this point, so skipping the step may skip the comparison too.
            if (size < 4) continue;
            result = s->deleteCharactersInRange(p, n);
            if (valid) {
                model.text.erase(p, end - p);
                model.units.erase(model.units.begin() + static_cast<int64_t>(p),
                                  model.units.begin() + static_cast<int64_t>(end));
            }
            break;
        case 4:
            result = s->replaceCharactersInRange(p, n, str("xy"));
            if (valid) {
                model.text.replace(p, end - p, "xy");
                model.units.erase(model.units.begin() + static_cast<int64_t>(p),
                                  model.units.begin() + static_cast<int64_t>(end));
                // Replacement text carries no attributes, so two bare units take the place of the
                // removed ones.
                model.units.insert(model.units.begin() + static_cast<int64_t>(p), 2, Attributes{});
            }
            break;
        default: {
            // Long texts get no further insertions, which holds growth down.
            if (size > 60) continue;
            auto piece = YMake<YMutableAttributedString>(str("PQR").get());
            // The run covers Q and R only, so the piece starts with a bare unit: inserted at 4,
            // its run lands at (5, 2).
            piece->addAttribute(str(key.c_str()), YNumber::numberWithInt(value), 1, 2);
            result = s->insertAttributedString(piece, p);
            if (valid) {
                model.text.insert(p, "PQR");
                std::vector<Attributes> added{{}, {{key, value}}, {{key, value}}};
                model.units.insert(model.units.begin() + static_cast<int64_t>(p), added.begin(), added.end());
            }
        }
        }
        ASSERT_EQ(result, valid ? kYResultOK : kYResultInvalidArguments) << "step " << step;
        expectMatches(s, model, step);
        if (HasFatalFailure()) return;
    }
}

} // namespace
