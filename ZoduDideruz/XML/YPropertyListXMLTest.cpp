/*
 * Tests the property list code from several sides: fixed documents read into trees, trees written
 * and compared byte for byte, and trees written and read back. Python's plistlib and xmllint judge
 * some of the same documents, because a mistake shared by our reader and writer would pass a round
 * trip unnoticed. Most tests go through the small helpers at the top, which wrap a body in a plist
 * element or turn a tree into text.
 */
#include "ZoduDideruz/XML/YPropertyListXML.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/XML/XMLTestSupport.h"
#include "ZoduDideruz/XML/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

using namespace halvane::test::xml;

// What a written document starts with, up to the open plist tag; a test appends the body and the
// closing tag. The declaration has double quotes and the version attribute single ones, as the
// emitter writes them.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                          "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version='1.0'>";

// The wrapper has neither declaration nor DOCTYPE, so the reader is shown to need none. Null can
// mean a failed parse or a document without a value.
YSmartPtr<YObject> read(const std::string& body)
{
    return YPropertyListXML::objectWithXMLData(bytes("<plist version='1.0'>" + body + "</plist>"));
}

// Null also when the root is something other than a dictionary, so tests assert the result before
// they use it.
YSmartPtr<YDictionary> readDictionary(const std::string& body)
{
    return YCast<YDictionary>(read("<dict>" + body + "</dict>"));
}

std::string written(const YObject* object)
{
    return text(YPropertyListXML::XMLDataWithObject(object));
}

// Puts the arguments in the order of the text form, year first, while dateWithComponents takes the
// day first. The last argument selects UTC.
YSmartPtr<YDate> utcDate(int year, int month, int day, int hour, int minute, int second)
{
    return YDate::dateWithComponents(day, month, year, hour, minute, second, true);
}

TEST(YPropertyListXML, ReadsEveryElement)
{
    YSmartPtr<YDictionary> d = readDictionary(
        "\n\t<key>s</key>\n\t<string>  inner  space  </string>\n\t<key> i </key><integer>-5</integer>"
        "<key>r</key><real>2.5</real><key>t</key><true/><key>f</key><false/>"
        "<key>when</key><date>2020-01-02T03:04:05Z</date><key>bytes</key><data>AAEC/w==</data>"
        "<key>list</key><array><string>a</string><array/><dict/></array>"
        "<key>inner</key><dict><key>x</key><string>y</string></dict><key>empty</key><string/>");
    ASSERT_TRUE(d);
    // The ten are s, i, r, t, f, when, bytes, list, inner and empty; x counts in the inner
    // dictionary.
    EXPECT_EQ(d->count(), 10);
    // White space is trimmed at both ends, while the two spaces in the middle stay.
    EXPECT_EQ(utf8(d->stringForKey(str("s"))), "inner  space");
    // The document spells this key with spaces around it, so finding it as "i" shows that keys are
    // trimmed too.
    EXPECT_EQ(d->numberForKey(str("i"))->longLongValue(), -5);
    EXPECT_EQ(d->numberForKey(str("r"))->doubleValue(), 2.5);
    EXPECT_EQ(d->numberForKey(str("r"))->kind(), kYNumberKindDouble);
    // The kind is checked as well as the value, because a 1 read as an integer could also pass for
    // true.
    EXPECT_EQ(d->numberForKey(str("t"))->kind(), kYNumberKindBool);
    EXPECT_TRUE(d->boolForKey(str("t")));
    EXPECT_FALSE(d->boolForKey(str("f")));
    ASSERT_TRUE(d->dateForKey(str("when")));
    EXPECT_TRUE(d->dateForKey(str("when"))->isEqual(utcDate(2020, 1, 2, 3, 4, 5)));
    // The length is given because the data begins with a zero byte, at which a C string would end.
    EXPECT_EQ(text(d->dataForKey(str("bytes"))), std::string("\x00\x01\x02\xFF", 4));
    YSmartPtr<YArray> list = d->arrayForKey(str("list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(utf8(list->stringAtIndex(0)), "a");
    EXPECT_TRUE(list->arrayAtIndex(1));
    EXPECT_TRUE(list->dictionaryAtIndex(2));
    EXPECT_EQ(utf8(d->dictionaryForKey(str("inner"))->stringForKey(str("x"))), "y");
    // An element without content still gives its key a value, the empty string.
    EXPECT_EQ(utf8(d->stringForKey(str("empty"))), "");
}

TEST(YPropertyListXML, ASingleValueIsTheRoot)
{
    EXPECT_EQ(utf8(YCast<YString>(read("<string>only</string>"))), "only");
    EXPECT_EQ(YCast<YNumber>(read("<integer>7</integer>"))->intValue(), 7);
    EXPECT_TRUE(YCast<YDate>(read("<date>1999-12-31T23:59:59Z</date>")));
    EXPECT_EQ(YCast<YData>(read("<data>YQ==</data>"))->length(), 1u);
    // Neither an empty plist nor an unknown element puts anything on the reader's stack, so no
    // root is set.
    EXPECT_FALSE(read(""));
    EXPECT_FALSE(read("<unknown>text</unknown>"));
}

TEST(YPropertyListXML, IntegersAreReadAsSixtyFourBits)
{
    // The rows sit on the edges: 2147483648 is one too many for 32 signed bits, the next two are
    // the ends of the signed 64-bit range, 18446744073709551615 fits unsigned only, and one more
    // overflows to 0.
    const std::pair<const char*, const char*> table[] = {
        {"-5", "-5"},
        {"2147483648", "2147483648"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", "0"},
        {" 42 ", "42"},
        {"abc", "0"},
        {"1.5", "0"},
    };
    for (const auto& [input, expected] : table) {
        YSmartPtr<YNumber> n = YCast<YNumber>(read(std::string("<integer>") + input + "</integer>"));
        ASSERT_TRUE(n) << input;
        EXPECT_TRUE(n->isInteger()) << input;
        // Compared as text, since no one built-in 64-bit type holds both the lowest and the
        // highest row.
        EXPECT_EQ(utf8(n->stringValue()), expected) << input;
    }
}

TEST(YPropertyListXML, DatesAndTheirFailures)
{
    // The part before the Z is "05.5", which is no whole number and counts as 0, so the expected
    // second is 0 and not 5.
    EXPECT_TRUE(YCast<YDate>(read("<date>2020-01-02T03:04:05.5Z</date>"))->isEqual(utcDate(2020, 1, 2, 3, 4, 0)));
    // Has to exist before the document is read in order to catch the message.
    halvane::test::LogCapture log;
    YSmartPtr<YDictionary> d =
        readDictionary("<key>bad</key><date>2020-01-02</date><key>next</key><string>kept</string>");
    ASSERT_TRUE(d);
    EXPECT_TRUE(log.contains("YPropertyList", 3, "failed to decode data"));
    // The bad date has taken its key with it, and the following key is paired with its own string.
    EXPECT_EQ(d->count(), 1);
    EXPECT_EQ(utf8(d->stringForKey(str("next"))), "kept");
    // Inside an array the bad date is simply left out.
    YSmartPtr<YArray> a = YCast<YArray>(read("<array><date>never</date><integer>1</integer></array>"));
    ASSERT_TRUE(a);
    // "never" holds none of the separators. The integer after it is still added.
    EXPECT_EQ(a->count(), 1u);
}

TEST(YPropertyListXML, DataMayBeBrokenOverLines)
{
    // Line breaks and tabs stand before, between and after the two pieces, and the decoder has to
    // be given the Base64 without them.
    std::string lines = "\n\t\tVGhlIHF1aWNrIGJyb3du\n\t\tIGZveCBqdW1wcw==\n\t";
    EXPECT_EQ(text(YCast<YData>(read("<data>" + lines + "</data>"))), "The quick brown fox jumps");
    // An asterisk is no Base64 character. The result is a data object of length 0 and not a
    // missing value.
    YSmartPtr<YData> bad = YCast<YData>(read("<data>no*base64</data>"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->length(), 0u);
}

TEST(YPropertyListXML, KeysStayPairedWithTheirValues)
{
    // The second k overwrites the first, m replaces lost before that has a value, and dangling is
    // dropped at the end of the dictionary. That leaves k and m.
    YSmartPtr<YDictionary> d = readDictionary("<key>k</key><string>1</string><key>k</key><string>2</string>"
                                              "<key>lost</key><key>m</key><integer>3</integer><key>dangling</key>");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(utf8(d->stringForKey(str("k"))), "2");
    EXPECT_EQ(d->intForKey(str("m")), 3);
    // Names are compared exactly; other elements are skipped.
    YSmartPtr<YArray> a = YCast<YArray>(read("<array><STRING>x</STRING><b>y</b><string>z</string></array>"));
    ASSERT_TRUE(a);
    // STRING and b push nothing and start no collecting, so their text goes nowhere and z is the
    // one item.
    ASSERT_EQ(a->count(), 1u);
    EXPECT_EQ(utf8(a->stringAtIndex(0)), "z");
}

TEST(YPropertyListXML, MalformedDocumentsGiveNull)
{
    halvane::test::LogCapture log;
    // The string is still open when plist closes. The wrapper of read is avoided here because the
    // test needs the outer tags themselves to be wrong.
    EXPECT_FALSE(YPropertyListXML::objectWithXMLData(bytes("<plist><string>x</plist>")));
    EXPECT_TRUE(log.contains("YPropertyList", 3, "xml error: mismatched tag"));
    EXPECT_FALSE(YPropertyListXML::objectWithXMLData(bytes("")));
    // No data at all has to end in null like an empty document.
    EXPECT_FALSE(YPropertyListXML::objectWithXMLData(nullptr));
    // These arrays are also never closed, so null is the right answer wherever the parser stops.
    // The point is that such depth ends in an ordinary failure and not in an exhausted call stack.
    std::string deep = "<plist>";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    EXPECT_FALSE(YPropertyListXML::objectWithXMLData(bytes(deep)));
}

TEST(YPropertyListXML, WritesTheDocumentByteForByte)
{
    // One key is enough, and it keeps the expected text independent of the order in which a
    // dictionary gives out its keys.
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> a = YMutableArray::array();
    a->addObject(YNumber::numberWithDouble(1.5));
    a->addObject(YNumber::numberWithBool(true));
    a->addObject(YNumber::numberWithBool(false));
    a->addObject(YNumber::numberWithLongLong(-9000000000LL));
    a->addObject(YNumber::numberWithUnsignedLongLong(18446744073709551615ULL));
    a->addObject(str("a<b & 'c'"));
    a->addObject(utcDate(2020, 1, 2, 3, 4, 5));
    a->addObject(YData::dataWithBytes("\x00\x01\x02\xFF", 4));
    // Comes out as 1e-07, because to_chars writes at least two digits of exponent. It has an 'e'
    // already, so no ".0" is added.
    a->addObject(YNumber::numberWithDouble(1e-7));
    d->setObjectForKey(a, str("k&"));
    // Escaping applies to the key as well as to the string; the single quotes stay as they are.
    // The booleans are empty elements, and there is no white space between elements.
    EXPECT_EQ(written(d), kHead + "<dict><key>k&amp;</key><array><real>1.5</real><true/><false/>"
                                  "<integer>-9000000000</integer><integer>18446744073709551615</integer>"
                                  "<string>a&lt;b &amp; 'c'</string><date>2020-01-02T03:04:05Z</date>"
                                  "<data>AAEC/w==</data><real>1e-07</real></array></dict></plist>");
    EXPECT_EQ(written(str("x")), kHead + "<string>x</string></plist>");
}

TEST(YPropertyListXML, RefusesWhatItCannotWrite)
{
    // Neither a null object nor a set has an element in the format, and a null pointer is refused
    // before its class is tested.
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(YNull::null()));
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(nullptr));
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(YMutableSet::set()));
    // One entry is fine and the other has a number as its key. The write has to fail as a whole
    // and not leave that entry out.
    YSmartPtr<YMutableDictionary> numberKey = YMutableDictionary::dictionary();
    numberKey->setObjectForKey(str("v"), YNumber::numberWithInt(1));
    numberKey->setObjectForKey(str("w"), str("s"));
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(numberKey));
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(str("bell\x07")));
    // The value is harmless and the key is not, which tests the separate check that keys go
    // through.
    YSmartPtr<YMutableDictionary> badKey = YMutableDictionary::dictionaryWithObjectForKey(str("v"), str("\x01"));
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(badKey));
    // An item that cannot be written fails the array around it as well.
    YSmartPtr<YMutableArray> holdsNull = YMutableArray::arrayWithObject(YNull::null());
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(holdsNull));
    // This many seconds are more than thirty million years into the past, far outside the years 0
    // to 9999.
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(YMake<YDate>(-1e15)));

    YSmartPtr<YMutableArray> loop = YMutableArray::array();
    // An array that holds itself has no end to reach, so what stops the writer is its depth limit.
    loop->addObject(loop);
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(loop));
    // The array holds a reference to itself and would not be freed otherwise. This has to come
    // after the check, which needs the loop.
    loop->removeAllObjects();
}

TEST(YPropertyListXML, TheDeepestWritableTreeReadsBack)
{
    YSmartPtr<YMutableArray> outer = YMutableArray::array();
    // A borrowed pointer to the innermost array so far, which its parent keeps alive.
    YMutableArray* inner = outer;
    // The count starts at 1 for the outer array, so kYXMLMaxDepth - 1 arrays are nested in the
    // end. That is the writer's limit, and with the plist element it makes kYXMLMaxDepth open
    // elements for the parser.
    for (int i = 1; i < kYXMLMaxDepth - 1; ++i) {
        YSmartPtr<YMutableArray> next = YMutableArray::array();
        inner->addObject(next);
        inner = next;
    }
    YSmartPtr<YData> data = YPropertyListXML::XMLDataWithObject(outer);
    ASSERT_TRUE(data);
    YSmartPtr<YObject> back = YPropertyListXML::objectWithXMLData(data);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(outer));
    // One level more and the writer has to refuse, so that it does not produce a document its own
    // reader rejects.
    inner->addObject(YMutableArray::array());
    EXPECT_FALSE(YPropertyListXML::XMLDataWithObject(outer));
}

TEST(YPropertyListXML, RealsReadBackAsTheSameValue)
{
    // Chosen for the ways the text can go: a third needs all its digits, 5e-324 is the smallest
    // positive double, 1e21 is written with an exponent, 0.0 needs its ".0", and the infinities
    // are words.
    for (double value : {1.5, 0.1, 1.0 / 3.0, -2.5e300, 5e-324, 1e21, 0.0,
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        YSmartPtr<YNumber> back =
            YCast<YNumber>(YPropertyListXML::objectWithXMLData(YPropertyListXML::XMLDataWithObject(
                YNumber::numberWithDouble(value))));
        ASSERT_TRUE(back) << value;
        EXPECT_EQ(back->doubleValue(), value);
    }
    // Kept out of the loop because NaN is not equal to itself, so the comparison there would fail
    // even for a correct result.
    YSmartPtr<YNumber> nan = YCast<YNumber>(YPropertyListXML::objectWithXMLData(
        YPropertyListXML::XMLDataWithObject(YNumber::numberWithDouble(std::nan("")))));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->doubleValue()));
}

TEST(YPropertyListXML, OutOfRangeRealsAndEarlyDatesAgreeWithPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Reals beyond the double range keep their sign, as Python's float() reads them.
    const char* reals[] = {"1e400", "-1e400", "1e309", "-1e309", "1e-400", "-1e-400", "2.5e-320", "1e308"};
    std::string document = "<array>";
    for (const char* real : reals)
        document += std::string("<real>") + real + "</real>";
    document += "</array>";
    YSmartPtr<YArray> ours = YCast<YArray>(read(document));
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours->count(), std::size(reals));
    // The numbers have been through our reader and writer when Python sees them, so the values too
    // large for a double stand in this file as inf and -inf.
    TempFile realsFile(text(YPropertyListXML::XMLDataWithObject(ours)));
    // Dates before 1970 with a fraction round down to the second before, as plistlib writes them.
    const double instants[] = {-0.5, -1.25, -86400.000001, 0.5, -2208988800.75};
    YSmartPtr<YMutableArray> dates = YMutableArray::array();
    for (double instant : instants)
        dates->addObject(YDate::dateWithTimeIntervalSince1970(instant));
    TempFile ourDates(text(YPropertyListXML::XMLDataWithObject(dates)));
    // Each check prints True or, through the "or", the values in question. Reals are compared as
    // packed bytes, which tells -0.0 from 0.0 and so shows whether -1e-400 kept its sign. Our
    // dates are first put on lines of their own, because the writer leaves no breaks and the
    // script picks dates line by line.
    TempFile program(
        "import datetime, plistlib, struct, sys\n"
        "reals = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "expected = [float(t) for t in sys.argv[3].split()]\n"
        "print([struct.pack('>d', x) for x in reals] == [struct.pack('>d', x) for x in expected] or reals)\n"
        "epoch = datetime.datetime(1970, 1, 1)\n"
        "theirs = [epoch + datetime.timedelta(seconds=float(t)) for t in sys.argv[4].split()]\n"
        "text = plistlib.dumps([d.replace(microsecond=0) for d in theirs], fmt=plistlib.FMT_XML)\n"
        "def dates(b): return [l.strip() for l in b.decode().splitlines() if '<date>' in l]\n"
        "print(dates(open(sys.argv[2], 'rb').read().replace(b'><', b'>\\n<')) == dates(text) or dates(text))\n");
    // Each list travels as one quoted argument that the script splits at the spaces.
    // std::to_string gives six decimals, just enough for -86400.000001.
    std::string realList, instantList;
    for (const char* real : reals)
        realList += std::string(real) + " ";
    for (double instant : instants)
        instantList += std::to_string(instant) + " ";
    CommandResult result = run("python3 " + program.path() + " " + realsFile.path() + " " + ourDates.path() + " '" +
                               realList + "' '" + instantList + "'");
    EXPECT_EQ(result.output, "True\nTrue\n") << text(YPropertyListXML::XMLDataWithObject(dates));
    EXPECT_EQ(YCastPtr<YNumber>(ours->objectAtIndex(1))->doubleValue(), -std::numeric_limits<double>::infinity());
    // The first instant, half a second before 1970 begins, belongs to the last second of 1969;
    // cutting off the fraction towards zero would give 1970-01-01T00:00:00Z.
    EXPECT_NE(written(dates).find("<date>1969-12-31T23:59:59Z</date>"), std::string::npos);
}

TEST(YPropertyListXML, FilesBothWays)
{
    TempFile file;
    YSmartPtr<YDictionary> d = YDictionary::dictionaryWithObjectForKey(str("vnc://h"), str("URL"));
    ASSERT_EQ(YPropertyListXML::writeXMLToFile(d, str(file.path().c_str())), kYResultOK);
    YSmartPtr<YObject> back = YPropertyListXML::objectWithXMLContentsOfFile(str(file.path().c_str()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(d));
    EXPECT_FALSE(YPropertyListXML::objectWithXMLContentsOfFile(str("/nonexistent/x.plist")));
    // The object is refused before the file is opened for writing, so the result is the same
    // failure as for a path that cannot be created.
    EXPECT_EQ(YPropertyListXML::writeXMLToFile(YNull::null(), str(file.path().c_str())), kYResultFail);
    halvane::test::LogCapture log;
    EXPECT_EQ(YPropertyListXML::writeXMLToFile(d, str("/nonexistent/dir/x.plist")), kYResultFail);
}

// The tree both programs build: its Python literal and ours.
const char kPythonTree[] =
    "{\"URL\": \"vnc://h:5900\", \"name\": \"caf\\u00e9 \\U0001F600 <&>\", \"n\": -5, \"big\": 2**40, "
    "\"huge\": 2**64 - 1, \"low\": -2**63, \"r\": 0.1, \"t\": True, \"f\": False, "
    "\"when\": datetime.datetime(2020, 1, 2, 3, 4, 5), \"blob\": bytes(range(256)), "
    "\"list\": [1, \"two\", [], {}], \"nested\": {\"k\": {\"deeper\": [b\"\"]}}}";

// Has to match kPythonTree entry by entry, because the two tests below compare against one or the
// other; a change to one needs the same change in the other.
YSmartPtr<YDictionary> ourTree()
{
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    d->setObjectForKey(str("vnc://h:5900"), str("URL"));
    // The bytes are the UTF-8 forms of U+00E9 and U+1F600, which the Python literal writes as
    // escapes. The second lies above U+FFFF and takes two UTF-16 units, and <&> needs escaping.
    d->setObjectForKey(str("caf\xC3\xA9 \xF0\x9F\x98\x80 <&>"), str("name"));
    d->setObjectForKey(YNumber::numberWithInt(-5), str("n"));
    d->setObjectForKey(YNumber::numberWithLongLong(1LL << 40), str("big"));
    d->setObjectForKey(YNumber::numberWithUnsignedLongLong(18446744073709551615ULL), str("huge"));
    d->setObjectForKey(YNumber::numberWithLongLong(INT64_MIN), str("low"));
    d->setObjectForKey(YNumber::numberWithDouble(0.1), str("r"));
    d->setObjectForKey(YNumber::numberWithBool(true), str("t"));
    d->setObjectForKey(YNumber::numberWithBool(false), str("f"));
    d->setObjectForKey(utcDate(2020, 1, 2, 3, 4, 5), str("when"));
    // Holds every byte value once, so the Base64 text covers zero bytes and high bytes alike.
    YSmartPtr<YMutableData> blob = YMutableData::data();
    for (int i = 0; i < 256; ++i) blob->appendByte(uint8_t(i));
    d->setObjectForKey(blob, str("blob"));
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    list->addObject(YNumber::numberWithInt(1));
    list->addObject(str("two"));
    list->addObject(YMutableArray::array());
    list->addObject(YMutableDictionary::dictionary());
    d->setObjectForKey(list, str("list"));
    // The innermost data is empty, the counterpart of b"" in the literal: an element with no text
    // has to stay a value inside its array.
    YSmartPtr<YMutableDictionary> deeper = YMutableDictionary::dictionaryWithObjectForKey(
        YMutableArray::arrayWithObject(YData::dataWithBytes("", 0)), str("deeper"));
    d->setObjectForKey(YMutableDictionary::dictionaryWithObjectForKey(deeper, str("k")), str("nested"));
    return d;
}

TEST(YPropertyListXML, PythonLoadsWhatWeWrite)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YData> data = YPropertyListXML::XMLDataWithObject(ourTree());
    ASSERT_TRUE(data);
    TempFile file(text(data));
    // The script prints True or both trees, so a mismatch shows up in the output that the test
    // compares.
    TempFile program(std::string("import datetime, plistlib, sys\n"
                                 "tree = plistlib.load(open(sys.argv[1], 'rb'), fmt=plistlib.FMT_XML)\n"
                                 "expected = ") +
                     kPythonTree +
                     "\n"
                     "print(tree == expected or (tree, expected))\n");
    CommandResult result = run("python3 " + program.path() + " " + file.path());
    EXPECT_EQ(result.output, "True\n") << text(data);

    // Asked for after the Python part, which therefore does not depend on xmllint. Without a
    // validation option the tool checks that the document is well formed, and --noout keeps it
    // from printing the document.
    HALVANE_REQUIRE_TOOL("xmllint");
    CommandResult lint = run("xmllint --noout " + file.path());
    EXPECT_EQ(lint.status, 0) << lint.output;
}

TEST(YPropertyListXML, WeLoadWhatPythonWrites)
{
    HALVANE_REQUIRE_TOOL("python3");
    TempFile file;
    // plistlib indents its elements and breaks long data over lines, so this document has the
    // white space that our own writer leaves out.
    TempFile program(std::string("import datetime, plistlib, sys\n"
                                 "open(sys.argv[1], 'wb').write(plistlib.dumps(") +
                     kPythonTree + ", fmt=plistlib.FMT_XML))\n");
    CommandResult result = run("python3 " + program.path() + " " + file.path());
    ASSERT_EQ(result.status, 0) << result.output;
    YSmartPtr<YObject> tree = YPropertyListXML::objectWithXMLContentsOfFile(str(file.path().c_str()));
    ASSERT_TRUE(tree);
    // The whole tree is compared in one step, and its description is printed if the two differ.
    EXPECT_TRUE(tree->isEqual(ourTree())) << utf8(tree->description());
}

} // namespace
