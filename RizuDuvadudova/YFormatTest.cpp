/*
 * Runs format strings through the formatter and compares the resulting text, converted to UTF-8 or
 * taken as raw UTF-16 units, with fixed answers or with what the C library's snprintf writes. Most
 * cases expand into a fresh mutable string through format(), which also keeps the conversion
 * count; the last test sends formats to a recording text output and expects the same text. Where
 * the formatter departs from C, the expected text is spelled out, or the format handed to C is
 * adjusted first. The types of the variadic arguments must match what each directive reads, since
 * nothing converts them on the way.
 */
#include "RizuDuvadudova/YFormat.h"

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YMutableString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A null string and one without a UTF-8 form both become "<null>", so a failed expansion shows up
// as a text mismatch; building a std::string from a null pointer would be undefined.
std::string utf8(const YString* s)
{
    return s && s->UTF8String() ? s->UTF8String() : "<null>";
}

// The expansion on a mutable string and the number of conversions.
struct Formatted {
    std::string text;
    int32_t count;
};

// Each call starts from an empty string, and the text is copied out before the smart pointer lets
// go of it, so results can be compared freely. As with any variadic call, char and short arguments
// arrive as int and float as double.
Formatted format(const char* f, ...)
{
    va_list arguments;
    va_start(arguments, f);
    YSmartPtr<YMutableString> s = YMutableString::string();
    const int32_t count = YFormatV(s.get(), f, arguments);
    va_end(arguments);
    return {utf8(s), count};
}

// Compares exact UTF-16 units, for results where a detour through UTF-8 could hide which unit was
// written. The string must not be null.
std::u16string units(const YString* s)
{
    return std::u16string(s->UTF16String(), s->length());
}

// Collects what it is given; can be told to fail from a given unit count on.
class RecordingOutput : public YObject, public MTextOutput {
    Y_IMPLEMENTS_INTERFACES()
public:
    std::u16string text;
    uint64_t failAfter = UINT64_MAX;

    // Text that cannot be decoded counts as a failed write and leaves the record unchanged.
    YResult writeCString(const char* t, YStringEncoding encoding) override
    {
        YSmartPtr<YString> s = YString::stringWithCString(t, encoding);
        return s ? writeString(s) : -1;
    }
    YResult writeString(const YString* s) override { return writeCharacters(s->UTF16String(), s->length()); }
    YResult writeStringRange(const YString* s, uint64_t location, uint64_t length) override
    {
        return writeCharacters(s->UTF16String() + location, length);
    }
    // The other three writers end here, so the limit holds for them too. A write that would pass
    // failAfter is refused whole: with a limit of 2 and one unit held, two more units give -1 and
    // the record stays at one.
    YResult writeCharacters(const YUniChar* u, uint64_t count) override
    {
        if (text.size() + count > failAfter) return -1;
        text.append(u, count);
        return 0;
    }
};

// Clears the record after taking the text, so one output can serve several calls in a row without
// the earlier text showing up in the later.
std::string formatToOutput(RecordingOutput& out, const char* f, ...)
{
    va_list arguments;
    va_start(arguments, f);
    YFormatV(static_cast<MTextOutput*>(&out), f, arguments);
    va_end(arguments);
    YSmartPtr<YString> s = YString::stringWithCharacters(out.text.data(), out.text.size());
    out.text.clear();
    return utf8(s);
}

} // namespace

TEST(YFormat, IntegersFollowTheLibraryRules)
{
    EXPECT_EQ(format("%5d", -42).text, "  -42");
    // The sign counts towards the width here: "-" and four digits fill the five units.
    EXPECT_EQ(format("%05d", -42).text, "-0042");
    EXPECT_EQ(format("%-5d", 42).text, "   42"); // integer fields stay right-aligned
    EXPECT_EQ(format("%03d|%02d|%01d", -42, -42, 7).text, "-42|-42|7");
    EXPECT_EQ(format("%+d % d %+05d", 3, 3, 3).text, "+3  3 +0003");
    EXPECT_EQ(format("%x %X %b %o", 255, 255, 5, 8).text, "ff FF 101 10");
    EXPECT_EQ(format("%p", reinterpret_cast<void*>(4096)).text, "1000");
    // 0x1234567890 loses its top byte and leaves 0x34567890, which is 878082192.
    EXPECT_EQ(format("%ld", 0x1234567890L).text, "878082192"); // low 32 bits
    EXPECT_EQ(format("%lld %llu", 0x1234567890LL, ~0ULL).text, "78187493520 18446744073709551615");
    // The magnitudes of the two minimums are one more than the signed types can hold, so a plain
    // negation in the signed type would overflow.
    EXPECT_EQ(format("%d %lld", INT32_MIN, static_cast<long long>(INT64_MIN)).text,
              "-2147483648 -9223372036854775808");
    // A precision keeps to the library's own rules: right-aligned, signed unsigned conversions.
    EXPECT_EQ(format("%-6.3x|%+.2u|%.8b|%.3p", 10, 5, 5, reinterpret_cast<void*>(1)).text,
              "   00a|+05|00000101|001");
}

namespace {

// The formatter's answer for one format and one argument of the type its length reads.
std::string formatOne(const std::string& f, const std::string& length, long long value)
{
    // The argument's type has to be the one the length modifier reads, as va_arg with another type
    // is undefined. "hh" and "h" take the last branch, because such values are promoted to int in
    // a variadic call.
    if (length == "ll") return format(f.c_str(), value).text;
    if (length == "l") return format(f.c_str(), long(value)).text;
    return format(f.c_str(), int(value)).text;
}

// The same choice of types for the C library. The longest field asked for is 80 units, so 128
// bytes hold it with the terminator.
std::string printfOne(const std::string& f, const std::string& length, long long value)
{
    char text[128];
    if (length == "ll")
        std::snprintf(text, sizeof text, f.c_str(), value);
    else if (length == "l")
        std::snprintf(text, sizeof text, f.c_str(), long(value));
    else
        std::snprintf(text, sizeof text, f.c_str(), int(value));
    return text;
}

} // namespace

TEST(YFormat, IntegerPrecisionAgreesWithC)
{
    // Flags, widths and precisions on every C integer conversion and length, against the C
    // library. Integer fields stay right-aligned here ("-" only drops the zero padding), so C is
    // given the format without "-" and its "0". "+" and " " are C's for signed conversions only,
    // and values stay within what each length holds in C as well as here.
    const char* flagSets[] = {"", "0", "-", "-0", "+", " ", "+0", " 0", "+ ", "-+"};
    const char* widths[] = {"", "1", "4", "12", "80"};
    // A lone "." means precision zero, for which C prints no digits at all when the value is 0;
    // that is why each length below includes 0. ".70" asks for more digits than a 64-bit value has
    // in these bases, 22 in octal at most, so the zeros must be filled in beyond them.
    const char* precisions[] = {"", ".", ".0", ".1", ".2", ".5", ".12", ".70"};
    struct Length {
        const char* modifier;
        std::vector<long long> values; // the negative ones for signed conversions only
    };
    // The "l" values stop at 32 bits even where long is wider, because the formatter keeps only
    // the low half there and C would print the whole.
    const Length lengths[] = {
        {"hh", {0, 1, 7, 100, 127, -1, -128}},
        {"h", {0, 9, 4660, 32767, -5, -32768}},
        {"", {0, 1, 8, 255, 123456, INT32_MAX, -42, INT32_MIN}},
        {"l", {0, 5, 65536, INT32_MAX, -1, INT32_MIN}},
        {"ll", {0, 1, 0xFEDCBA98765LL, INT64_MAX, -42, INT64_MIN}},
    };
    std::vector<std::string> mismatches;
    for (const std::string conversion : {"d", "i", "u", "x", "X", "o"}) {
        const bool isSigned = conversion == "d" || conversion == "i";
        for (const std::string flags : flagSets) {
            // C has no sign for unsigned conversions while the formatter writes one ("%+.2u" of 5
            // gives "+05"), so these pairs cannot agree.
            if (!isSigned && flags.find_first_of("+ ") != std::string::npos) continue;
            std::string cFlags;
            // "-0" becomes no flags at all and "-+" becomes "+". The "0" goes only together with a
            // "-", since on its own it pads in both.
            for (char c : flags)
                if (c != '-' && !(c == '0' && flags.find('-') != std::string::npos)) cFlags += c;
            for (const char* width : widths) {
                for (const char* precision : precisions) {
                    for (const Length& length : lengths) {
                        const std::string tail =
                            std::string(width) + precision + length.modifier + conversion;
                        // With flags "-0", width 12 and precision 5, the formatter gets "%-012.5d"
                        // and C gets "%12.5d"; both must give a right-aligned field padded with
                        // blanks.
                        const std::string ours = "%" + flags + tail, theirs = "%" + cFlags + tail;
                        for (long long v : length.values) {
                            if (v < 0 && !isSigned) continue;
                            const std::string got = formatOne(ours, length.modifier, v);
                            const std::string expected = printfOne(theirs, length.modifier, v);
                            if (got != expected)
                                mismatches.push_back(ours + " of " + std::to_string(v) + ": \"" + got +
                                                     "\", C \"" + expected + "\"");
                        }
                    }
                }
            }
        }
    }
    // Differences are gathered and reported in one assertion with the first 20 spelled out, since
    // a single broken rule could fail in a great many combinations.
    std::string shown;
    for (size_t i = 0; i < mismatches.size() && i < 20; ++i)
        shown += mismatches[i] + "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " differ, first:\n" << shown;
}

TEST(YFormat, UnsignedConversionsAgreeWithCWithoutLeftJustify)
{
    const char* formats[] = {"%x",  "%X", "%o",   "%u",    "%8x", "%08X", "%12u", "%012o",
                             "%3u", "%d", "%10d", "%010d", "%+d", "% d",  "%+08d"};
    // The negative values also go through the unsigned conversions, where their 32-bit pattern
    // counts: -1 prints as ffffffff with "%x".
    const int values[] = {0, 1, 7, 8, 255, 4096, 65535, 123456789, INT32_MAX, -1, -123456, INT32_MIN};
    for (const char* f : formats) {
        for (int v : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, f, v);
            EXPECT_EQ(format(f, v).text, expected) << f << " " << v;
        }
    }
    char expected[64];
    // All three values need more than 32 bits, and the first and last have the top bit set, so
    // reading them as int or as signed would show.
    std::snprintf(expected, sizeof expected, "%llx %llo %llu", 0xFEDCBA9876543210ULL, 01234567012345670ULL,
                  12345678901234567890ULL);
    EXPECT_EQ(
        format("%llx %llo %llu", 0xFEDCBA9876543210ULL, 01234567012345670ULL, 12345678901234567890ULL).text,
        expected);
}

TEST(YFormat, DoublesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(format("%f", -0.5).text, "-0.500000");
    EXPECT_EQ(format("%08.2f", -1.5).text, "-00001.50"); // nine units: the sign comes on top
    EXPECT_EQ(format("%.0f", 2.5).text, "3");
    // 0.5 and 0.25 are exact in binary and therefore true halves, which go up to 1 and 0.3. 1.005
    // is stored slightly below its decimal value, so it is no half and goes down to 1.00.
    EXPECT_EQ(format("%.0f %.1f %.2f", 0.5, 0.25, 1.005).text, "1 0.3 1.00");
    EXPECT_EQ(format("%.2f", 1.15).text, "1.15");
    // Negative zero prints without a sign, unlike in C.
    EXPECT_EQ(format("%f", -0.0).text, "0.000000");
    EXPECT_EQ(format("%+.1f|% .1f|%8.3f|%-8.3f|", 1.0, 1.0, 3.14159, 3.14159).text,
              "+1.0| 1.0|   3.142|   3.142|");
    EXPECT_EQ(format("%.f", 7.6).text, "8");
    // Rounding the fraction up to 1000 thousandths has to carry into the integer part.
    EXPECT_EQ(format("%.3f", 0.9996).text, "1.000");
    // 10^19 is the largest power of ten that fits 64 bits, so 19 and 22 decimals lie on either
    // side of that limit.
    EXPECT_EQ(format("%.19f", 0.5).text, "0.5000000000000000000");
    EXPECT_EQ(format("%.22f", 0.5).text, "0.5000000000000000000000");
}

TEST(YFormat, DoublesOutsideSixtyFourBitsPrintInFull)
{
    // The first value is 2^64, the smallest that no longer fits 64 bits. Doubles this large have
    // no fraction, so two decimals can only add ".00" to the digits C prints. 1.7e308 has 309
    // digits, which sets the buffer size.
    for (double v : {18446744073709551616.0, 1e20, 1e300, -3.5e25, 1.7e308}) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.0f", v);
        EXPECT_EQ(format("%.0f", v).text, expected);
        EXPECT_EQ(format("%.2f", v).text, std::string(expected) + ".00");
    }
    EXPECT_EQ(format("%f %f %f", INFINITY, -INFINITY, NAN).text, "inf -inf nan");
    // Zero padding does not apply to infinity: "%06f" fills with blanks, and the sign is part of
    // the width.
    EXPECT_EQ(format("%6f|%+f|%06f", INFINITY, INFINITY, -INFINITY).text, "   inf|+inf|  -inf");
    EXPECT_EQ(format("%4000f", 1.0).text.size(), 256u); // the width is capped
}

TEST(YFormat, StringsCharactersAndObjects)
{
    // Strings do obey "-", unlike integers and doubles.
    EXPECT_EQ(format("%-6s|%6s|", "ab", "ab").text, "ab    |    ab|");
    EXPECT_EQ(format("[%s]", static_cast<const char*>(nullptr)).text, "[]");
    EXPECT_EQ(format("[%s]", "caf\xC3\xA9").text, "[caf\xC3\xA9]");
    // C0 AF is not valid UTF-8, and it drops the entire argument, including the valid "bad" before
    // it.
    EXPECT_EQ(format("[%s]", "bad\xC0\xAF").text, "[]");
    EXPECT_EQ(format("[%Y] and more", static_cast<YObject*>(nullptr)).text, "[(null)] and more");
    YSmartPtr<YString> word = YString::stringWithUTF8String("word");
    EXPECT_EQ(format("%Y %@ %O %n", word.get(), word.get(), word.get(), word.get()).text,
              "word word word word");
    EXPECT_EQ(format("%S|%4ls|", u"h\u00E9", u"x").text, "h\xC3\xA9|   x|");
    YSmartPtr<YMutableString> s = YMutableString::string();
    const std::string longText(5000, 'z');
    s->appendFormat("%s", longText.c_str());
    EXPECT_EQ(s->length(), 5000u);

    // 0xE9 does not fit a signed char and becomes -23, which widened to 16 bits is 0xFFE9. "%C"
    // takes its unit as it is.
    YSmartPtr<YString> chars = YString::stringWithFormat("%c%c%C", 'A', 0xE9, 0x20AC);
    EXPECT_EQ(units(chars), (std::u16string{u'A', 0xFFE9, 0x20AC}));
}

TEST(YFormat, DroppedAndCutOffDirectives)
{
    EXPECT_EQ(format("abc%k").text, "abc");
    EXPECT_EQ(format("abc%k").count, 0);
    EXPECT_EQ(format("100%%").text, "100%");
    EXPECT_EQ(format("100%%").count, 1);
    EXPECT_EQ(format("abc%").text, "abc");
    // The format ends after the length modifier, before any conversion letter, so everything from
    // the "%" on is dropped.
    EXPECT_EQ(format("abc%-08.3l").text, "abc");
    // "z" is taken as the unknown conversion, which ends the directive there; the "u" after it is
    // ordinary text, and the argument is never printed.
    EXPECT_EQ(format("%zu", 5ULL).text, "u");
    EXPECT_EQ(format("%zu", 5ULL).count, 0);
    EXPECT_EQ(format("%#x", 5).text, "x"); // "#" is no flag
    EXPECT_EQ(format("%d and %s", 1, "two").count, 2);
    EXPECT_EQ(format("").count, 0);
    // Literal text outside ASCII must survive on both sides of a directive; the last character
    // takes two UTF-16 units.
    EXPECT_EQ(format("caf\xC3\xA9 %d \xF0\x9F\x98\x80", 1).text, "caf\xC3\xA9 1 \xF0\x9F\x98\x80");
}

TEST(YFormat, StringFormatsStopAtAZeroUnit)
{
    const YUniChar text[] = {'a', '%', 'd', 0, 'b', '%', 'd'};
    YSmartPtr<YString> f = YString::stringWithCharacters(text, 7);
    // The string is seven units long, but expansion ends at the zero in index 3, so 8 is passed
    // and never used.
    YSmartPtr<YString> s = YString::stringWithFormat(f.get(), 7, 8);
    EXPECT_EQ(utf8(s), "a7");
    YSmartPtr<YString> plain = YString::stringWithUTF8String("%5.1f|%-4d|%s");
    EXPECT_EQ(utf8(YMutableString::stringWithFormat(plain.get(), 2.25, 3, "x")), "  2.3|   3|x");
}

TEST(YFormat, TextOutputTargetGetsTheSameText)
{
    auto out = YMake<RecordingOutput>();
    EXPECT_EQ(formatToOutput(*out, "%6s|%-6s|", "ab", "ab"), "    ab|ab    |");
    EXPECT_EQ(formatToOutput(*out, "%05d %x %.0f %Y!", -42, 255, 2.5, static_cast<YObject*>(nullptr)),
              "-0042 ff 3 (null)!");
    YSmartPtr<YString> f = YString::stringWithUTF8String("<%d>");
    EXPECT_EQ(out->writeFormat(f.get(), 9), 0);
    EXPECT_EQ(std::string(out->text.begin(), out->text.end()), "<9>");

    out->text.clear();
    // Five units do not fit a limit of two. Since a refused write records nothing, "xx" shows that
    // the repeated character arrives in writes of at most two units, and that the failure is
    // passed back to the caller.
    out->failAfter = 2;
    EXPECT_EQ(out->writeCharacterRepeated(u'x', 5), -1);
    EXPECT_EQ(out->text, u"xx");
}
