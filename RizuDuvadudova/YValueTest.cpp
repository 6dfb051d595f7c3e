/*
 * Checks boxed values from four sides: how a type string is measured, how bytes go in and come
 * back out, how a value prints, and how it compares and hashes. The geometry cases build a value
 * through a static maker and read it back through the matching reader, so the two are tested as a
 * pair. Tags are compared as literal strings, because equality and the printed form depend on
 * them. The tests share no state and can run in any order.
 */
#include "RizuDuvadudova/YValue.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A null string object or null characters become "(null)", so a failed description shows up as a
// mismatch; building a std::string from a null pointer would be undefined.
std::string text(const YSmartPtr<YString>& s) {
    return s && s->UTF8String() ? s->UTF8String() : "(null)";
}

// A record's size is the plain sum of its members: in {Outer=c{Inner=s^i}q} that is 1, then 2 + 8
// for the inner record, then 8, so 19. Because {Empty=} rightly measures 0, a string that does not
// parse needs a value of its own, -1.
TEST(YValue, SizeOfTypeEncodings) {
    struct Case {
        const char* type;
        int64_t size;
    } cases[] = {
        {"{YIntRect=LLLL}", 32},
        {"{YRange=LL}", 16},
        {"{YIntPoint=LL}", 16},
        {"{YRect=ffff}", 16}, // the double records' tags measure half their stored size
        {"^v", 8},
        {"^{X=i}", 8},
        {"{X=i}", 4},
        {"{_a1=cCBsSiIflLqQd*v}", 1 + 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 8 + 8 + 8 + 8 + 8},
        {"{Outer=c{Inner=s^i}q}", 1 + 2 + 8 + 8}, // no alignment gaps
        {"{Empty=}", 0},
        {"ii", -1},   // characters left over
        {"{X=i", -1}, // no closing brace
        {"{X=i}}", -1},
        {"{Xi}", -1}, // no =
        {"{=i}", -1}, // no name
        {"{9X=i}", -1},
        {"#", -1},
        {"", -1},
        {"^", -1},
        {"^#", -1},
        {"{X=#}", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YValue::sizeOfObjCType(c.type), c.size) << c.type;
    EXPECT_EQ(YValue::sizeOfObjCType(nullptr), -1);

    // Deeply nested encodings are refused, not recursed into without end.
    std::string deep(100000, '^');
    // The closing i makes this a well-formed chain of 100000 pointers, so the -1 comes from its
    // depth and not from a missing pointee, as it does for "^".
    deep += 'i';
    EXPECT_EQ(YValue::sizeOfObjCType(deep.c_str()), -1);
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "{A=";
    // These braces are never closed, so -1 would be due at any depth; what counts here is that the
    // call returns at all with 100000 records open.
    EXPECT_EQ(YValue::sizeOfObjCType(nested.c_str()), -1);
}

TEST(YValue, BytesOfTypeCopiesTheMeasuredSizeOrNothing) {
    // The bytes run from 1 to 64 and none is zero, so a byte copied by mistake cannot pass for the
    // zeros that an empty value reads as.
    uint8_t source[64];
    for (int i = 0; i < 64; ++i)
        source[i] = static_cast<uint8_t>(i + 1);

    YSmartPtr<YValue> measured = YValue::valueWithBytesOfType(source, "{S=si}");
    ASSERT_TRUE(measured);
    // s takes 2 bytes and i takes 4 with no gap between them, so 6 of the 64 source bytes are
    // copied.
    EXPECT_EQ(measured->byteCount(), 6u);
    EXPECT_STREQ(measured->objCType(), "{S=si}");

    // The strings fail in different ways: an unclosed brace, a character left over, a character
    // that does not measure. The value still exists and keeps its string as given.
    for (const char* bad : {"{S=si", "ii", "#"}) {
        YSmartPtr<YValue> value = YValue::valueWithBytesOfType(source, bad);
        ASSERT_TRUE(value) << bad;
        EXPECT_EQ(value->byteCount(), 0u) << bad;
        EXPECT_STREQ(value->objCType(), bad);
        // With no bytes stored, getValue must leave the destination alone; a stray copy or a zero
        // fill would replace the 0xEE.
        uint8_t sentinel[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        value->getValue(sentinel);
        EXPECT_EQ(sentinel[0], 0xEE) << bad;
        EXPECT_EQ(value->intRectValue(), YIntRect{}) << bad; // nothing stored reads as zero
    }
    EXPECT_FALSE(YValue::valueWithBytes(nullptr, 4, "i"));
    YSmartPtr<YValue> empty = YValue::valueWithBytes(nullptr, 0, "v");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->byteCount(), 0u);
}

TEST(YValue, GeometryRoundTrips) {
    YSmartPtr<YValue> range = YValue::valueWithRange(7, 9);
    EXPECT_EQ(range->rangeValue(), YMakeRange(7, 9));
    EXPECT_STREQ(range->objCType(), "{YRange=LL}");
    EXPECT_EQ(range->byteCount(), 16u);

    EXPECT_EQ(YValue::valueWithPoint(1.5, -2)->pointValue(), YMakePoint(1.5, -2));
    EXPECT_EQ(YValue::valueWithSize(3, 4)->sizeValue(), YMakeSize(3, 4));
    YSmartPtr<YValue> rect = YValue::valueWithRect(YMakeRect(1, 2, 3, 4));
    EXPECT_TRUE(YEqualRects(rect->rectValue(), YMakeRect(1, 2, 3, 4)));
    // Four doubles make 32 bytes, while sizeOfObjCType gives 16 for the same tag, so the stored
    // length has to come from the record and not from measuring the tag.
    EXPECT_EQ(rect->byteCount(), 32u);
    EXPECT_STREQ(rect->objCType(), "{YRect=ffff}");
    EXPECT_EQ(YValue::valueWithIntPoint(-3, 4)->intPointValue(), YMakeIntPoint(-3, 4));
    EXPECT_EQ(YValue::valueWithIntSize(5, 6)->intSizeValue(), YMakeIntSize(5, 6));
    YSmartPtr<YValue> intRect = YValue::valueWithIntRect(YMakeIntRect(1, 2, 3, 4));
    EXPECT_EQ(intRect->intRectValue(), YMakeIntRect(1, 2, 3, 4));
    EXPECT_STREQ(intRect->objCType(), "{YIntRect=LLLL}");

    int anchor = 0;
    YSmartPtr<YValue> pointer = YValue::valueWithPointer(&anchor);
    EXPECT_EQ(pointer->pointerValue(), &anchor);
    EXPECT_STREQ(pointer->objCType(), "^v");

    // getValue is given no size, so the destination must have room for every stored byte, here the
    // 32 of a YIntRect.
    YIntRect out{};
    intRect->getValue(&out);
    EXPECT_EQ(out, YMakeIntRect(1, 2, 3, 4));
    // A reader asking for more than was stored gets zeros for the rest, not bytes past the end.
    EXPECT_EQ(YValue::valueWithIntPoint(8, 9)->intRectValue(), YMakeIntRect(8, 9, 0, 0));
}

// 0x100000005 is 2^32 + 5, so its low 32 bits print as 5. The pointer is padded to eight hex
// digits. A tag such as {Foo=cCc}, which is none of the geometry records, prints as the type
// string and the byte count.
TEST(YValue, Descriptions) {
    struct Case {
        YSmartPtr<YValue> value;
        const char* expected;
    } cases[] = {
        {YValue::valueWithIntPoint(3, 4), "<YValue: YIntPoint 3.4>"},
        {YValue::valueWithIntSize(-1, 0x100000005LL), "<YValue: YIntSize -1.5>"}, // low 32 bits
        {YValue::valueWithIntRect(YMakeIntRect(1, 2, 3, 4)), "<YValue: YIntRect 1.2 3.4>"},
        {YValue::valueWithRange(2, 3), "<YValue: YRange 2.3>"},
        {YValue::valueWithPoint(1.5, 2), "<YValue: YPoint 1.500000.2.000000>"},
        {YValue::valueWithSize(0.25, 1), "<YValue: YSize 0.250000.1.000000>"},
        {YValue::valueWithRect(YMakeRect(1, 2, 3, 4)), "<YValue: YRect 1.000000.2.000000 3.000000.4.000000>"},
        {YValue::valueWithPointer(reinterpret_cast<void*>(0xABCDEFull)), "<YValue: ptr 0x00abcdef>"},
        {YValue::valueWithBytes("abc", 3, "{Foo=cCc}"), "<YValue: type {Foo=cCc} size 3>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value->description()), c.expected);
}

TEST(YValue, EqualityHashAndCopy) {
    YSmartPtr<YValue> a = YValue::valueWithIntPoint(3, 4);
    const YIntPoint raw = YMakeIntPoint(3, 4);
    YSmartPtr<YValue> b = YValue::valueWithBytes(&raw, sizeof raw, "{YIntPoint=LL}");
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(YValue::valueWithIntSize(3, 4))); // same bytes, other tag
    EXPECT_FALSE(a->isEqual(YValue::valueWithIntPoint(3, 5)));
    // On a little-endian machine the single byte 3 is also the first byte of a, and the tags
    // match, so only the length tells the two apart.
    EXPECT_FALSE(a->isEqual(YValue::valueWithBytes("\3", 1, "{YIntPoint=LL}")));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(YString::stringWithUTF8String("x")));

    YSmartPtr<YValue> copy = YCast<YValue>(a->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(copy->isEqual(a));

    // Hash: short values pack their bytes; longer ones mix up to sixteen words with the length.
    EXPECT_EQ(YValue::valueWithBytes(nullptr, 0, "v")->hash(), 0u);
    // The first byte lands lowest: 0x01 + (0x02 << 8) + (0x03 << 16) is 0x030201.
    EXPECT_EQ(YValue::valueWithBytes("\x01\x02\x03", 3, "x")->hash(), 0x030201u);
    EXPECT_EQ(a->hash(), 3u ^ 4u ^ 16u);
    // Each of the twenty words has one bit of its own, so the result shows which were mixed in.
    // The length is 160 (0xA0) and the first sixteen words flip bits 0 to 15, giving 0xFF5F; a
    // seventeenth word would set bit 16.
    uint64_t words[20];
    for (int i = 0; i < 20; ++i)
        words[i] = 1ull << i;
    uint64_t expected = 160;
    for (int i = 0; i < 16; ++i)
        expected ^= words[i];
    EXPECT_EQ(YValue::valueWithBytes(words, sizeof words, "x")->hash(), expected);
}

} // namespace
