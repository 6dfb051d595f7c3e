/*
 * Checks the binary property-list reader against files put together byte by byte in memory. A File
 * holds encoded objects, whose index is the number other objects refer to them by, and lays them
 * out with header, offset table and trailer. Tests decode the result as it is or damage it first,
 * with patch or by hand. Accepted files are compared with the expected values; refused ones must
 * come back as null.
 */
#include "RizuDuvadudova/YPropertyList.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string bigEndian(uint64_t value, uint32_t width)
{
    std::string out;
    // The highest byte comes first, so bigEndian(256, 2) gives 01 00. Places above the eighth byte
    // are written as zero, because shifting a 64-bit value by 64 or more is undefined.
    for (uint32_t i = 0; i < width; ++i)
        out += static_cast<char>(width - 1 - i < 8 ? value >> (8 * (width - 1 - i)) : 0);
    return out;
}

std::string ref(uint64_t index, uint32_t width)
{
    return bigEndian(index, width);
}

// A file of the given objects (marker and payload each) with the given widths; the trailer's
// fields may be overridden afterwards with `patch`.
struct File {
    std::vector<std::string> objects;
    uint32_t referenceWidth = 1;
    uint32_t offsetWidth = 1;
    uint64_t top = 0;

    std::string bytes(std::string header = "bplist00") const
    {
        std::string out = header;
        std::vector<uint64_t> offsets;
        for (const std::string& object : objects) {
            offsets.push_back(out.size());
            out += object;
        }
        const uint64_t table = out.size();
        for (uint64_t offset : offsets)
            out += bigEndian(offset, offsetWidth);
        // Six bytes the reader does not look at; they bring the trailer to 6 + 1 + 1 + 3 * 8 = 32.
        out += std::string(6, '\0');
        out += static_cast<char>(offsetWidth);
        out += static_cast<char>(referenceWidth);
        out += bigEndian(objects.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
        return out;
    }
};

// Trailer fields by their byte position from the end of the file.
void patch(std::string& file, uint64_t fromEnd, uint64_t value, uint32_t width)
{
    file.replace(file.size() - fromEnd, width, bigEndian(value, width));
}
// Each distance is 32 less the field's place in the trailer: the offset width is byte 6, hence 26.
constexpr uint64_t kOffsetWidthAt = 26, kReferenceWidthAt = 25, kCountAt = 24, kTopAt = 16, kTableAt = 8;

YSmartPtr<YObject> read(const std::string& bytes)
{
    return YPropertyList::objectWithBinaryBytes(bytes.data(), bytes.size());
}

// An array of `count` references to the objects that follow it, then those objects.
File arrayOf(const std::vector<std::string>& elements, uint32_t width = 1)
{
    File file;
    file.referenceWidth = width;
    // The count goes into the marker's low nibble, so this works for up to 14 elements; 15 would
    // announce a separate count.
    std::string array(1, static_cast<char>(0xA0 | elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
        array += ref(i + 1, width);
    file.objects.push_back(array);
    for (const std::string& element : elements)
        file.objects.push_back(element);
    return file;
}

} // namespace

TEST(YPropertyList, HeaderChecks)
{
    File file;
    file.objects = {"\x09"};
    const std::string good = file.bytes();
    ASSERT_EQ(good.size(), 42u);
    YSmartPtr<YNumber> number = YCast<YNumber>(read(good));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->kind(), kYNumberKindBool);
    EXPECT_TRUE(number->boolValue());
    // The eighth byte is not looked at; the seventh is.
    EXPECT_TRUE(read(file.bytes("bplist0X")));
    EXPECT_FALSE(read(file.bytes("bplistX0")));
    EXPECT_FALSE(read(file.bytes("Bplist00")));
    // 38 bytes or fewer are refused before anything else.
    std::string padded = "bplist00" + std::string(30, '\0');
    EXPECT_FALSE(read(padded));
    EXPECT_FALSE(YPropertyList::objectWithBinaryBytes(nullptr, 100));
    EXPECT_FALSE(YPropertyList::objectWithBinaryData(nullptr));
    // Cuts of 39 to 41 bytes pass the length check. The trailer is then taken from shifted bytes,
    // where the table offset reads as 0 and is refused.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(read(good.substr(0, cut))) << cut;
}

TEST(YPropertyList, TrailerChecks)
{
    File file;
    file.objects = {"\x09", "\x08"};
    // The file has 44 bytes with the table at 10 and the trailer at 12, so two one-byte entries
    // fit exactly. Each case below changes a single field; a count of 3, for example, exceeds (12
    // - 10) / 1 = 2.
    const std::string good = file.bytes();
    ASSERT_TRUE(read(good));
    struct Case {
        const char* name;
        uint64_t at;
        uint64_t value;
        uint32_t width;
    } cases[] = {
        {"no objects", kCountAt, 0, 8},
        {"count with top bit", kCountAt, 1ull << 63 | 2, 8},
        {"top equal to count", kTopAt, 2, 8},
        {"table at 8", kTableAt, 8, 8},
        {"table inside header", kTableAt, 3, 8},
        {"table at trailer", kTableAt, good.size() - 32, 8},
        {"table with top bit", kTableAt, 1ull << 63 | 10, 8},
        {"zero offset width", kOffsetWidthAt, 0, 1},
        {"zero reference width", kReferenceWidthAt, 0, 1},
        {"table past trailer", kCountAt, 3, 8},
        {"wide table past trailer", kOffsetWidthAt, 200, 1},
        {"huge count", kCountAt, (1ull << 62), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        patch(bad, c.at, c.value, c.width);
        EXPECT_FALSE(read(bad));
    }
    // The top object need not be the first.
    std::string second = good;
    patch(second, kTopAt, 1, 8);
    YSmartPtr<YNumber> number = YCast<YNumber>(read(second));
    ASSERT_TRUE(number);
    EXPECT_FALSE(number->boolValue());
}

TEST(YPropertyList, DecodesEveryMarker)
{
    // Literals with zero bytes are given their length, or they would end at the first zero. A
    // marker before abc stands in a literal of its own, because the hex escape would take in the
    // letters as digits.
    File file = arrayOf({
        std::string("\x10\xFF", 2),
        std::string("\x11\x01\x00", 3),
        std::string("\x12\xFF\xFF\xFF\xFF", 5),
        std::string("\x13") + std::string(8, '\xFF'),
        std::string("\x14") + std::string(8, '\x7F') + std::string(8, '\xFF'), // high half ignored
        std::string("\x22\x3F\xC0\x00\x00", 5),
        std::string("\x23\x3F\xF8") + std::string(6, '\0'),
        std::string("\x33\x41\xC1\xDE\xCA\x92\x80\x00\x00", 9), // 599627045 s after 2001
        std::string("\x42\x00\xFF", 3),
        "\x53"
        "abc",
        std::string("\x63\x00\xE9\xD8\x3D", 5) + std::string("\xDE\x00", 2),
        "\x50",
        std::string("\xC2\x0E\x11", 3),
        std::string("\xD1\x0F\x10", 3),
        "\x5F\x10\x01z",
        "\x51k",
        "\x51v",
    });
    // arrayOf cannot write a count above 14, so its marker is replaced: AF 10 0D announces 13
    // elements. Objects 14 to 17 are reached only through the set, which names 14 and 17, and the
    // dictionary, which names 15 and 16.
    file.objects[0] = std::string("\xAF\x10\x0D", 3);
    for (int i = 1; i <= 13; ++i)
        file.objects[0] += ref(i, 1);
    YSmartPtr<YArray> array = YCast<YArray>(read(file.bytes()));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->count(), 13u);
    auto number = [&](uint64_t i) { return YCast<YNumber>(array->objectAtIndex(i)); };
    EXPECT_EQ(number(0)->longValue(), 255);
    EXPECT_EQ(number(1)->longValue(), 256);
    EXPECT_EQ(number(2)->unsignedLongLongValue(), 4294967295u);
    EXPECT_EQ(number(3)->longValue(), -1);
    EXPECT_EQ(number(4)->kind(), kYNumberKindUInt64);
    EXPECT_EQ(number(4)->unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(number(5)->kind(), kYNumberKindFloat);
    EXPECT_EQ(number(5)->floatValue(), 1.5f);
    EXPECT_EQ(number(6)->kind(), kYNumberKindDouble);
    EXPECT_EQ(number(6)->doubleValue(), 1.5);
    YSmartPtr<YDate> date = YCast<YDate>(array->objectAtIndex(7));
    ASSERT_TRUE(date);
    // 599627045 plus the 978307200 seconds from 1970 to 2001.
    EXPECT_EQ(date->timeIntervalSince1970(), 1577934245.0);
    YSmartPtr<YData> data = YCast<YData>(array->objectAtIndex(8));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()),
              std::string("\x00\xFF", 2));
    EXPECT_TRUE(array->objectAtIndex(9)->isEqual(str("abc")));
    // The marker counts three two-byte units, not characters: 00E9 is one character and the pair
    // D83D DE00 another, giving two and four bytes of UTF-8.
    EXPECT_TRUE(array->objectAtIndex(10)->isEqual(str("\xC3\xA9\xF0\x9F\x98\x80")));
    EXPECT_TRUE(array->objectAtIndex(11)->isEqual(YString::string()));
    YSmartPtr<YSet> set = YCast<YSet>(array->objectAtIndex(12));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count(), 2);
    EXPECT_TRUE(set->containsObject(str("v")));
    YSmartPtr<YDictionary> dictionary = YDictionary::dictionaryWithObjectForKey(str("k"), str("z"));
    // The dictionary looked up was built separately, so the set has to find it by equal contents,
    // not by identity.
    EXPECT_TRUE(set->containsObject(dictionary));
    EXPECT_TRUE(dictionary->objectForKey(str("z"))->isEqual(str("k")));
}

TEST(YPropertyList, WidthsOtherThanPowersOfTwoAreReadByteByByte)
{
    for (uint32_t width : {3u, 5u, 7u}) {
        SCOPED_TRACE(width);
        File file = arrayOf({"\x51"
                             "a",
                             "\x09"},
                            width);
        file.offsetWidth = width;
        YSmartPtr<YArray> array = YCast<YArray>(read(file.bytes()));
        ASSERT_TRUE(array);
        ASSERT_EQ(array->count(), 2u);
        EXPECT_TRUE(array->objectAtIndex(0)->isEqual(str("a")));
        // Read with a wider reference than written, the references run past the objects.
        std::string wider = file.bytes();
        // With width 3 the references are 00 00 01 00 00 02. Read four bytes at a time, the first
        // becomes 00 00 01 00 = 256, beyond the three objects.
        patch(wider, kReferenceWidthAt, width + 1, 1);
        EXPECT_FALSE(read(wider));
    }
}

TEST(YPropertyList, EverythingMustLieBeforeTheTrailer)
{
    // Each object stands alone in its file, at offset 8. The first claims 14 bytes where 3 are
    // left. The UTF-16 count would wrap to 2 if it were doubled before the check. In the cut-off
    // extended count, the byte after 4F is the table's own 08, which is refused because it is no
    // integer marker.
    struct Case {
        const char* name;
        std::string object;
    } cases[] = {
        {"data longer than the file", "\x4E"
                                      "ab"},
        {"extended data length", std::string("\x4F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)},
        {"utf-16 count that overflows", std::string("\x6F\x13\x80\x00\x00\x00\x00\x00\x00\x01", 10)},
        {"array count that overflows", std::string("\xAF\x13\x80\x00\x00\x00\x00\x00\x00\x01", 10)},
        {"dictionary count past the end", std::string("\xDF\x12\x00\x01\x00\x00", 6)},
        {"extended count cut off", "\x4F"},
        {"extended count of 32 bytes", std::string("\x4F\x15") + std::string(32, '\0')},
        {"count marker no integer", std::string("\x4F\x23\x00\x00\x00\x00\x00\x00\x00\x00", 10)},
        {"integer cut off", "\x13\x01"},
        {"integer wider than 16 bytes", std::string("\x15") + std::string(32, '\0')},
        {"real of 2 bytes", std::string("\x21\x00\x00", 3)},
        {"date cut off", "\x33\x01"},
        {"unknown marker", std::string("\x70\x00", 2)},
        {"fill byte", "\x0F"},
        {"reference equal to the count", std::string("\xA1\x01", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        file.objects = {c.object};
        EXPECT_FALSE(read(file.bytes()));
    }
    // An offset table entry that points at the trailer or beyond.
    File file;
    file.objects = {"\x09"};
    std::string bad = file.bytes();
    // Index 9 is the only table entry, after 8 header bytes and 1 object. The value here is 42 -
    // 32 = 10, the first byte of the trailer; the 255 below lies past the end of the file.
    bad[9] = static_cast<char>(bad.size() - 32);
    EXPECT_FALSE(read(bad));
    bad[9] = static_cast<char>(0xFF);
    EXPECT_FALSE(read(bad));
}

TEST(YPropertyList, ElementsWithoutAnObjectAreLeftOut)
{
    // null, a UID, ASCII bytes that are no ASCII, then a good string.
    File file = arrayOf({std::string("\x00", 1), "\x80\x01", "\x51\xE9",
                         "\x51"
                         "a"});
    YSmartPtr<YArray> array = YCast<YArray>(read(file.bytes()));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->count(), 1u);
    EXPECT_TRUE(array->objectAtIndex(0)->isEqual(str("a")));

    // Pairs with such a key or value are dropped; the others stay.
    File dictionary;
    // References 1 to 3 are the keys and 4 to 6 the values. The second pair loses its key and the
    // third its value, so only k with v is left.
    dictionary.objects = {std::string("\xD3\x01\x02\x03\x04\x05\x06", 7),
                          "\x51k",
                          "\x51\xE9",
                          "\x51m",
                          "\x51v",
                          "\x51w",
                          std::string("\x80\x00", 2)};
    YSmartPtr<YDictionary> map = YCast<YDictionary>(read(dictionary.bytes()));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->count(), 1);
    EXPECT_TRUE(map->objectForKey(str("k"))->isEqual(str("v")));

    // At the top, a UID is no object and so no tree.
    File uid;
    uid.objects = {"\x80\x05"};
    EXPECT_FALSE(read(uid.bytes()));
}

TEST(YPropertyList, ContainersThatHoldThemselvesFail)
{
    File self;
    // The good element is decoded first; then reference 0 meets the root while it is still kBusy.
    self.objects = {std::string("\xA2\x01\x00", 3), "\x09"};
    EXPECT_FALSE(read(self.bytes()));
    // root -> dictionary -> array -> root
    File ancestor;
    ancestor.objects = {std::string("\xA1\x01", 2), std::string("\xD1\x02\x03", 3), "\x51k",
                        std::string("\xA1\x00", 2)};
    EXPECT_FALSE(read(ancestor.bytes()));
    // A set that holds itself would be hashed while being built.
    File set;
    set.objects = {std::string("\xC1\x00", 2)};
    EXPECT_FALSE(read(set.bytes()));
}

namespace {

// `levels` arrays, each holding the next; the innermost is empty.
std::string nested(uint32_t levels)
{
    File file;
    // References must be wide enough for the highest index: 512 levels need two bytes, 100000 need
    // four.
    file.referenceWidth = levels + 1 > 65536 ? 4 : levels + 1 > 255 ? 2 : 1;
    file.offsetWidth = 4;
    for (uint32_t i = 0; i + 1 < levels; ++i)
        file.objects.push_back("\xA1" + ref(i + 1, file.referenceWidth));
    file.objects.push_back("\xA0");
    return file.bytes();
}

} // namespace

TEST(YPropertyList, NestingIsLimited)
{
    // The innermost of 512 arrays stands at level 511, the last one allowed. With 100000 arrays
    // the reader gives up at level 512, so the recursion stays far from the full depth.
    EXPECT_TRUE(read(nested(kYPropertyListMaxDepth)));
    EXPECT_FALSE(read(nested(kYPropertyListMaxDepth + 1)));
    EXPECT_FALSE(read(nested(100000)));

    // A chain decoded first near the top may not be reached again from deeper down: root holds
    // the chain (400 levels) and a second chain of 200 levels that ends in the first one.
    File file;
    file.referenceWidth = 2;
    file.offsetWidth = 2;
    file.objects.push_back(std::string("\xA2") + ref(1, 2) + ref(401, 2));
    for (uint32_t i = 1; i < 400; ++i)
        file.objects.push_back("\xA1" + ref(i + 1, 2));
    file.objects.push_back("\xA0"); // index 400
    for (uint32_t i = 401; i < 600; ++i)
        file.objects.push_back("\xA1" + ref(i + 1, 2));
    file.objects.push_back("\xA1" + ref(1, 2)); // index 600
    // Object 1 is decoded at level 1 and keeps height 400. Object 600, at level 200, names it
    // again at level 201, where only 512 - 201 = 311 levels are left.
    EXPECT_FALSE(read(file.bytes()));
}

TEST(YPropertyList, SharedObjectsCannotSpellOutAHugeTree)
{
    // 64 arrays each holding the next one twice: 2^64 elements when expanded.
    File file;
    for (uint32_t i = 0; i < 64; ++i)
        file.objects.push_back(std::string("\xA2") + ref(i + 1, 1) + ref(i + 1, 1));
    file.objects.push_back("\x09");
    const auto start = std::chrono::steady_clock::now();
    // The file has 298 bytes, so the limit is 298 * 16 + 4096 = 8864. Counted up from the
    // innermost object the weights are 1, 3, 7 and so on; the thirteenth array reaches 16383 and
    // is refused.
    EXPECT_FALSE(read(file.bytes()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // A value shared by many references is ordinary (writers merge equal values) and is fine.
    File shared;
    shared.referenceWidth = 2;
    // The second object starts at 8 + 2004 = 2012, too far for a one-byte offset.
    shared.offsetWidth = 2;
    std::string array = "\xAF\x11" + bigEndian(1000, 2);
    for (int i = 0; i < 1000; ++i)
        array += ref(1, 2);
    shared.objects = {array, "\x53"
                             "abc"};
    YSmartPtr<YArray> result = YCast<YArray>(read(shared.bytes()));
    // The array weighs 1 + 1000 = 1001, well below its limit of 2052 * 16 + 4096 = 36928.
    ASSERT_TRUE(result);
    ASSERT_EQ(result->count(), 1000u);
    EXPECT_TRUE(result->objectAtIndex(999)->isEqual(str("abc")));
}

TEST(YPropertyList, ReadsAFile)
{
    // A path with no file behind it and a null path both give null, the latter before the file
    // manager is asked for.
    EXPECT_FALSE(YPropertyList::objectWithContentsOfFile(str("/nonexistent/file.plist")));
    EXPECT_FALSE(YPropertyList::objectWithContentsOfFile(nullptr));
}
