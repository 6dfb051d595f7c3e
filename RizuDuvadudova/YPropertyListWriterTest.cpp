/*
 * Tests the binary property list writer in three ways: against exact bytes, by reading its output
 * back, and by exchanging files with Python's plistlib. Trees are built with small factory helpers
 * and encoded to a std::string, which trailerOf and objectBytes take apart on their own, without
 * the library's reader. decode brings that reader in where the round trip matters. The plistlib
 * tests write a script from a string constant into the test home folder, run it and judge its
 * standard output, so they need python3.
 */
#include "Tests/Support/SourcePath.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A null data becomes an empty string, so a failed encoding shows up in the tests as an empty
// file.
std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

std::string encode(const YObject* object, bool uniqueValues = true)
{
    return bytesOf(YPropertyListWriter::binaryDataWithObject(object, uniqueValues));
}

YSmartPtr<YObject> decode(const std::string& bytes)
{
    return YPropertyList::objectWithBinaryBytes(bytes.data(), bytes.size());
}

YSmartPtr<YArray> arrayOf(std::initializer_list<YObject*> objects)
{
    return YArray::arrayWithObjects(objects);
}

YSmartPtr<YDictionary> dict(YObject* value, const char* key)
{
    return YDictionary::dictionaryWithObjectForKey(value, str(key));
}

// Takes seconds since 1970, while the format counts from the start of 2001, 978307200 seconds
// later. 1577934245 is therefore written as the double 599627045, bits 41C1DECA92800000.
YSmartPtr<YDate> date(double secondsSince1970)
{
    return YDate::dateWithTimeIntervalSince1970(secondsSince1970);
}

YSmartPtr<YData> dataOf(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// Gives count different integers from first upward. None can be merged with another, so the
// encoded array lists count + 1 objects.
YSmartPtr<YMutableArray> numbers(uint64_t count, int64_t first = 0)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (uint64_t i = 0; i < count; ++i)
        array->addObject(YNumber::numberWithLong(first + static_cast<int64_t>(i)));
    return array;
}

struct Trailer {
    uint8_t offsetWidth, referenceWidth;
    uint64_t count, top, table;
};

uint64_t bigEndian(const std::string& bytes, size_t at, size_t width)
{
    // The cast to uint8_t matters where char is signed: byte FF would otherwise be widened to a
    // negative number and set all higher bits. Bytes 01 2C give 1 << 8 | 0x2C = 300.
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Reads the last 32 bytes: one-byte widths at 6 and 7, then eight-byte numbers at 8, 16 and 24.
// The file must have at least 32 bytes, or the subtraction wraps around.
Trailer trailerOf(const std::string& file)
{
    const size_t t = file.size() - 32;
    return {static_cast<uint8_t>(file[t + 6]), static_cast<uint8_t>(file[t + 7]), bigEndian(file, t + 8, 8),
            bigEndian(file, t + 16, 8), bigEndian(file, t + 24, 8)};
}

// The bytes of object `index` (up to the next object or the table).
std::string objectBytes(const std::string& file, uint64_t index)
{
    // Relies on the writer laying objects out in index order, so that the next offset ends this
    // object; the last one ends where the table begins.
    const Trailer t = trailerOf(file);
    const uint64_t start = bigEndian(file, t.table + index * t.offsetWidth, t.offsetWidth);
    const uint64_t end =
        index + 1 < t.count ? bigEndian(file, t.table + (index + 1) * t.offsetWidth, t.offsetWidth) : t.table;
    return file.substr(start, end - start);
}

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string goldenPath(const char* name)
{
    return (halvane::test::sourceFolder(__FILE__) / "TestData" / "PropertyList" / name).string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a script can read it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Collects standard output only. Error messages and the exit status are not returned, so a command
// that fails early looks like one that printed little or nothing.
std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// An output stream that forgets what it gets, or fails once it has taken `limit` bytes.
class SinkStream : public YOutputStream {
public:
    explicit SinkStream(uint64_t limit = UINT64_MAX) : limit_(limit) {}
    // A write that does not fit is refused whole and leaves taken_ as it was. taken_ never exceeds
    // limit_, so the subtraction cannot wrap, while adding length to taken_ could.
    YResult write(const void*, uint64_t length) override
    {
        if (length > limit_ - taken_) return kYResultBrokenPipe;
        taken_ += length;
        return kYResultOK;
    }
    uint64_t taken_ = 0;

private:
    uint64_t limit_;
};

} // namespace

TEST(YPropertyListWriter, ShortestFormsAndTheirReadBack)
{
    // hex holds the whole object: marker, count where there is one, and payload. 15 characters
    // need 5F 10 0F, since the low four bits of a marker count only to 14, and the emoji counts as
    // 2 because the format counts UTF-16 units.
    struct Case {
        const char* name;
        YSmartPtr<YObject> object;
        const char* hex;
    } cases[] = {
        {"int32 -1", YNumber::numberWithInt(-1), "13FFFFFFFFFFFFFFFF"},
        {"uint64 max", YNumber::numberWithUnsignedLongLong(UINT64_MAX), "140000000000000000FFFFFFFFFFFFFFFF"},
        {"uint32 max", YNumber::numberWithUnsignedInt(0xFFFFFFFFu), "12FFFFFFFF"},
        {"0", YNumber::numberWithInt(0), "1000"},
        {"255", YNumber::numberWithInt(255), "10FF"},
        {"256", YNumber::numberWithInt(256), "110100"},
        {"65535", YNumber::numberWithInt(65535), "11FFFF"},
        {"65536", YNumber::numberWithInt(65536), "1200010000"},
        {"2^32", YNumber::numberWithLong(1ll << 32), "130000000100000000"},
        {"int64 min", YNumber::numberWithLong(INT64_MIN), "138000000000000000"},
        {"true", YNumber::numberWithBool(true), "09"},
        {"false", YNumber::numberWithBool(false), "08"},
        {"float", YNumber::numberWithFloat(1.5f), "223FC00000"},
        {"double", YNumber::numberWithDouble(1.5), "233FF8000000000000"},
        {"date", date(1577934245), "3341C1DECA92800000"},
        {"ascii", str("abc"), "53616263"},
        {"empty string", YString::string(), "50"},
        {"one non-ASCII character", str("a\xC3\xA9"), "62006100E9"},
        {"surrogate pair", str("\xF0\x9F\x98\x80"), "62D83DDE00"},
        {"15 characters", str("abcdefghijklmno"), "5F100F6162636465666768696A6B6C6D6E6F"},
        {"data", dataOf(std::string("\x00\xFF", 2)), "4200FF"},
        {"empty data", dataOf(""), "40"},
        {"empty array", YArray::array(), "A0"},
        {"empty set", YMutableSet::set(), "C0"},
        {"empty dictionary", YDictionary::dictionary(), "D0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = encode(c.object);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.substr(0, 8), "bplist00");
        // Each case is the only object in its file, so it runs from offset 8 to the table.
        EXPECT_EQ(hex(objectBytes(file, 0)), c.hex);
        YSmartPtr<YObject> back = decode(file);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(c.object));
        if (YNumber* number = YCastPtr<YNumber>(c.object)) {
            YNumber* read = YCastPtr<YNumber>(back);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->unsignedLongLongValue(), number->unsignedLongLongValue());
            EXPECT_EQ(read->isFloatingPoint(), number->isFloatingPoint());
            // -1 and 2^64-1 share their 64 bits and even compare equal, so for unsigned numbers
            // the kind has to be checked too. Other integer kinds are left out, because the
            // encoding has one family of integer markers and does not record them.
            if (number->kind() == kYNumberKindUInt64 || number->kind() == kYNumberKindBool) {
                EXPECT_EQ(read->kind(), number->kind());
            }
        }
    }
    // 300 bytes of data: the count follows as a two-byte integer.
    EXPECT_EQ(hex(objectBytes(encode(dataOf(std::string(300, 'x'))), 0)).substr(0, 8), "4F11012C");
}

TEST(YPropertyListWriter, CountsFromFifteenFollowTheMarker)
{
    const std::string fourteen = objectBytes(encode(numbers(14)), 0);
    EXPECT_EQ(static_cast<uint8_t>(fourteen[0]), 0xAE);
    EXPECT_EQ(fourteen.size(), 15u);
    const std::string fifteen = objectBytes(encode(numbers(15)), 0);
    // Now the count is an integer object of its own, 10 0F, so three bytes come before the 15
    // references.
    EXPECT_EQ(hex(fifteen.substr(0, 3)), "AF100F");
    EXPECT_EQ(fifteen.size(), 18u);
    YSmartPtr<YMutableDictionary> map = YMutableDictionary::dictionary();
    for (int i = 0; i < 20; ++i)
        map->setObjectForKey(YNumber::numberWithInt(i), YString::stringWithFormat("k%d", i));
    const std::string file = encode(map);
    // 0x14 is the 20 pairs, counted once though 40 references follow. Only these three bytes are
    // compared, since the order of the pairs depends on the dictionary's table.
    EXPECT_EQ(hex(objectBytes(file, 0).substr(0, 3)), "DF1014");
    YSmartPtr<YObject> back = decode(file);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(map));
}

TEST(YPropertyListWriter, ReferenceWidthFollowsTheObjectCount)
{
    // An array of n-1 distinct numbers lists n objects.
    struct Case {
        uint64_t objects;
        uint8_t width;
    } cases[] = {{255, 1}, {256, 2}, {65536, 2}, {65537, 4}};
    // The rows sit on both sides of each step. With 65536 objects the highest index is 65535 and
    // fits in two bytes; one more object needs four.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        YSmartPtr<YMutableArray> array = numbers(c.objects - 1, 1000);
        const std::string file = encode(array);
        const Trailer t = trailerOf(file);
        EXPECT_EQ(t.count, c.objects);
        EXPECT_EQ(t.referenceWidth, c.width);
        EXPECT_EQ(t.top, 0u);
        EXPECT_EQ(bigEndian(file, t.table, t.offsetWidth), 8u); // the root comes first
        YSmartPtr<YObject> back = decode(file);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(array));
    }
}

TEST(YPropertyListWriter, OffsetWidthFollowsTheTablePosition)
{
    // Header 8, marker 0x4F, 0x11 and a two-byte count: 12 bytes before the payload.
    struct Case {
        uint64_t table;
        uint8_t width;
    } cases[] = {{255, 1}, {256, 2}, {65536, 2}, {65537, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The 12 bytes hold only for a payload of 256 or more. A table at 255 gives payload 243,
        // whose count fits in one byte, so the file has 11 bytes before it and the table lands at
        // 254.
        const uint64_t payload = c.table - 12;
        const std::string file = encode(dataOf(std::string(payload, 'd')));
        const Trailer t = trailerOf(file);
        ASSERT_EQ(t.table, payload >= 256 ? c.table : c.table - 1); // below 256 the count is one byte
        if (payload < 256) continue;
        EXPECT_EQ(t.offsetWidth, c.width);
        // One object means one table entry, so the file is the table position, one offset and the
        // 32-byte trailer.
        EXPECT_EQ(file.size(), c.table + c.width + 32);
        EXPECT_TRUE(decode(file));
    }
}

TEST(YPropertyListWriter, EqualValuesOnceAndContainersPerOccurrence)
{
    // Two equal strings: one object, both references name it.
    std::string file = encode(arrayOf({str("abc"), str("abc")}));
    EXPECT_EQ(trailerOf(file).count, 2u);
    EXPECT_EQ(hex(objectBytes(file, 0)), "A20101");
    // Without merging both are written, each reference naming its own.
    file = encode(arrayOf({str("abc"), str("abc")}), false);
    EXPECT_EQ(trailerOf(file).count, 3u);
    EXPECT_EQ(hex(objectBytes(file, 0)), "A20102");
    // Two equal arrays: both written, each reference names its own; their 1 is shared.
    YSmartPtr<YNumber> one = YNumber::numberWithInt(1);
    file = encode(arrayOf({arrayOf({one}), arrayOf({one})}));
    EXPECT_EQ(trailerOf(file).count, 4u);
    // Numbering goes depth first: outer array 0, first inner array 1, the number 2, second inner
    // array 3. The number is not listed again, so both inner arrays refer to 02.
    EXPECT_EQ(hex(objectBytes(file, 0)), "A20103");
    EXPECT_EQ(hex(objectBytes(file, 1)), "A102");
    EXPECT_EQ(hex(objectBytes(file, 3)), "A102");
    // Dates and data merge as well.
    file = encode(arrayOf({date(5), dataOf("x"), date(5), dataOf("x")}));
    EXPECT_EQ(trailerOf(file).count, 3u);

    // Numbers merge only when their encodings are the same.
    EXPECT_EQ(trailerOf(encode(arrayOf({YNumber::numberWithBool(true), one}))).count, 3u);
    // The integer is written as 10 01 and the double as 23 3FF0000000000000, so equal value is not
    // enough to merge.
    EXPECT_EQ(trailerOf(encode(arrayOf({one, YNumber::numberWithDouble(1.0)}))).count, 3u);
    // The two have different kinds, which the assertions below make certain, yet the same marker
    // and bits, so they must share an entry in either order.
    YSmartPtr<YNumber> signed64 = YNumber::numberWithLong(0xFFFFFFFFll);
    YSmartPtr<YNumber> unsigned64 = YNumber::numberWithUnsignedLongLong(0xFFFFFFFFull);
    ASSERT_EQ(signed64->kind(), kYNumberKindInt64);
    ASSERT_EQ(unsigned64->kind(), kYNumberKindUInt64);
    file = encode(arrayOf({signed64, unsigned64}));
    EXPECT_EQ(trailerOf(file).count, 2u);
    EXPECT_EQ(hex(objectBytes(file, 1)), "12FFFFFFFF"); // the one listed first
    // An unsigned number within the signed range takes the shortest integer form too.
    file = encode(arrayOf({unsigned64, signed64}));
    EXPECT_EQ(trailerOf(file).count, 2u);
    EXPECT_EQ(hex(objectBytes(file, 1)), "12FFFFFFFF");
}

TEST(YPropertyListWriter, MergingNeverChangesAValue)
{
    // isEqual holds for -1 and the largest unsigned number, and for 0.0 and -0.0.
    YSmartPtr<YArray> tree =
        arrayOf({YNumber::numberWithInt(-1), YNumber::numberWithUnsignedLongLong(UINT64_MAX),
                 YNumber::numberWithDouble(0.0), YNumber::numberWithDouble(-0.0),
                 YNumber::numberWithUnsignedLongLong(UINT64_MAX)});
    std::string file = encode(tree);
    // The array, -1, 2^64-1, 0.0 and -0.0 make five objects; only the second 2^64-1 is merged.
    EXPECT_EQ(trailerOf(file).count, 5u);
    YSmartPtr<YArray> back = YCast<YArray>(decode(file));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->count(), 5u);
    EXPECT_EQ(YCastPtr<YNumber>(back->objectAtIndex(0))->longValue(), -1);
    EXPECT_EQ(YCastPtr<YNumber>(back->objectAtIndex(1))->kind(), kYNumberKindUInt64);
    EXPECT_EQ(YCastPtr<YNumber>(back->objectAtIndex(4))->kind(), kYNumberKindUInt64);
    // 0.0 == -0.0 is true, so only the sign bit can show which one came back.
    EXPECT_FALSE(std::signbit(YCastPtr<YNumber>(back->objectAtIndex(2))->doubleValue()));
    EXPECT_TRUE(std::signbit(YCastPtr<YNumber>(back->objectAtIndex(3))->doubleValue()));

    // Values that equal nothing, not even themselves, are still written.
    YSmartPtr<YNumber> nan = YNumber::numberWithDouble(NAN);
    YSmartPtr<YDate> never = date(NAN);
    // A NaN is unequal to itself, so a lookup by value would miss it. Merging compares bits and
    // references go by address, so each container here can still name its element.
    file = encode(arrayOf({nan, nan, never, dict(nan, "k"), YMutableSet::setWithObject(never)}));
    ASSERT_FALSE(file.empty());
    back = YCast<YArray>(decode(file));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->count(), 5u);
    EXPECT_TRUE(std::isnan(YCastPtr<YNumber>(back->objectAtIndex(1))->doubleValue()));
    EXPECT_TRUE(std::isnan(YCastPtr<YDate>(back->objectAtIndex(2))->timeIntervalSince1970()));
}

TEST(YPropertyListWriter, MatchesPlistlibByteForByte)
{
    std::string bytes;
    // All 256 byte values; with the three letters added below the data is 259 bytes long, which
    // needs a two-byte count.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    struct Golden {
        const char* file;
        YSmartPtr<YObject> tree;
    } goldens[] = {
        {"scalars.bplist", dict(arrayOf({str("abc"),
                                         YString::string(),
                                         str("\xC3\xA9\xE2\x82\xAC"),
                                         YNumber::numberWithInt(-1),
                                         YNumber::numberWithInt(0),
                                         YNumber::numberWithInt(255),
                                         YNumber::numberWithInt(256),
                                         YNumber::numberWithInt(65535),
                                         YNumber::numberWithInt(65536),
                                         YNumber::numberWithUnsignedInt(0xFFFFFFFFu),
                                         YNumber::numberWithLong(1ll << 32),
                                         YNumber::numberWithLong(-(1ll << 32)),
                                         YNumber::numberWithUnsignedLongLong(UINT64_MAX),
                                         YNumber::numberWithDouble(1.5),
                                         YNumber::numberWithDouble(-0.25),
                                         YNumber::numberWithBool(true),
                                         YNumber::numberWithBool(false),
                                         date(1577934245),
                                         dataOf(std::string("\x00\x01\xFF", 3)),
                                         dataOf(""),
                                         str("abc")}),
                                "values")},
        {"counts.bplist", dict(arrayOf({numbers(14), numbers(15), str("aaaaaaaaaaaaaaaaaaaa"),
                                        YString::stringWithFormat("%s", std::string(16, 'x').c_str())
                                            ->stringByReplacingOccurrencesOfString(str("x"), str("\xC3\xA9")),
                                        dataOf(bytes + "xyz")}),
                               "lists")},
        {"nested.bplist",
         dict(dict(arrayOf({dict(str("value"), "leaf"), YArray::array()}), "inner"), "outer")},
    };
    // Every dictionary in these trees has one pair, so the bytes do not depend on table order and
    // can be compared whole. Comparing as hex keeps a mismatch readable.
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.file);
        const std::string expected = readFile(goldenPath(g.file));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(hex(encode(g.tree)), hex(expected));
        YSmartPtr<YObject> back = decode(expected);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(g.tree));
    }
}

namespace {

// The same tree in C++ and, below, in Python.
YSmartPtr<YObject> interchangeTree()
{
    // Keys and values must agree with tree in kPythonCheck, entry for entry; a change on one side
    // makes the script print different.
    YSmartPtr<YMutableDictionary> map = YMutableDictionary::dictionary();
    map->setObjectForKey(str("Server \xC3\xA9"), str("name"));
    map->setObjectForKey(YNumber::numberWithInt(5900), str("port"));
    map->setObjectForKey(YNumber::numberWithInt(-7), str("neg"));
    map->setObjectForKey(YNumber::numberWithLong(1ll << 40), str("big"));
    map->setObjectForKey(YNumber::numberWithUnsignedLongLong(UINT64_MAX), str("huge"));
    map->setObjectForKey(YNumber::numberWithUnsignedInt(0xFFFFFFFFu), str("u32"));
    // 0.5 is exact in single precision, so it equals Python's double 0.5; a value such as 0.1
    // would not.
    map->setObjectForKey(YNumber::numberWithFloat(0.5f), str("ratio"));
    map->setObjectForKey(YNumber::numberWithDouble(3.141592653589793), str("pi"));
    map->setObjectForKey(YNumber::numberWithBool(true), str("on"));
    map->setObjectForKey(YNumber::numberWithBool(false), str("off"));
    map->setObjectForKey(date(1625054400), str("when"));
    std::string blob;
    for (int i = 0; i < 40; ++i)
        blob += static_cast<char>(i);
    map->setObjectForKey(dataOf(blob), str("blob"));
    map->setObjectForKey(
        arrayOf({YNumber::numberWithInt(1), str("x"), YArray::array(), YDictionary::dictionary(),
                 arrayOf({YNumber::numberWithBool(true), str("x")})}),
        str("list"));
    map->setObjectForKey(YString::stringWithFormat("%s", std::string(300, 'y').c_str()), str("long"));
    map->setObjectForKey(str("\xF0\x9F\x98\x80"), str("emoji"));
    map->setObjectForKey(YString::string(), str("empty"));
    // 70000 distinct numbers push the object count past 65536, so references take four bytes in
    // this file.
    map->setObjectForKey(numbers(70000), str("many"));
    return map;
}

// canon tags each value with its type because Python finds True, 1 and 1.0 equal; bool is tested
// before int since it is a subclass of int. The script compares our file, writes the same tree
// itself and writes a third file with UIDs, in the order of its arguments.
const char* kPythonCheck = R"(import datetime, plistlib, sys
def canon(v):
    if isinstance(v, bool): return ('b', v)
    if isinstance(v, int): return ('i', v)
    if isinstance(v, float): return ('f', v)
    if isinstance(v, str): return ('s', v)
    if isinstance(v, bytes): return ('d', v)
    if isinstance(v, datetime.datetime): return ('t', v)
    if isinstance(v, list): return ('a', [canon(x) for x in v])
    if isinstance(v, dict): return ('m', sorted((canon(k), canon(x)) for k, x in v.items()))
    raise TypeError(type(v))
tree = {'name': 'Server \u00e9', 'port': 5900, 'neg': -7, 'big': 2**40, 'huge': 2**64 - 1,
        'u32': 4294967295, 'ratio': 0.5, 'pi': 3.141592653589793, 'on': True, 'off': False,
        'when': datetime.datetime(2021, 6, 30, 12, 0, 0), 'blob': bytes(range(40)),
        'list': [1, 'x', [], {}, [True, 'x']], 'long': 'y' * 300, 'emoji': '\U0001F600', 'empty': '',
        'many': list(range(70000))}
with open(sys.argv[1], 'rb') as f:
    ours = plistlib.load(f)
print('equal' if canon(ours) == canon(tree) else 'different')
with open(sys.argv[2], 'wb') as f:
    plistlib.dump(tree, f, fmt=plistlib.FMT_BINARY)
with open(sys.argv[3], 'wb') as f:
    plistlib.dump(['a', plistlib.UID(7), {'k': plistlib.UID(1), 'j': 'v'}], f, fmt=plistlib.FMT_BINARY)
)";

} // namespace

TEST(YPropertyListWriter, InterchangesWithPlistlib)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string home = halvane::test::testHome();
    const std::string script = home + "/check.py", ours = home + "/ours.bplist",
                      theirs = home + "/theirs.bplist", uids = home + "/uids.bplist";
    writeFile(script, kPythonCheck);
    YSmartPtr<YObject> tree = interchangeTree();
    ASSERT_EQ(YPropertyListWriter::writeToFile(tree, str(ours.c_str())), kYResultOK);
    // The text must match in full: a script that stops with an exception before its print leaves
    // the output empty and fails here. This run also creates the two files read below.
    EXPECT_EQ(runCommand("python3 " + script + " " + ours + " " + theirs + " " + uids), "equal\n");

    // The other direction: a file written by plistlib, with its own order of pairs, must read back
    // as the same tree.
    YSmartPtr<YObject> back = YPropertyList::objectWithContentsOfFile(str(theirs.c_str()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(tree));
    // UIDs are no objects: left out of arrays, their pairs dropped.
    YSmartPtr<YObject> withUIDs = YPropertyList::objectWithContentsOfFile(str(uids.c_str()));
    ASSERT_TRUE(withUIDs);
    EXPECT_TRUE(withUIDs->isEqual(arrayOf({str("a"), dict(str("v"), "j")})));
}

TEST(YPropertyListWriter, RefusesWhatItCannotWrite)
{
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(nullptr));
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(YNull::null()));
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(arrayOf({str("a"), YNull::null()})));
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(dict(YNull::null(), "k")));
    EXPECT_EQ(YPropertyListWriter::writeToStream(str("a"), nullptr, true), kYResultFail);

    YSmartPtr<YMutableArray> loop = YMutableArray::array();
    // collectObjects goes into the same array again and again, one level deeper each time, until
    // the depth limit stops it.
    loop->addObject(loop);
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(loop));
    // Emptying the array removes its reference to itself, which would otherwise keep it alive.
    loop->removeAllObjects();

    // The deepest tree that may be written reads back; one level more fails.
    YSmartPtr<YMutableArray> outer = YMutableArray::array();
    YMutableArray* inner = outer;
    // Starting at 1 counts outer as the first level, so the finished chain has exactly
    // kYPropertyListMaxDepth arrays, at depths 0 to kYPropertyListMaxDepth - 1.
    for (int i = 1; i < kYPropertyListMaxDepth; ++i) {
        YSmartPtr<YMutableArray> next = YMutableArray::array();
        inner->addObject(next);
        // inner is a plain pointer; next goes out of scope here, and the parent array is what
        // keeps the new array alive.
        inner = next;
    }
    YSmartPtr<YObject> back = decode(encode(outer));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(outer));
    // This array would be at depth kYPropertyListMaxDepth, the first that is refused.
    inner->addObject(YMutableArray::array());
    EXPECT_FALSE(YPropertyListWriter::binaryDataWithObject(outer));
}

TEST(YPropertyListWriter, StreamErrorsAndPartialOutput)
{
    // 3000 references of two bytes each are more than the writer's 4096-byte buffer, so the stream
    // gets several writes and can fail at different points.
    YSmartPtr<YObject> tree = dict(numbers(3000), "list");
    const std::string full = encode(tree);
    // A stream that fails part way: its error comes back unchanged.
    for (uint64_t limit : {0ull, 100ull, static_cast<unsigned long long>(full.size() - 1)}) {
        auto sink = YMake<SinkStream>(limit);
        // 0 and 100 stop the first write; full.size() - 1 lets everything through but the last
        // flush, so an error there must be reported too.
        EXPECT_EQ(YPropertyListWriter::writeToStream(tree, sink, true), kYResultBrokenPipe) << limit;
    }
    auto sink = YMake<SinkStream>();
    EXPECT_EQ(YPropertyListWriter::writeToStream(tree, sink, true), kYResultOK);
    EXPECT_EQ(sink->taken_, full.size());

    // Appending keeps what the data held, and a failed append leaves it as it was.
    YSmartPtr<YMutableData> target = YMutableData::dataWithBytes("head", 4);
    EXPECT_EQ(YPropertyListWriter::appendToData(tree, target), kYResultOK);
    EXPECT_EQ(bytesOf(target), "head" + full);
    // This tree fails while it is being collected, after the header went into the buffer, and
    // target must still end where the earlier append left it.
    EXPECT_EQ(YPropertyListWriter::appendToData(arrayOf({YNull::null()}), target), kYResultFail);
    EXPECT_EQ(bytesOf(target), "head" + full);

    // A tree that cannot be written leaves an existing file untouched.
    const std::string path = halvane::test::testHome() + "/kept.plist";
    writeFile(path, "old contents");
    EXPECT_EQ(YPropertyListWriter::writeToFile(arrayOf({YNull::null()}), str(path.c_str())), kYResultFail);
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(YPropertyListWriter::writeToFile(tree, str(path.c_str())), kYResultOK);
    EXPECT_EQ(readFile(path), full);
    EXPECT_EQ(YPropertyListWriter::writeToFile(tree, str("/nonexistent/folder/x.plist")), kYResultFail);
}

TEST(YPropertyListWriter, OutputStopsShortOfTwoGibibytes)
{
    // Two data objects of 1.2 GiB over untouched zero pages; only their first bytes are read.
    const uint64_t size = 1288490189ull;
    // size is 1.2 GiB: one such object stays under the limit of 2147483647 bytes and two together,
    // 2576980377, exceed it. The pages are reserved without being filled, so memory use stays
    // small.
    void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    {
        YSmartPtr<YData> first = YData::dataWithBytesNoCopy(pages, size, false);
        // One byte shorter, so the two are not equal and are not merged into one object, which
        // would fit.
        YSmartPtr<YData> second = YData::dataWithBytesNoCopy(pages, size - 1, false);
        auto sink = YMake<SinkStream>();
        EXPECT_EQ(YPropertyListWriter::writeToStream(arrayOf({first}), sink, true), kYResultOK);
        // writeBytes checks the length before it hands on a block, so the second payload never
        // reaches the sink.
        EXPECT_EQ(YPropertyListWriter::writeToStream(arrayOf({first, second}), sink, true), kYResultFail);
    }
    // The data objects use the mapping directly, so the block above must end and release them
    // first.
    munmap(pages, size);
}

namespace {

// Trees whose values compare equal without being the same (signed zeros, -2^63 and 2^63), dates
// at microsecond steps and unsigned numbers of every width. plistlib itself merges 0.0 with -0.0
// when it writes, so -0.0 is written as a stand-in value and patched into the bytes.
const char* kPythonValueCases = R"(import datetime, os, plistlib, random, struct, sys
STAND_IN = 1234.5
def zero_to_stand_in(v):
    if isinstance(v, float) and v == 0.0 and struct.pack('>d', v)[0] == 0x80: return STAND_IN
    if isinstance(v, list): return [zero_to_stand_in(x) for x in v]
    if isinstance(v, dict): return {k: zero_to_stand_in(x) for k, x in v.items()}
    return v
def dump(tree):
    data = plistlib.dumps(zero_to_stand_in(tree), fmt=plistlib.FMT_BINARY, sort_keys=False)
    return data.replace(struct.pack('>d', STAND_IN), struct.pack('>d', -0.0))
def exact(v):
    if isinstance(v, bool): return ('b', v)
    if isinstance(v, int): return ('i', v)
    if isinstance(v, float): return ('f', struct.pack('>d', v))
    if isinstance(v, datetime.datetime): return ('t', v)
    if isinstance(v, list): return ('a', [exact(x) for x in v])
    if isinstance(v, dict): return ('m', sorted((k, exact(x)) for k, x in v.items()))
    raise TypeError(type(v))
random.seed(135)
start = datetime.datetime(1900, 1, 1)
dates = [datetime.datetime(2001, 1, 1, 0, 0, 0, 1), datetime.datetime(1969, 12, 31, 23, 59, 59, 500000)]
dates += [start + datetime.timedelta(microseconds=random.randrange(200 * 365 * 86400 * 10**6))
          for _ in range(2000)]
cases = {
    'zeros': [[0.0], [-0.0]],
    'extremes': [[-2**63], [2**63]],
    'mixed': {'a': [0.0, -2**63, [0.0]], 'b': [-0.0, 2**63, [-0.0]], 'c': [[1], [1.0], [True]]},
    'unsigned': [2**32 - 1, 2**32, 2**62, 2**63 - 1, 2**63, 2**64 - 1],
    'dates': dates,
}
folder = sys.argv[2]
if sys.argv[1] == 'make':
    for name, tree in cases.items():
        with open(os.path.join(folder, name + '.in'), 'wb') as f:
            f.write(dump(tree))
else:
    for name in sorted(os.listdir(folder)):
        if name.endswith('.in'): continue
        with open(os.path.join(folder, name), 'rb') as f:
            ours = plistlib.load(f)
        same = exact(ours) == exact(cases[name.split('.')[0]])
        print(name, 'same' if same else 'different: %r' % (ours,))
)";

// getline drops the line ends, so a final newline adds no empty entry and the size is the number
// of verdicts.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace

TEST(YPropertyListWriter, KeepsEveryValueThroughPlistlib)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string home = halvane::test::testHome();
    const std::string script = home + "/cases.py", folder = home + "/cases";
    std::filesystem::create_directories(folder);
    writeFile(script, kPythonValueCases);
    // make writes one .in file per case and prints nothing. A failure would print nothing here
    // either, and is noticed when decode gets an empty file below.
    ASSERT_EQ(runCommand("python3 " + script + " make " + folder), "");

    const char* names[] = {"zeros", "extremes", "mixed", "unsigned", "dates"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string theirs = readFile(folder + "/" + name + ".in");
        YSmartPtr<YObject> tree = decode(theirs);
        ASSERT_TRUE(tree);
        // Read then written back, with values shared and without.
        writeFile(folder + "/" + name + ".unique", encode(tree, true));
        // The script loads each file in the folder that does not end in .in and finds the case by
        // the name before the dot, so these names must keep that form.
        writeFile(folder + "/" + name + ".each", encode(tree, false));
        // These trees need nothing shared, and plistlib lays them out as we do: the same bytes.
        if (std::string(name) == "dates" || std::string(name) == "unsigned") {
            EXPECT_EQ(hex(encode(tree)), hex(theirs));
        }
    }
    // The same trees made here rather than read.
    YSmartPtr<YNumber> minimum = YNumber::numberWithLong(INT64_MIN);
    YSmartPtr<YNumber> beyond = YNumber::numberWithUnsignedLongLong(1ull << 63);
    writeFile(folder + "/zeros.made",
              encode(arrayOf({arrayOf({YNumber::numberWithDouble(0.0)}), arrayOf({YNumber::numberWithDouble(-0.0)})})));
    writeFile(folder + "/extremes.made", encode(arrayOf({arrayOf({minimum}), arrayOf({beyond})}), false));
    YSmartPtr<YMutableArray> unsignedNumbers = YMutableArray::array();
    // These are the numbers of the script's 'unsigned' case in the same order. 2^63-1 is the last
    // that fits the eight-byte form; 2^63 takes 16 bytes.
    for (uint64_t value : {0xFFFFFFFFull, 1ull << 32, 1ull << 62, (1ull << 63) - 1, 1ull << 63, ~0ull})
        unsignedNumbers->addObject(YNumber::numberWithUnsignedLongLong(value));
    EXPECT_EQ(hex(encode(unsignedNumbers)), hex(readFile(folder + "/unsigned.in")));

    const std::vector<std::string> verdicts = lines(runCommand("python3 " + script + " check " + folder));
    // Five names with two files each and the two .made files give 12 lines. Without this check a
    // script that printed nothing would pass, as the loop would have nothing to look at.
    EXPECT_EQ(verdicts.size(), 2 * std::size(names) + 2);
    for (const std::string& verdict : verdicts)
        EXPECT_EQ(verdict.substr(verdict.find(' ') + 1), "same") << verdict;
}

TEST(YPropertyListWriter, DatesKeepTheirExactCount)
{
    // 1e-6 seconds after 2001 would come back as 9.5367431640625e-07 through a 1970 count.
    for (double seconds : {1e-6, -1e-6, 0.1, 123456789.123456, -2e9 + 0.000001}) {
        SCOPED_TRACE(seconds);
        // A double near 978307200 moves in steps of 2^-23, about 1.19e-7, so 1e-6 added to it
        // would be rounded to 8 steps, 2^-20. Counting from 2001 throughout avoids the sum.
        YSmartPtr<YDate> back = YCast<YDate>(decode(encode(YDate::dateWithTimeIntervalSinceReferenceDate(seconds))));
        ASSERT_TRUE(back);
        // Exact equality, not nearness: one lost bit has to fail.
        EXPECT_EQ(back->timeIntervalSinceReferenceDate(), seconds);
    }
    // Two dates one rounding step apart stay two.
    YSmartPtr<YArray> pair = arrayOf({YDate::dateWithTimeIntervalSinceReferenceDate(1e-6),
                                      YDate::dateWithTimeIntervalSinceReferenceDate(9.5367431640625e-07)});
    EXPECT_EQ(trailerOf(encode(pair)).count, 3u);
}
