/*
 * Checks the text classes from outside: encodings, cached conversions, numbers, search, case
 * mapping, normal forms, paths, escapes and edits. Most cases build a string from a UTF-8 literal
 * with str, call one operation and compare the result as UTF-8 through utf8 or pieces, so they
 * rest on the UTF-8 conversions working. Where an outside reference is wanted, runFilter passes
 * the same input to iconv, uconv or python3 and its output becomes the expected value. The tests
 * share two things that outlive a statement: the filter files in the test home directory and ICU's
 * default locale, which LocaleScope puts back.
 */
#include "RizuDuvadudova/YString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YNull.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Null for invalid UTF-8. Most callers dereference the result at once, so the literals passed here
// must be well formed.
YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}
// Gives "<null>" both for a null string and for text without a UTF-8 form, such as a lone
// surrogate, so a failed expectation prints something readable instead of building a std::string
// from a null pointer.
std::string utf8(const YString* s)
{
    return s && s->UTF8String() ? s->UTF8String() : "<null>";
}
// Takes the length from the data object, because UTF-16 and UTF-32 bytes contain zeros that would
// cut a C string short.
std::string bytesOf(const YData* d)
{
    return d ? std::string(static_cast<const char*>(d->bytes()), d->length()) : "<null>";
}

// Copies the elements into plain strings so that gtest can compare and print whole lists. The
// array must not be null.
std::vector<std::string> pieces(const YArray* a)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < a->count(); ++i)
        out.push_back(utf8(a->stringAtIndex(i)));
    return out;
}

// Runs a shell command with the bytes on its standard input; its standard output.
std::string runFilter(const std::string& command, const std::string& input)
{
    // The two file names are fixed and rewritten by each call, so calls must not overlap in time.
    const std::string in = halvane::test::testHome() + "/filter-in",
                      out = halvane::test::testHome() + "/filter-out";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    const int status = std::system((command + " < '" + in + "' > '" + out + "' 2>/dev/null").c_str());
    // A failing tool yields a marker text rather than partial output, so the comparison in the
    // caller fails visibly.
    if (status != 0) return "<failed>";
    std::ifstream file(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Switches ICU's default locale for the lifetime of the object. The default belongs to the whole
// process, so scopes must end in the reverse order of their creation.
struct LocaleScope {
    // Initialised before the constructor body runs, so it holds the name in force before the
    // switch. It is a copy and does not depend on ICU's own storage.
    std::string saved = uloc_getDefault();
    explicit LocaleScope(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(name, &status);
    }
    ~LocaleScope()
    {
        // A fresh status is needed: ICU functions return without acting when handed one that
        // already holds an error.
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(saved.c_str(), &status);
    }
};

} // namespace

// ---- encodings -------------------------------------------------------------------------------

TEST(YString, EncodingsAgreeWithIconvAndUconv)
{
    HALVANE_REQUIRE_TOOL("iconv");
    HALVANE_REQUIRE_TOOL("uconv");
    struct Case {
        YStringEncoding encoding;
        const char* text;
        const char* iconvName; // null: uconv only
        const char* uconvName;
    };
    // Covers UTF-8 sequences of one to four bytes; the four-byte one, U+1F600, becomes the
    // surrogate pair D83D DE00 in UTF-16. The literal is split before "e" because a hex escape
    // swallows all hex digits that follow it.
    const char* unicodeText = "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xD0\x96";
    // Identifier 0 is expected to act as Mac Roman, where the i with diaeresis is the single byte
    // 0x95. Each text holds only characters its encoding can represent, since a conversion that
    // fails gives no data to compare.
    const Case cases[] = {
        {kYStringEncodingASCII, "plain ASCII ~", "ASCII", "US-ASCII"},
        {kYStringEncodingUTF8, unicodeText, "UTF-8", "UTF-8"},
        {kYStringEncodingWindowsCP1251,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\x81 \xE2\x84\x96", "CP1251",
         "windows-1251"},
        {kYStringEncodingMacRoman, "caf\xC3\xA9 \xE2\x80\xA0 \xC3\x85", "MACINTOSH", "macintosh"},
        {0, "na\xC3\xAFve", "MACINTOSH", "macintosh"},
        {kYStringEncodingUTF16BE, unicodeText, "UTF-16BE", "UTF-16BE"},
        {kYStringEncodingUTF16LE, unicodeText, "UTF-16LE", "UTF-16LE"},
        {kYStringEncodingUTF32BE, unicodeText, "UTF-32BE", "UTF-32BE"},
        {kYStringEncodingUTF32LE, unicodeText, "UTF-32LE", "UTF-32LE"},
        {kYStringEncodingUnicode, unicodeText, nullptr, "UTF-16BE"}, // data: no byte-order mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uconvName);
        YSmartPtr<YString> s = str(c.text);
        const std::string bytes = bytesOf(s->dataUsingEncoding(c.encoding));
        if (c.iconvName) {
            EXPECT_EQ(bytes, runFilter(std::string("iconv -f UTF-8 -t ") + c.iconvName, c.text));
        }
        EXPECT_EQ(bytes, runFilter(std::string("uconv -f UTF-8 -t ") + c.uconvName, c.text));
        // Reads the produced bytes back. For kYStringEncodingUnicode they carry no mark, so this
        // passes only if unmarked input is taken as big-endian.
        YSmartPtr<YString> back = YString::stringWithBytes(bytes.data(), bytes.size(), c.encoding);
        EXPECT_TRUE(YObject::equalObjects(back, s)) << utf8(back);
        // The mutable class has its own factory of this name, so the decoding is checked through
        // it as well.
        YSmartPtr<YMutableString> mutableBack =
            YMutableString::stringWithBytes(bytes.data(), bytes.size(), c.encoding);
        EXPECT_TRUE(YObject::equalObjects(mutableBack, s));
    }
}

TEST(YString, UnicodeIdentifierReadsAndWritesAByteOrderMark)
{
    HALVANE_REQUIRE_TOOL("uconv");
    HALVANE_REQUIRE_TOOL("iconv");
    const char* text = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
    YSmartPtr<YString> s = str(text);
    // A mark in host order, as both references write it.
    const std::string withMark = runFilter("uconv -f UTF-8 -t UTF-16", text);
    EXPECT_EQ(withMark, runFilter("iconv -f UTF-8 -t UTF-16", text));
    const char* c = s->cStringUsingEncoding(kYStringEncodingUnicode);
    ASSERT_NE(c, nullptr);
    // The length is given explicitly because the ASCII letter and the space each contain a zero
    // byte in UTF-16.
    EXPECT_EQ(std::string(c, withMark.size()), withMark);
    // The terminator is one whole UTF-16 unit, two zero bytes; a single one could not be told from
    // half a character.
    EXPECT_EQ(std::string(c + withMark.size(), 2), std::string(2, '\0'));
    // Marks of either order are read; without one the bytes are big-endian.
    const std::string bigWithMark = "\xFE\xFF" + runFilter("iconv -f UTF-8 -t UTF-16BE", text);
    for (const std::string& bytes : {withMark, bigWithMark, runFilter("iconv -f UTF-8 -t UTF-16BE", text)}) {
        YSmartPtr<YString> back =
            YString::stringWithBytes(bytes.data(), bytes.size(), kYStringEncodingUnicode);
        EXPECT_TRUE(YObject::equalObjects(back, s)) << utf8(back);
    }
    // And the reference reads what the string writes.
    YSmartPtr<YData> data = YData::dataWithBytes(c, withMark.size());
    EXPECT_EQ(runFilter("uconv -f UTF-16 -t UTF-8", bytesOf(data)), text);
}

TEST(YString, InvalidBytesGiveNull)
{
    struct Case {
        std::string bytes;
        YStringEncoding encoding;
    };
    // In order: an overlong two-byte and an overlong three-byte slash, the surrogate U+D800,
    // U+110000 just past the last code point, a sequence cut off after two of three bytes, a byte
    // above 0x7F in ASCII, and odd lengths for two-byte units. The UTF-32 rows hold 0x110000, the
    // surrogate 0xD800 and five bytes, which is not a multiple of four. Rows with zero bytes pass
    // their length, or the std::string would end at the first zero.
    const Case cases[] = {
        {"\xC0\xAF", kYStringEncodingUTF8},
        {"\xE0\x80\xAF", kYStringEncodingUTF8},
        {"\xED\xA0\x80", kYStringEncodingUTF8},
        {"\xF4\x90\x80\x80", kYStringEncodingUTF8},
        {"ok\xE2\x82", kYStringEncodingUTF8},
        {"caf\xE9", kYStringEncodingASCII},
        {"abc", kYStringEncodingUTF16BE},
        {"abc", kYStringEncodingUnicode},
        {std::string("\x00\x11\x00\x00", 4), kYStringEncodingUTF32BE},
        {std::string("\x00\xD8\x00\x00", 4), kYStringEncodingUTF32LE},
        {"abcde", kYStringEncodingUTF32LE},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(YString::stringWithBytes(c.bytes.data(), c.bytes.size(), c.encoding)) << c.bytes;
        EXPECT_FALSE(YMutableString::stringWithBytes(c.bytes.data(), c.bytes.size(), c.encoding)) << c.bytes;
    }
    EXPECT_FALSE(YString::stringWithUTF8String(nullptr));
    EXPECT_FALSE(YString::stringWithData(nullptr, kYStringEncodingUTF8));
    YSmartPtr<YMutableString> m = YMutableString::stringWithString(str("keep"));
    // A failed append must leave the existing text as it was, with no partly decoded characters
    // added.
    m->appendCString("\xC0\xAF", kYStringEncodingUTF8);
    EXPECT_EQ(utf8(m), "keep");
}

TEST(YString, ConversionsThatCannotRepresentATextGiveNull)
{
    YSmartPtr<YString> accented = str("caf\xC3\xA9");
    EXPECT_EQ(accented->cStringUsingEncoding(kYStringEncodingASCII), nullptr);
    EXPECT_FALSE(accented->dataUsingEncoding(kYStringEncodingASCII));
    // The counterexample: the euro sign has a Mac Roman byte, 0xDB, so this conversion must give
    // data. The next line uses a Chinese character, which Windows-1251 lacks.
    EXPECT_FALSE(str("\xE2\x82\xAC")->dataUsingEncoding(kYStringEncodingMacRoman) == nullptr);
    EXPECT_FALSE(str("\xE4\xB8\xAD")->dataUsingEncoding(kYStringEncodingWindowsCP1251));
    // A high surrogate followed by a plain letter forms no code point. The string can hold it, but
    // conversion must fail rather than put a replacement character in its place.
    const YUniChar lone[] = {'a', 0xD800, 'b'};
    YSmartPtr<YString> broken = YString::stringWithCharacters(lone, 3);
    EXPECT_EQ(broken->UTF8String(), nullptr);
    EXPECT_FALSE(broken->dataUsingEncoding(kYStringEncodingUTF32LE));
    // Empty text converts to data of length 0, not to null, so callers can tell "nothing" from
    // "not representable".
    EXPECT_EQ(YString::string()->dataUsingEncoding(kYStringEncodingUTF8)->length(), 0u);
}

// ---- conversion cache --------------------------------------------------------------------------

TEST(YString, CachedConversionComesBackUntilTheStringIsEdited)
{
    YSmartPtr<YMutableString> s = YMutableString::stringWithString(str("caf\xC3\xA9"));
    // The pointers themselves are compared below, not just the text: asking again for the same
    // encoding must return the same buffer.
    const char* first = s->UTF8String();
    const char* latin = s->cStringUsingEncoding(kYStringEncodingMacRoman);
    EXPECT_EQ(s->UTF8String(), first); // the other encoding's buffer did not replace it
    EXPECT_EQ(s->cStringUsingEncoding(kYStringEncodingMacRoman), latin);
    EXPECT_STREQ(first, "caf\xC3\xA9");
    // From here on first and latin must not be read, as the edit may have released the buffers
    // they point to. Fresh calls fetch the new text.
    s->appendCharacter(u'!');
    EXPECT_STREQ(s->UTF8String(), "caf\xC3\xA9!");
    // The UTF-16 buffer is terminated by a zero unit just past length(), and this must still hold
    // after an edit.
    EXPECT_EQ(s->UTF16String()[s->length()], 0);
}

TEST(YString, SharedStringConvertedOnManyThreadsKeepsEveryBuffer)
{
    YSmartPtr<YString> s = str("shared \xE2\x82\xAC text");
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates under them. Each thread
    // writes only its own slot, so no lock is needed.
    std::vector<const char*> seen(8);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference, which holds because the threads are joined before those locals go away.
        threads.emplace_back([&, t] {
            // Odd threads ask for UTF-8 and even ones for UTF-16LE, so both the first conversions
            // and the lookups of two encodings compete on one string.
            const YStringEncoding e = t % 2 ? kYStringEncodingUTF8 : kYStringEncodingUTF16LE;
            for (int i = 0; i < 200; ++i) {
                const char* p = s->cStringUsingEncoding(e);
                if (i == 0) seen[t] = p;
                EXPECT_EQ(p, seen[t]);
                // Holds for both encodings, since UTF-16LE puts the low byte of 's' first.
                EXPECT_EQ(p[0], 's');
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Slot 1 belongs to an odd thread and so holds UTF-8. A UTF-16LE slot would not do here: the
    // C-string comparison would stop at its first zero byte.
    EXPECT_STREQ(seen[1], "shared \xE2\x82\xAC text");
}

// ---- object behaviour -----------------------------------------------------------------------

TEST(YString, EqualityHashCopiesAndCasts)
{
    // The same text reached by two routes, UTF-8 and UTF-16, must be equal and hash alike.
    YSmartPtr<YString> a = str("same"), b = YString::stringWithCharacters(u"same", 4);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(str("Same")));
    EXPECT_FALSE(a->isEqual(YNull::null()));
    // A string from the immutable factory also casts to YMutableString, so a successful cast does
    // not show that a string was created as mutable.
    EXPECT_NE(YCastPtr<YMutableString>(a.get()), nullptr);
    EXPECT_EQ(YCastPtr<YString>(YNull::null().get()), nullptr);
    EXPECT_EQ(a->copy().get(), a.get()); // an immutable string is its own copy

    YSmartPtr<YMutableString> m = a->mutableStringCopy();
    ASSERT_TRUE(m);
    // Taken before the edit on the next line, so that a copy sharing the text with m would show up
    // as "same!".
    YSmartPtr<YString> frozen = YCast<YString>(m->copy().get());
    m->appendString(str("!"));
    EXPECT_EQ(utf8(frozen), "same"); // a copy does not see later edits
    EXPECT_EQ(utf8(a), "same");
    EXPECT_EQ(utf8(m), "same!");
    // A string's description is the very same object, not a copy, so it follows later edits of a
    // mutable string.
    EXPECT_EQ(m->description().get(), static_cast<YString*>(m.get()));
    EXPECT_EQ(YString::stringWithCFString(nullptr), nullptr);
    EXPECT_EQ(a->cfString(), nullptr);
}

// ---- numbers ----------------------------------------------------------------------------------

TEST(YString, IntegerParserReadsFromTheRight)
{
    struct Case {
        const char* text;
        int radix;
        YResult result;
        int64_t value;
    };
    // 0 is success, -1 text that is no number or a radix outside 2 to 36, and -4 a value outside
    // int64_t. Working from the right explains the last row: the digits overflow first, but the
    // "x" met later still turns the answer into -1. Overflow depends on the value and not on the
    // digit count, so 27 leading zeros before 42 are accepted, while hexadecimal 1 with sixteen
    // zeros, 2 to the power 64, is not. For "zz" in radix 36 the sum is 35 * 36 + 35 = 1295.
    const Case cases[] = {
        {"  -42 ", 10, 0, -42},
        {"4 2", 10, -1, 0},
        {"-", 10, -1, 0},
        {"", 10, -1, 0},
        {"   ", 10, -1, 0},
        {"ff", 16, 0, 255},
        {"FF", 16, 0, 255},
        {"+7", 10, 0, 7},
        {"7-", 10, -1, 0},
        {"x7", 10, -1, 0},
        {"--7", 10, -1, 0},
        {"101", 2, 0, 5},
        {"zz", 36, 0, 1295},
        {"12", 1, -1, 0},
        {"12", 37, -1, 0},
        {"\t9\n", 10, 0, 9},
        {"9223372036854775807", 10, 0, INT64_MAX},
        {"-9223372036854775808", 10, 0, INT64_MIN},
        {"9223372036854775808", 10, -4, 0},
        {"99999999999999999999", 10, -4, 0},
        {"-99999999999999999999", 10, -4, 0},
        {"00000000000000000000000000042", 10, 0, 42},
        {"10000000000000000", 16, -4, 0},
        {"x 99999999999999999999", 10, -1, 0},
    };
    for (const Case& c : cases) {
        // A marker value: on failure the parser must leave the output untouched, which the second
        // expectation checks.
        int64_t value = 12345;
        EXPECT_EQ(str(c.text)->getLongLongValue(&value, c.radix), c.result) << c.text;
        EXPECT_EQ(value, c.result == 0 ? c.value : 12345) << c.text;
    }
    int32_t v32 = 7;
    // This number fits in 64 bits but not in 32, so the narrower getter needs a range check of its
    // own, and it too leaves v32 alone.
    EXPECT_EQ(str("99999999999")->getIntValue(&v32), -4);
    EXPECT_EQ(v32, 7);
    EXPECT_EQ(str("-2147483648")->getIntValue(&v32), 0);
    EXPECT_EQ(v32, INT32_MIN);
    EXPECT_EQ(str(" 12 ")->intValue(), 12);
    // The forms without a result code answer 0 on failure, which a caller cannot tell from a real
    // zero.
    EXPECT_EQ(str("junk")->intValue(), 0);
    EXPECT_EQ(str("99999999999999999999")->longLongValue(), 0);
}

TEST(YString, DoubleValueReadsInTheCLocale)
{
    EXPECT_EQ(str("3.25")->doubleValue(), 3.25);
    // Unlike the integer parser, this one stops at the first character that does not belong to the
    // number: "-2e3" is read and "xyz" ignored.
    EXPECT_EQ(str("  -2e3xyz")->doubleValue(), -2000.0);
    EXPECT_EQ(str("+0.5")->doubleValue(), 0.5);
    EXPECT_EQ(str("abc")->doubleValue(), 0.0);
    double d = 9;
    // Empty text counts as success with the value 0, whereas getLongLongValue answers -1 for it.
    // Starting d at 9 proves that the zero was written.
    EXPECT_EQ(str("")->getDoubleValue(&d), 0);
    EXPECT_EQ(d, 0.0);
}

// ---- search and comparison ----------------------------------------------------------------------

TEST(YString, SearchHonoursItsOptions)
{
    struct Case {
        const char* text;
        const char* target;
        YStringCompareOptions options;
        uint64_t location, length;
    };
    const uint64_t none = uint64_t(YNotFound);
    // Locations and lengths count UTF-16 units: in the row with the emoji, "y" is at 3 because the
    // emoji takes units 1 and 2. Anchored alone ties the match to the start, and anchored with
    // backwards ties it to the end, so "world" is found at 6. An empty target is never found, not
    // even at 0.
    const Case cases[] = {
        {"hello world", "o", 0, 4, 1},
        {"hello world", "o", kYStringBackwards, 7, 1},
        {"hello world", "WORLD", 0, none, 0},
        {"hello world", "WORLD", kYStringCaseInsensitive, 6, 5},
        {"hello world", "hello", kYStringAnchored, 0, 5},
        {"hello world", "world", kYStringAnchored, none, 0},
        {"hello world", "world", kYStringAnchored | kYStringBackwards, 6, 5},
        {"hello world", "hello", kYStringAnchored | kYStringBackwards, none, 0},
        {"Stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F", kYStringCaseInsensitive, 0, 5},
        {"x\xF0\x9F\x98\x80y", "y", 0, 3, 1},
        {"abc", "", 0, none, 0},
        {"ab", "abc", 0, none, 0},
    };
    for (const Case& c : cases) {
        const YRange r = str(c.text)->rangeOfStringWithOptions(str(c.target), c.options);
        EXPECT_EQ(r.location, c.location) << c.text << " / " << c.target << " / " << c.options;
        EXPECT_EQ(r.length, c.length) << c.text << " / " << c.target;
    }
    YSmartPtr<YString> s = str("abcabc");
    // The match must lie wholly inside the range, but its location counts from the start of the
    // string. "abc" at 3 ends at 6, which is also the end of (1, 5); the range (1, 4) ends at 5
    // and cuts it off.
    EXPECT_EQ(s->rangeOfStringWithOptionsInRange(str("abc"), 0, YMakeRange(1, 5)).location, 3u);
    EXPECT_EQ(s->rangeOfStringWithOptionsInRange(str("abc"), 0, YMakeRange(1, 4)).location, none);
    EXPECT_TRUE(s->hasPrefix(str("ab")));
    EXPECT_TRUE(s->hasSuffix(str("bc")));
    EXPECT_FALSE(s->hasPrefix(str("abcabcd")));
}

TEST(YString, ComparisonHonoursItsOptions)
{
    struct Case {
        const char* a;
        const char* b;
        YStringCompareOptions options;
        int32_t result;
    };
    // The results are exactly -1, 0 or 1. Without the numeric option "file9" sorts after "file10"
    // because '9' is greater than '1'; with it the digit runs compare as 9 and 10. Leading zeros
    // do not count there, so 007 equals 7. Capitals sort before small letters unless case is
    // ignored.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", 0, -1},
        {"abd", "abc", 0, 1},
        {"ab", "abc", 0, -1},
        {"abc", "ab", 0, 1},
        {"ABC", "abc", 0, -1},
        {"ABC", "abc", kYStringCaseInsensitive, 0},
        {"file9", "file10", 0, 1},
        {"file9", "file10", kYStringNumeric, -1},
        {"file10", "file9", kYStringNumeric, 1},
        {"a007b", "a7b", kYStringNumeric, 0},
        {"File10", "file9", 65, 1},
        {"", "", 0, 0},
        {"", "a", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.a)->compareWithOptions(str(c.b), c.options), c.result)
            << c.a << " " << c.b << " " << c.options;
    // The range selects units of the receiver only, here "abc" at 2 to 4; the argument is compared
    // whole.
    EXPECT_EQ(str("xxabc")->compareWithOptionsInRange(str("ABC"), kYStringCaseInsensitive, YMakeRange(2, 3)),
              0);
    EXPECT_EQ(str("caf\xC3\xA9")->compareCString("caf\xC3\xA9", kYStringEncodingUTF8), 0);
    EXPECT_EQ(str("a")->compareCString("b", kYStringEncodingUTF8), -1);
}

// ---- case, trimming and the normal forms ---------------------------------------------------------

TEST(YString, CaseMappingFollowsTheCurrentLocale)
{
    {
        // Lives in a block of its own, so the former default is back before the Turkish scope
        // below saves it.
        LocaleScope english("en_US");
        EXPECT_EQ(utf8(str("Istanbul")->lowercaseString()), "istanbul");
        // The mapping may change the length: the sharp s becomes "SS", turning six units into
        // seven, so the result cannot simply overwrite the text unit by unit.
        EXPECT_EQ(utf8(str("stra\xC3\x9F"
                           "e")
                           ->uppercaseString()),
                  "STRASSE");
    }
    LocaleScope turkish("tr_TR");
    EXPECT_EQ(utf8(str("I")->lowercaseString()), "\xC4\xB1"); // dotless i
    EXPECT_EQ(utf8(str("i")->uppercaseString()), "\xC4\xB0"); // dotted capital I
    YSmartPtr<YMutableString> m = YMutableString::stringWithString(str("DIYARBAKIR"));
    // The in-place forms must follow the same locale. The dotless letters made here turn back into
    // plain "I" on the way up.
    m->lowercase();
    EXPECT_EQ(utf8(m), "d\xC4\xB1yarbak\xC4\xB1r");
    m->uppercase();
    EXPECT_EQ(utf8(m), "DIYARBAKIR");
}

TEST(YString, TrimmingRemovesUnicodeWhiteSpaceAndLineBreaks)
{
    // Starts with a no-break space and ends with U+2028, a line separator, so trimming ASCII white
    // space alone would fail. The two spaces inside must survive.
    YSmartPtr<YString> s = str("\xC2\xA0 \t\r\n text  inside \xE2\x80\xA8\n");
    EXPECT_EQ(utf8(s->stringByTrimmingWhitespace()), "text  inside");
    YSmartPtr<YMutableString> m = s->mutableStringCopy();
    m->trimWhitespace();
    EXPECT_EQ(utf8(m), "text  inside");
    EXPECT_EQ(utf8(str(" \n ")->stringByTrimmingWhitespace()), "");
}

TEST(YString, NormalFormsAgreeWithPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    const char* samples[] = {"e\xCC\x81t\xC3\xA9",
                             // "fi" ligature, then x (split so the escape ends before the x)
                             ("\xEF\xAC\x81"
                              "x"),
                             "\xE2\x84\xAB", "\xED\x95\x9C\xEA\xB8\x80", "x\xE2\x82\x82\xE2\x91\xA0",
                             "\xC3\x85\xCC\xA3", "plain"};
    // One sample per line. The script answers with one line per sample holding the four forms
    // separated by tabs, in the order NFD, NFC, NFKD, NFKC that the indexes below rely on.
    std::string input;
    for (const char* s : samples)
        input += std::string(s) + "\n";
    // chr(10) and chr(9) stand for newline and tab to avoid backslashes inside the shell's double
    // quotes. The slice [:-1] drops the empty piece after the last newline.
    const std::string output = runFilter(
        "python3 -c \"import sys, unicodedata\n"
        "for line in sys.stdin.read().split(chr(10))[:-1]:\n"
        "    print(chr(9).join(unicodedata.normalize(f, line) for f in ('NFD', 'NFC', 'NFKD', 'NFKC')))\"",
        input);
    std::istringstream lines(output);
    for (const char* sample : samples) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << sample;
        std::vector<std::string> forms;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');)
            forms.push_back(f);
        // Also catches a script that failed: the marker from runFilter has no tabs and gives one
        // field, and stopping here keeps the indexing below within bounds.
        ASSERT_EQ(forms.size(), 4u);
        YSmartPtr<YString> s = str(sample);
        EXPECT_EQ(utf8(s->decomposedStringWithCanonicalMapping()), forms[0]);
        EXPECT_EQ(utf8(s->precomposedStringWithCanonicalMapping()), forms[1]);
        EXPECT_EQ(utf8(s->decomposedStringWithCompatibilityMapping()), forms[2]);
        EXPECT_EQ(utf8(s->precomposedStringWithCompatibilityMapping()), forms[3]);
    }
    EXPECT_NE(YCastPtr<YMutableString>(str("x")->precomposedStringWithCanonicalMapping().get()), nullptr);
}

// ---- splitting, paths and escapes --------------------------------------------------------------

TEST(YString, SplittingKeepsInnerAndLeadingEmptyPieces)
{
    using V = std::vector<std::string>;
    // Only an empty piece at the end is dropped, so "a,,b," gives three pieces and not four. Empty
    // text gives no pieces at all, rather than one empty piece.
    EXPECT_EQ(pieces(str("a,,b,")->componentsSeparatedByString(str(","))), (V{"a", "", "b"}));
    EXPECT_EQ(pieces(str(",a")->componentsSeparatedByString(str(","))), (V{"", "a"}));
    EXPECT_EQ(pieces(str("")->componentsSeparatedByString(str(","))), V{});
    EXPECT_EQ(pieces(str("a--b")->componentsSeparatedByString(str("--"))), (V{"a", "b"}));
    EXPECT_EQ(pieces(str("abc")->componentsSeparatedByString(str(","))), (V{"abc"}));
}

TEST(YString, PathOperations)
{
    using V = std::vector<std::string>;
    // Runs of slashes count as one, a leading slash becomes a component of its own, and a trailing
    // one adds nothing.
    EXPECT_EQ(pieces(str("//usr///lib/")->pathComponents()), (V{"/", "usr", "lib"}));
    EXPECT_EQ(pieces(str("/")->pathComponents()), (V{"/"}));
    EXPECT_EQ(pieces(str("a/b/")->pathComponents()), (V{"a", "b"}));
    EXPECT_EQ(pieces(str("")->pathComponents()), V{});

    struct Case {
        const char* path;
        const char* deletingLast;
        const char* deletingExtension;
        const char* last;
        const char* extension;
    };
    // Results come back in tidy form: "//x//y.tar.gz/" loses its doubled and trailing slashes, and
    // only the part after the last dot, "gz", is the extension. A dot in a directory name, as in
    // "dir.d/file", does not count. The root is its own parent, while a bare name has the empty
    // string as its parent.
    const Case cases[] = {
        {"/a", "/", "/a", "a", ""},
        {"abc", "", "abc", "abc", ""},
        {"/", "/", "/", "/", ""},
        {"a/b", "a", "a/b", "b", ""},
        {"dir.d/file", "dir.d", "dir.d/file", "file", ""},
        {"/a.b/c.txt", "/a.b", "/a.b/c", "c.txt", "txt"},
        {"//x//y.tar.gz/", "/x", "/x/y.tar", "y.tar.gz", "gz"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        YSmartPtr<YString> p = str(c.path);
        EXPECT_EQ(utf8(p->stringByDeletingLastPathComponent()), c.deletingLast) << c.path;
        EXPECT_EQ(utf8(p->stringByDeletingPathExtension()), c.deletingExtension) << c.path;
        EXPECT_EQ(utf8(p->lastPathComponent()), c.last) << c.path;
        EXPECT_EQ(utf8(p->pathExtension()), c.extension) << c.path;
    }
    EXPECT_EQ(utf8(str("/a/b")->stringWithPathSeparator(str("\\"))), "\\a\\b");
    EXPECT_EQ(utf8(str("a//b/")->stringWithSlashSeparators()), "a/b");
    EXPECT_EQ(utf8(str("/usr")->stringByAppendingPathComponent(str("lib"))), "/usr/lib");
    EXPECT_EQ(utf8(str("/usr/")->stringByAppendingPathComponent(str("lib"))), "/usr/lib");
    EXPECT_EQ(utf8(str("")->stringByAppendingPathComponent(str("lib"))), "lib");

    YSmartPtr<YMutableString> m = YMutableString::stringWithString(str("/a/b"));
    m->deleteLastPathComponent();
    EXPECT_EQ(utf8(m), "/a");
    m->setString(str("a/b"));
    m->deleteLastPathComponent();
    EXPECT_EQ(utf8(m), "a");
    m->setString(str("/"));
    m->deleteLastPathComponent();
    EXPECT_EQ(utf8(m), "/");
    m->setString(str(""));
    // Differs from stringByAppendingPathComponent above: appending to empty text in place gives
    // "/x", where the other form gives "lib" without a slash.
    m->appendPathComponent(str("x"));
    EXPECT_EQ(utf8(m), "/x");
}

TEST(YString, PercentEscapesKeepOnlyUnreservedCharacters)
{
    YSmartPtr<YString> s = str("a b&c=d+e#f/g:h?~._-\xC3\xA9");
    YSmartPtr<YString> escaped = s->stringByAddingPercentEscapes();
    // Escaping works on UTF-8 bytes, so the one accented character becomes two escapes, %C3%A9.
    EXPECT_EQ(utf8(escaped), "a%20b%26c%3Dd%2Be%23f%2Fg%3Ah%3F~._-%C3%A9");
    EXPECT_TRUE(YObject::equalObjects(escaped->stringByReplacingPercentEscapes(), s));
    // Hex digits of either case are accepted, and characters that are not escaped pass through,
    // even outside ASCII.
    EXPECT_EQ(utf8(str("%41%2f\xC3\xA9")->stringByReplacingPercentEscapes()), "A/\xC3\xA9");
    // Two kinds of failure: an escape without two hex digits, and escapes whose bytes are not
    // valid UTF-8, such as a lone %C3 or the overlong %C0%AF. Either makes the whole result null.
    for (const char* bad : {"%", "%4", "%zz", "%C3", "%FF", "%C0%AF", "a%4g"})
        EXPECT_FALSE(str(bad)->stringByReplacingPercentEscapes()) << bad;
}

// ---- editing ---------------------------------------------------------------------------------

TEST(YString, EditingOperations)
{
    YSmartPtr<YMutableString> m = YMutableString::string();
    m->appendString(str("one two one"));
    // Appending null changes nothing.
    m->appendString(nullptr);
    EXPECT_EQ(m->replaceOccurrencesOfString(str("one"), str("1")), 2u);
    EXPECT_EQ(utf8(m), "1 two 1");
    m->insertString(str(">"), 0);
    // After the insertion the text is ">1 two 1", so the three units from index 3 are "two".
    m->replaceCharactersInRange(YMakeRange(3, 3), str("2"));
    EXPECT_EQ(utf8(m), ">1 2 1");
    m->deleteCharactersInRange(YMakeRange(0, 1));
    // The arguments are start and length: from "xyz", index 1 and two units give "yz".
    m->appendStringRange(str("xyz"), 1, 2);
    m->appendRepeatedCharacter(u'!', 3);
    EXPECT_EQ(utf8(m), "1 2 1yz!!!");
    m->appendString(m); // itself
    EXPECT_EQ(utf8(m), "1 2 1yz!!!1 2 1yz!!!");
    m->removeAllCharacters();
    EXPECT_EQ(m->length(), 0u);
    // The calls chain, and the pieces join without separators: "-5", the largest unsigned 64-bit
    // value, "7", and "(null)" for a missing object.
    m->appendInt64(-5).appendUInt64(18446744073709551615ull).appendInt(7).appendDescription(nullptr);
    EXPECT_EQ(utf8(m), "-5184467440737095516157(null)");
    m->setString(str(""));
    m->appendDescription(str("desc"));
    EXPECT_EQ(utf8(m), "desc");

    YSmartPtr<YString> s = str("a-b-c");
    EXPECT_EQ(utf8(s->stringByReplacingOccurrencesOfString(str("-"), str("+"))), "a+b+c");
    // The range (2, 3) covers "b-c", so the dash at index 1 stays. Text outside the range is still
    // part of the result.
    EXPECT_EQ(utf8(s->stringByReplacingOccurrencesOfStringInRange(str("-"), str(""), 0, YMakeRange(2, 3))),
              "a-bc");
    EXPECT_EQ(utf8(s->stringByReplacingCharactersInRange(YMakeRange(1, 3), str("_"))), "a_c");
    EXPECT_EQ(utf8(s->substringFromIndex(2)), "b-c");
    EXPECT_EQ(utf8(s->substringToIndex(2)), "a-");
    EXPECT_EQ(utf8(s->stringByAppendingString(str("!"))), "a-b-c!");
    EXPECT_EQ(utf8(s->stringByAppendingFormat("%d", 9)), "a-b-c9");
    // None of the calls above may have changed the receiver.
    EXPECT_EQ(utf8(s), "a-b-c");
}

TEST(YString, LocalizedStringsAnswerTheKey)
{
    // The text given as the key comes back as the answer; the second argument does not appear in
    // it. A null key gives null.
    EXPECT_EQ(utf8(YLocalizedString("Connect", "button title")), "Connect");
    EXPECT_EQ(utf8(YLocalizedStringForKey(str("Quit"))), "Quit");
    EXPECT_FALSE(YLocalizedString(nullptr, nullptr));
    EXPECT_FALSE(YLocalizedStringForKey(nullptr));
}
