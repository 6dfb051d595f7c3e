/*
 * Tests the parser and writer from both sides: exact trees and texts, malformed input, the nesting
 * limit, and agreement with Python's json module. Small helpers convert between C strings and the
 * library's strings, so most expectations are plain comparisons of text. Failure tests also look
 * at what is left behind: the caller's old object after a failed parse, the partial text and log
 * messages after a failed write. Round trips compare kind and sign as well as value, since equal
 * numbers can still differ in those.
 */
#include "ZoduDideruz/JSON/YJSON.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

std::string utf8(const YString* s)
{
    return s ? s->UTF8String() : "(null)";
}

// A failed parse is reported with its text but does not stop the test. The caller then gets a null
// pointer, so tests that go on to use the result check it first or cast it.
YSmartPtr<YObject> parsed(const char* text)
{
    YSmartPtr<YObject> result;
    EXPECT_EQ(YJSON::parse(str(text), &result), kYResultOK) << text;
    return result;
}

// A failed write shows up as "(null)", which differs from the "null" written for a null pointer.
std::string written(const YObject* object)
{
    return utf8(YJSON::stringWithObject(object));
}

// Runs a Python program with `input` on its standard input; its standard output.
std::string python(const std::string& program, const std::string& input)
{
    // popen gives a pipe in one direction only, here for the output, so the input goes through a
    // temporary file.
    char path[] = "/tmp/halvane-json-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    FILE* file = fdopen(fd, "w");
    fwrite(input.data(), 1, input.size(), file);
    // Closing the file flushes the buffered input, so it is complete before Python opens it.
    fclose(file);
    // The shell gets the program in single quotes. It must therefore contain no single quote
    // itself, while backslashes and double quotes reach Python unchanged.
    const std::string command = "python3 -c '" + program + "' < " + path;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    unlink(path);
    return output;
}

TEST(YJSON, ParsesValuesIntoTheObjectModel)
{
    // One text covers each short escape, a surrogate pair, words in mixed case, a bare word, empty
    // containers, a leading space and trailing text.
    YSmartPtr<YDictionary> d = YCast<YDictionary>(
        parsed(" {\"s\" : \"a\\\"b\\\\c\\/\\n\\t\\r\\b\\f\\u00e9\\ud83d\\ude00\", \"i\":-5, \"l\":2147483648,"
               "\"d\":1e5, \"w\":abc, \"t\":TRUE, \"f\":False, \"n\":nUll, \"a\":[1,[],{}], \"x\":1.5} trailing"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(YCastPtr<YMutableDictionary>(d.get()));
    YSmartPtr<YString> s = d->stringForKey(str("s"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(YCastPtr<YMutableString>(s.get()));
    EXPECT_EQ(utf8(s), "a\"b\\c/\n\t\r\b\f\xC3\xA9\xF0\x9F\x98\x80");

    struct Expect {
        const char* key;
        YNumberKind kind;
        double value;
    };
    // 2147483648 is one more than the largest 32-bit integer, so it must have the 64-bit kind. 1e5
    // is a whole number, yet its exponent makes it a double, and the unknown word abc reads as
    // 0.0.
    for (const Expect& e : {Expect{"i", kYNumberKindInt32, -5}, Expect{"l", kYNumberKindInt64, 2147483648.0},
                            Expect{"d", kYNumberKindDouble, 100000.0}, Expect{"w", kYNumberKindDouble, 0.0},
                            Expect{"t", kYNumberKindBool, 1}, Expect{"f", kYNumberKindBool, 0},
                            Expect{"x", kYNumberKindDouble, 1.5}}) {
        YSmartPtr<YNumber> n = d->numberForKey(str(e.key));
        ASSERT_TRUE(n) << e.key;
        EXPECT_EQ(n->kind(), e.kind) << e.key;
        EXPECT_EQ(n->doubleValue(), e.value) << e.key;
    }
    EXPECT_TRUE(YCastPtr<YNull>(d->objectForKey(str("n")).get()));
    YSmartPtr<YArray> a = d->arrayForKey(str("a"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(YCastPtr<YMutableArray>(a.get()));
    ASSERT_EQ(a->count(), 3u);
    EXPECT_EQ(a->arrayAtIndex(1)->count(), 0u);
    EXPECT_EQ(a->dictionaryAtIndex(2)->count(), 0);
}

TEST(YJSON, AnyValueIsAKeyAndARepeatedKeyReplaces)
{
    YSmartPtr<YDictionary> d = YCast<YDictionary>(parsed("{1:2, [3]:4, \"k\":1, \"k\":2}"));
    ASSERT_TRUE(d);
    // Four members give three entries, because the second "k" replaces the first.
    EXPECT_EQ(d->count(), 3);
    EXPECT_EQ(d->intForKey(YNumber::numberWithInt(1)), 2);
    // The array used for this lookup is a new one, so the key is found by its content and not by
    // identity.
    EXPECT_EQ(d->intForKey(YArray::arrayWithObject(YNumber::numberWithInt(3))), 4);
    EXPECT_EQ(d->intForKey(str("k")), 2);
    EXPECT_EQ(YCast<YArray>(parsed("[1] ] garbage {"))->count(), 1u);
}

TEST(YJSON, NonHexEscapeGivesReplacementAndGoesOn)
{
    EXPECT_EQ(utf8(YCast<YString>(parsed("\"a\\u12G4b\\uzzzzc\""))), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
}

TEST(YJSON, MalformedTextFailsAndLeavesTheResult)
{
    const char* bad[] = {"",        "  \t\n",     "[1,]",  "[1 2]", "{\"a\" 1}", "{\"a\":1,}", "{\"a\":}",
                         "\"open",   "\"a\\",      "\"\\u12", "[",     "{",        "{\"a\":1",   "[1,",
                         ",",       "]",          ":",     "\"\\u\"", "{:1}"};
    for (const char* text : bad) {
        // The result starts with a known string, so an assignment made before the failure was
        // noticed would show.
        YSmartPtr<YObject> result = str("kept");
        EXPECT_EQ(YJSON::parse(str(text), &result), kYResultFail) << text;
        EXPECT_EQ(utf8(YCast<YString>(result)), "kept") << text;
    }
    YSmartPtr<YObject> result;
    EXPECT_EQ(YJSON::parse(nullptr, &result), kYResultFail);
}

TEST(YJSON, DeepNestingFailsWithoutExhaustingTheStack)
{
    // Both container kinds are tried, since parseArray and parseObject each make their own depth
    // check. The texts are never closed, but the limit is reached at level 513, long before their
    // end.
    for (const char* open : {"[", "{\"k\":"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += open;
        YSmartPtr<YObject> result;
        EXPECT_EQ(YJSON::parse(str(deep.c_str()), &result), kYResultFail);
    }
    // Exactly the permitted number of levels must parse and one more must fail, which pins the
    // limit to the level.
    std::string fits(kYJSONMaxDepth, '[');
    fits += std::string(kYJSONMaxDepth, ']');
    EXPECT_TRUE(parsed(fits.c_str()));
    std::string over(kYJSONMaxDepth + 1, '[');
    over += std::string(kYJSONMaxDepth + 1, ']');
    YSmartPtr<YObject> result;
    EXPECT_EQ(YJSON::parse(str(over.c_str()), &result), kYResultFail);
}

TEST(YJSON, WritesCompactText)
{
    YSmartPtr<YMutableArray> a = YMutableArray::array();
    // The string mixes short escapes, control characters on both sides of the limit and characters
    // beyond ASCII. 0x7F is the highest unit written as it is, so it appears raw in the expected
    // text, while 0x1F and U+00E9 appear as escapes.
    a->addObject(str("q\"b\\t\tn\nr\r\x01\x1F\x7F\xC3\xA9\xE2\x82\xAC"));
    a->addObject(YNumber::numberWithBool(true));
    a->addObject(YNumber::numberWithBool(false));
    a->addObject(YNumber::numberWithInt(-5));
    a->addObject(YNumber::numberWithLong(-9000000000LL));
    // The largest unsigned 64-bit value would turn negative if it were written through a signed
    // type.
    a->addObject(YNumber::numberWithUnsignedLongLong(18446744073709551615ULL));
    a->addObject(YNumber::numberWithDouble(1.5));
    a->addObject(YNumber::numberWithDouble(1e-7));
    a->addObject(YNumber::numberWithDouble(0.1));
    // The float must come out as 0.1 too, not as the longer decimal of its value widened to a
    // double.
    a->addObject(YNumber::numberWithFloat(0.1f));
    a->addObject(YMutableDictionary::dictionaryWithObjectForKey(YArray::array(), str("k")));
    EXPECT_EQ(written(a), "[\"q\\\"b\\\\t\\tn\\nr\\r\\u0001\\u001F\x7F\\u00E9\\u20AC\",true,false,-5,"
                          "-9000000000,18446744073709551615,1.5,1e-07,0.1,0.1,{\"k\":[]}]");
    EXPECT_EQ(written(nullptr), "null");
    // Without the added ".0" this would be the integer text -0, and the sign would be lost on
    // reading.
    EXPECT_EQ(written(YNumber::numberWithDouble(-0.0)), "-0.0");
    // The shorter notation wins: 1e+05 has five characters against six for 100000. 123456 is
    // shorter in plain digits and therefore needs the added ".0".
    EXPECT_EQ(written(YNumber::numberWithDouble(100000.0)), "1e+05");
    EXPECT_EQ(written(YNumber::numberWithDouble(123456.0)), "123456.0");
    EXPECT_EQ(written(YNumber::numberWithDouble(1e21)), "1e+21");
}

TEST(YJSON, DoublesReadBackAsTheSameValue)
{
    // The values include fractions with no exact binary form, the smallest positive double, both
    // zeros and whole numbers that must not come back as integers.
    for (double value : {1.5, 1e-7, 0.1, 1.0 / 3.0, 123456789.123, -2.5e300, 5e-324, 1e21, 0.0, -0.0, 3e9}) {
        YSmartPtr<YObject> back;
        ASSERT_EQ(YJSON::parse(YJSON::stringWithObject(YNumber::numberWithDouble(value)), &back), kYResultOK);
        EXPECT_EQ(YCast<YNumber>(back)->doubleValue(), value);
        EXPECT_EQ(YCast<YNumber>(back)->kind(), kYNumberKindDouble) << value;
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(YCast<YNumber>(back)->doubleValue()), std::signbit(value));
    }
}

TEST(YJSON, WritingFailsOnWhatJSONCannotHold)
{
    halvane::test::LogCapture log;
    const double nonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (double value : nonFinite) {
        EXPECT_FALSE(YJSON::stringWithObject(YNumber::numberWithDouble(value)));
        // Floats have a conversion of their own in the writer, so the refusal is checked for them
        // too.
        EXPECT_FALSE(YJSON::stringWithObject(YNumber::numberWithFloat(float(value))));
    }
    YSmartPtr<YMutableArray> withNull = YMutableArray::arrayWithObject(YNumber::numberWithInt(1));
    withNull->addObject(YNull::null());
    withNull->addObject(YNumber::numberWithInt(2));
    YSmartPtr<YMutableString> partial;
    EXPECT_EQ(YJSON::writeObject(withNull, &partial), kYResultFail);
    // The comma is written before the element it introduces, so the partial text ends with it. The
    // 2 after the failing element is never reached.
    EXPECT_EQ(utf8(partial), "[1,");
    EXPECT_FALSE(YJSON::stringWithObject(withNull));
    EXPECT_TRUE(log.contains("YJSON", 3, "don't know how to jsonize"));

    // Keys are strings: a dictionary read from {1:2} cannot be written back as JSON.
    YSmartPtr<YMutableString> keyed;
    EXPECT_EQ(YJSON::writeObject(parsed("{1:2}"), &keyed), kYResultFail);
    // The key is refused before anything of the member is written, so only the opening brace
    // remains.
    EXPECT_EQ(utf8(keyed), "{");
    // Here the bad key sits in an inner dictionary, and the failure must travel out through the
    // outer one.
    EXPECT_FALSE(YJSON::stringWithObject(parsed("{\"a\":1,\"b\":{[3]:4}}")));
    EXPECT_TRUE(log.contains("YJSON", 3, "as a key"));

    // A container that holds itself stops at the nesting limit.
    YSmartPtr<YMutableArray> loop = YMutableArray::array();
    loop->addObject(loop);
    EXPECT_FALSE(YJSON::stringWithObject(loop));
    // Emptying the array undoes the self-reference before the test ends.
    loop->removeAllObjects();
}

// Python's json reads what we write as the same tree, and we read what it writes.
TEST(YJSON, AgreesWithPythonsJson)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    // Control characters, a tab, quotes, a backslash and a character needing two escapes are the
    // places where the written text could differ from what Python accepts.
    d->setObjectForKey(str("ctl\x01\x02\x1B tab\t \xF0\x9F\x98\x80 \xC3\xA9 \"q\" \\"), str("s"));
    d->setObjectForKey(YNumber::numberWithDouble(1e-7), str("small"));
    d->setObjectForKey(YNumber::numberWithDouble(0.1), str("tenth"));
    d->setObjectForKey(YNumber::numberWithLong(-9000000000LL), str("big"));
    // The nullptr ends the list and is no element, so Python is expected to see [True].
    d->setObjectForKey(YArray::arrayWithObjects({YNumber::numberWithBool(true), nullptr}), str("a"));
    const std::string text = written(d);
    // The escapes in the expected string are resolved by Python itself, so its own reading of them
    // is compared with what the writer produced.
    const std::string program =
        "import json,sys; d=json.load(sys.stdin); "
        "ok = d == {\"s\":\"ctl\\x01\\x02\\x1b tab\\t \\U0001F600 \\u00e9 \\\"q\\\" \\\\\", \"small\":1e-7, "
        "\"tenth\":0.1, \"big\":-9000000000, \"a\":[True]}; print(ok)";
    EXPECT_EQ(python(program, text), "True\n") << text;

    // json.dumps escapes non-ASCII characters by default and puts spaces after commas and colons,
    // so the parser meets escapes and whitespace it did not write itself.
    const std::string fromPython = python(
        "import json; print(json.dumps({\"k\":[1,2.5,None,\"\\u00e9\\U0001F600\\n\",{\"x\":-3}],\"b\":False}))", "");
    YSmartPtr<YObject> result;
    ASSERT_EQ(YJSON::parse(str(fromPython.c_str()), &result), kYResultOK) << fromPython;
    YSmartPtr<YDictionary> back = YCast<YDictionary>(result);
    ASSERT_TRUE(back);
    YSmartPtr<YArray> k = back->arrayForKey(str("k"));
    ASSERT_TRUE(k);
    ASSERT_EQ(k->count(), 5u);
    EXPECT_EQ(k->numberAtIndex(1)->doubleValue(), 2.5);
    // None arrives as null and is kept as an element, so the positions after it do not shift.
    EXPECT_TRUE(YCastPtr<YNull>(k->objectAtIndex(2)));
    EXPECT_EQ(utf8(k->stringAtIndex(3)), "\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(k->dictionaryAtIndex(4)->intForKey(str("x")), -3);
    EXPECT_EQ(back->numberForKey(str("b"))->kind(), kYNumberKindBool);
}

// Numbers beyond the double range read as Python's json reads them: infinities with their sign,
// zeros with theirs for the tiny ones.
TEST(YJSON, OutOfRangeNumbersAgreeWithPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 1e309 lies just beyond the largest double, which is the last entry, and 4.9e-324 rounds to
    // the smallest positive one. 1e-400 is too small and becomes zero.
    const std::string text = "[1e400,-1e400,1e309,-1e309,1E999,1e-400,-1e-400,4.9e-324,1.7976931348623157e308]";
    YSmartPtr<YArray> ours = YCast<YArray>(parsed(text.c_str()));
    ASSERT_TRUE(ours);
    std::string bits;
    for (uint64_t i = 0; i < ours->count(); ++i) {
        ASSERT_EQ(ours->numberAtIndex(i)->kind(), kYNumberKindDouble);
        char hexBits[24];
        const double value = ours->numberAtIndex(i)->doubleValue();
        uint64_t raw;
        // Comparing the bits tells -0.0 from 0.0 and shows a difference in the last place, which
        // printed decimals could hide.
        std::memcpy(&raw, &value, sizeof raw);
        std::snprintf(hexBits, sizeof hexBits, "%016llx ", static_cast<unsigned long long>(raw));
        bits += hexBits;
    }
    // Python packs each number as a little-endian double and unpacks the same bytes as an integer,
    // giving the same 16 hex digits and trailing space as the loop above. print adds the line feed
    // that the expected text ends with.
    EXPECT_EQ(python("import json,struct,sys; print(\" \".join(\"%016x\" % struct.unpack(\"<Q\", "
                     "struct.pack(\"<d\", x))[0] for x in json.load(sys.stdin)) + \" \")",
                     text),
              bits + "\n");
    // Both sides could agree on a wrong value, so one infinity is also checked directly, with its
    // sign.
    EXPECT_EQ(ours->numberAtIndex(1)->doubleValue(), -std::numeric_limits<double>::infinity());
}

} // namespace
