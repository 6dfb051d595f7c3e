/*
 * Checks the decoder against hand-written bytes and against messages made by YBinaryEncoder. The
 * round trips show that both sides agree on the mappings, while the literal bytes pin the format
 * itself, which a matching mistake on both sides would otherwise hide. Most failure tests preset
 * the out-parameters and check afterwards that a failing getter left them alone. The later tests
 * cover refused, short and too deeply nested messages.
 */
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Runs the writer on a fresh encoder and copies the result, so the bytes outlive the encoder. The
// decoder keeps only a pointer, so each test must hold the returned vector while it reads. Taking
// a plain function pointer limits callers to lambdas without captures.
std::vector<uint8_t> encoded(void (*write)(YBinaryEncoder*))
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    write(encoder);
    const uint8_t* b = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(b, b + encoder->data()->length());
}

// Keys, signed values and lengths are zigzag-mapped, so an even byte stands for half its value.
// 0x00 is key 0: field 0, integer; 0x10 is its value 8. 0x28 is 40, so the key is 20 = 2 * 8 + 4:
// field 2, wire type 4, a string. 0x06 is the length 3, followed by "abc".
TEST(YBinaryDecoder, ReadsTheDocumentedExample)
{
    const uint8_t message[] = {0x00, 0x10, 0x28, 0x06, 0x61, 0x62, 0x63};
    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(message, sizeof message), 0);
    EXPECT_EQ(decoder.fieldCount(), 2u);
    EXPECT_EQ(decoder.fieldNumberAtIndex(1), 2u);
    EXPECT_EQ(decoder.countOfField(2), 1u);
    uint8_t type = 0;
    EXPECT_EQ(decoder.decodeUInt8(&type, 0, 0), 0);
    EXPECT_EQ(type, 8);
    YSmartPtr<YString> text;
    EXPECT_EQ(decoder.decodeString(&text, 2, 0), 0);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->UTF8String(), "abc");
    // Reading again gives the same; an absent field or the wrong getter gives -9.
    type = 0;
    EXPECT_EQ(decoder.decodeUInt8(&type, 0, 0), 0);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(decoder.decodeUInt8(&type, 1, 0), kYResultNotFound);
    EXPECT_EQ(decoder.decodeUInt8(&type, 2, 0), kYResultNotFound);
}

// A null pointer with length 0 is a valid message: setData succeeds without any field, and lookups
// report absence instead of failing otherwise.
TEST(YBinaryDecoder, EmptyMessageHasNoFields)
{
    YBinaryDecoder decoder;
    EXPECT_EQ(decoder.setData(nullptr, 0), 0);
    EXPECT_EQ(decoder.fieldCount(), 0u);
    int64_t v = 5;
    EXPECT_EQ(decoder.decodeInt64(&v, 0, 0), kYResultNotFound);
    YSmartPtr<YObject> object;
    EXPECT_EQ(decoder.decodeObject(&object, 0, 0), kYResultNotFound);
    EXPECT_EQ(v, 5);
}

// The values sit at the edges of the mappings. -64 and 63 map to 127 and 126, the last that fit a
// one-byte varint, and INT64_MIN needs all ten bytes. For unsigned values the top bit is rotated
// to the bottom, so 2^63 travels as 1 and 2^63 + 7 as 15.
TEST(YBinaryDecoder, SignedAndUnsignedValuesRoundTrip)
{
    const int64_t signedValues[] = {-1, -64, 63, int64_t(1) << 31, INT64_MIN, INT64_MAX, 0};
    const uint64_t unsignedValues[] = {
        0, 1, 0xFFFFFFFFu, uint64_t(1) << 63, UINT64_MAX, (uint64_t(1) << 63) + 7};
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    uint64_t field = 0;
    for (int64_t v : signedValues)
        ASSERT_EQ(encoder->encodeInt64(v, field++), 0);
    for (uint64_t v : unsignedValues)
        ASSERT_EQ(encoder->encodeUInt64(v, field++), 0);
    // field is not advanced here, so it still names the first 32-bit value. The loops below
    // restart at 0 and advance it 7 + 6 = 13 times, back to that same number.
    ASSERT_EQ(encoder->encodeUInt32(0xFFFFFFFFu, field), 0);
    ASSERT_EQ(encoder->encodeUInt32(0x80000001u, field + 1), 0);

    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(encoder->data()->bytes(), encoder->data()->length()), 0);
    field = 0;
    for (int64_t v : signedValues) {
        int64_t back = 0;
        EXPECT_EQ(decoder.decodeInt64(&back, field++, 0), 0);
        EXPECT_EQ(back, v);
    }
    for (uint64_t v : unsignedValues) {
        uint64_t back = 0;
        EXPECT_EQ(decoder.decodeUInt64(&back, field++, 0), 0);
        EXPECT_EQ(back, v);
    }
    uint32_t u32 = 0;
    EXPECT_EQ(decoder.decodeUInt32(&u32, field, 0), 0);
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    // The top bit is set here, so reading it through the signed mapping would not give the value
    // back.
    EXPECT_EQ(decoder.decodeUInt32(&u32, field + 1, 0), 0);
    EXPECT_EQ(u32, 0x80000001u);
    // Narrow getters keep the low bits.
    int8_t i8 = 0;
    EXPECT_EQ(decoder.decodeInt8(&i8, 0, 0), 0);
    EXPECT_EQ(i8, -1);
    // The first byte is the key of field 0 with the integer type, the second is -1 in zigzag form.
    const uint8_t minusOne[] = {0x00, 0x01};
    EXPECT_EQ(encoded([](YBinaryEncoder* e) { e->encodeInt64(-1, 0); }),
              std::vector<uint8_t>(minusOne, minusOne + 2));
}

// Another field stands between the two occurrences of field 4, so the second is found only by
// walking past it. Occurrences count from 0 within one field number, not by position in the
// message.
TEST(YBinaryDecoder, RepeatedFieldsByOccurrence)
{
    const std::vector<uint8_t> bytes = encoded([](YBinaryEncoder* e) {
        e->encodeUInt64(11, 4);
        e->encodeUInt8(1, 0);
        e->encodeUInt64(22, 4);
    });
    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(decoder.countOfField(4), 2u);
    uint64_t v = 0;
    EXPECT_EQ(decoder.decodeUInt64(&v, 4, 0), 0);
    EXPECT_EQ(v, 11u);
    EXPECT_EQ(decoder.decodeUInt64(&v, 4, 1), 0);
    EXPECT_EQ(v, 22u);
    // Occurrence 2 would be a third one. The preset 99 shows that a missing occurrence writes
    // nothing.
    v = 99;
    EXPECT_EQ(decoder.decodeUInt64(&v, 4, 2), kYResultNotFound);
    EXPECT_EQ(v, 99u);
}

// Either floating getter accepts both wire types, and the conversion happens after the stored bits
// are read.
TEST(YBinaryDecoder, FloatingValuesAcrossBothWireTypes)
{
    const std::vector<uint8_t> bytes = encoded([](YBinaryEncoder* e) {
        e->encodeFloat(0.1f, 0);
        e->encodeDouble(0.1, 1);
        e->encodeObject(YNumber::numberWithFloat(2.5f), 2);
        e->encodeObject(YNumber::numberWithDouble(1e300), 3);
    });
    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(bytes.data(), bytes.size()), 0);
    double d = 0;
    EXPECT_EQ(decoder.decodeDouble(&d, 0, 0), 0);
    // The expected value is the float widened to double, which differs from the double 0.1 because
    // the rounding to float took place before encoding.
    EXPECT_EQ(d, double(0.1f));
    float f = 0;
    EXPECT_EQ(decoder.decodeFloat(&f, 1, 0), 0);
    EXPECT_EQ(f, 0.1f);
    // Integers and floating values do not convert into each other: the getter looks for an integer
    // field and finds none.
    uint32_t u = 0;
    EXPECT_EQ(decoder.decodeUInt32(&u, 0, 0), kYResultNotFound);
    YSmartPtr<YObject> object;
    ASSERT_EQ(decoder.decodeObject(&object, 2, 0), 0);
    YNumber* number = YCastPtr<YNumber>(object);
    ASSERT_TRUE(number);
    // The wire type decides the kind of number, so a float does not come back as a double.
    EXPECT_EQ(number->kind(), kYNumberKindFloat);
    EXPECT_EQ(number->floatValue(), 2.5f);
    ASSERT_EQ(decoder.decodeObject(&object, 3, 0), 0);
    number = YCastPtr<YNumber>(object);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->kind(), kYNumberKindDouble);
    EXPECT_EQ(number->doubleValue(), 1e300);
}

// decodeObject picks the class from the wire type alone, so one message holds a null, an integer,
// data, a string and a nested message.
TEST(YBinaryDecoder, ObjectsByWireType)
{
    const std::vector<uint8_t> bytes = encoded([](YBinaryEncoder* e) {
        e->encodeObject(nullptr, 0);
        e->encodeInt64(-5, 1);
        const uint8_t raw[] = {9, 8, 7};
        e->encodeObject(YData::dataWithBytes(raw, 3), 2);
        e->encodeObject(YString::stringWithUTF8String("x"), 3);
        e->encodeNested(e->nestedEncoder(), 4);
    });
    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(bytes.data(), bytes.size()), 0);
    YSmartPtr<YObject> object;
    // Null is the one case where the out-parameter is set although the result is negative.
    EXPECT_EQ(decoder.decodeObject(&object, 0, 0), kYResultNotFound);
    EXPECT_TRUE(YCastPtr<YNull>(object));
    ASSERT_EQ(decoder.decodeObject(&object, 1, 0), 0);
    ASSERT_TRUE(YCastPtr<YNumber>(object));
    EXPECT_EQ(YCastPtr<YNumber>(object)->longValue(), -5);
    ASSERT_EQ(decoder.decodeObject(&object, 2, 0), 0);
    ASSERT_TRUE(YCastPtr<YData>(object));
    EXPECT_EQ(YCastPtr<YData>(object)->length(), 3u);
    uint8_t raw[3] = {};
    EXPECT_EQ(decoder.decodeBytes(raw, 3, 2, 0), 0);
    EXPECT_EQ(raw[2], 7);
    // The length must match exactly; a buffer of 2 for 3 bytes is refused instead of being filled
    // partly.
    EXPECT_EQ(decoder.decodeBytes(raw, 2, 2, 0), kYResultFail);
    EXPECT_EQ(decoder.dataLengthOfField(2, 0), 3);
    // Field 3 is a string, and a field of another type is reported like an absent one.
    EXPECT_EQ(decoder.dataLengthOfField(3, 0), kYResultNotFound);
    ASSERT_EQ(decoder.decodeObject(&object, 3, 0), 0);
    ASSERT_TRUE(YCastPtr<YString>(object));
    // A nested message has no object form, so it can be read only through decodeNested. Its empty
    // payload then gives a decoder without fields.
    EXPECT_EQ(decoder.decodeObject(&object, 4, 0), kYResultFail);
    YSmartPtr<MDataDecoder> nested;
    ASSERT_EQ(decoder.decodeNested(&nested, 4, 0), 0);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->fieldCount(), 0u);
}

// 0x0E is 14, which maps back to key 7: field 0, wire type 7. Without a known type there is no
// telling how many bytes to skip, so indexing cannot go on.
TEST(YBinaryDecoder, UnknownWireTypeIsLoggedAndRefused)
{
    halvane::test::LogCapture log;
    const uint8_t message[] = {0x00, 0x02, 0x0E}; // field 0 = 1, then field 0 with wire type 7
    YBinaryDecoder decoder;
    EXPECT_EQ(decoder.setData(message, sizeof message), kYResultFail);
    EXPECT_TRUE(log.contains("YBinaryCoding", kYLogLevelDebug, "unknown tag 7"));
}

TEST(YBinaryDecoder, MalformedIndexingIsRefused)
{
    // The field whose value is broken stays counted and reads as malformed (-1).
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // What decodeObject gives for field 0 afterwards. It is -9 only when the key itself is cut
        // off, because no entry has been stored yet at that point.
        YResult readBack;
    };
    const Case cases[] = {
        {"key cut off", {0x80}, kYResultNotFound},
        {"value cut off", {0x00, 0xFF}, kYResultFail},
        {"varint of 11 bytes",
         {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         kYResultFail},
        {"negative data length", {0x06, 0x01, 0x00}, kYResultFail},
        {"negative string length", {0x08, 0x03}, kYResultFail},
        {"length varint cut off", {0x0C, 0x80}, kYResultFail},
    };
    // The negative lengths come from odd bytes: 0x01 maps back to -1 and 0x03 to -2. The long
    // varint has a continuation bit in all of its first ten bytes, and the scan gives up before
    // reading the eleventh.
    for (const Case& c : cases) {
        YBinaryDecoder decoder;
        EXPECT_EQ(decoder.setData(c.bytes.data(), c.bytes.size()), kYResultFail) << c.what;
        YSmartPtr<YObject> object;
        EXPECT_EQ(decoder.decodeObject(&object, 0, 0), c.readBack) << c.what;
        int64_t value = 7;
        uint8_t byte = 7;
        const YResult typed = decoder.decodeInt64(&value, 0, 0);
        // Typed getters check the wire type before the malformed mark. Only the messages starting
        // with 0x00 hold an integer field, so the others give -9 even though their field is
        // broken.
        EXPECT_EQ(typed, c.bytes[0] == 0x00 ? kYResultFail : kYResultNotFound) << c.what;
        // Likewise only the key 0x06 makes a data field, and its malformed mark is reported before
        // the buffer length is compared.
        EXPECT_EQ(decoder.decodeBytes(&byte, 1, 0, 0), c.bytes[0] == 0x06 ? kYResultFail : kYResultNotFound)
            << c.what;
        EXPECT_EQ(value, 7);
        EXPECT_EQ(byte, 7);
    }
}

// The length bytes 0x08 and 0x7E map back to 4 and 63, more than what follows, and the double has
// 2 of its 8 bytes. Indexing still succeeds for all four, so the shortage shows up only when the
// field is read.
TEST(YBinaryDecoder, PayloadsPastTheEndAreShort)
{
    // data field 0 claims 4 bytes, 2 follow; string, nested and double fields likewise.
    const std::vector<std::vector<uint8_t>> messages = {
        {0x06, 0x08, 0x01, 0x02},
        {0x08, 0x08, 'a'},
        {0x0C, 0x7E},
        {0x04, 0x00, 0x00},
    };
    for (const std::vector<uint8_t>& bytes : messages) {
        YBinaryDecoder decoder;
        ASSERT_EQ(decoder.setData(bytes.data(), bytes.size()), 0);
        // Recognisable values are put in place first, so the checks after the switch can tell
        // whether a failing getter replaced them.
        YSmartPtr<YData> data = YData::dataWithBytes("k", 1);
        YSmartPtr<YString> text = YString::stringWithUTF8String("keep");
        YSmartPtr<MDataDecoder> nested;
        YSmartPtr<YObject> object = text;
        uint8_t buffer[4] = {1, 1, 1, 1};
        double d = 3;
        switch (bytes[0]) {
        case 0x06:
            EXPECT_EQ(decoder.decodeData(&data, 0, 0), kYResultInsufficientData);
            // The buffer length equals the claimed length on purpose: with any other length the
            // mismatch would be reported as -1 before the shortage.
            EXPECT_EQ(decoder.decodeBytes(buffer, 4, 0, 0), kYResultInsufficientData);
            EXPECT_EQ(decoder.decodeObject(&object, 0, 0), kYResultInsufficientData);
            break;
        case 0x08:
            EXPECT_EQ(decoder.decodeString(&text, 0, 0), kYResultInsufficientData);
            EXPECT_EQ(decoder.decodeObject(&object, 0, 0), kYResultInsufficientData);
            break;
        case 0x0C:
            EXPECT_EQ(decoder.decodeNested(&nested, 0, 0), kYResultInsufficientData);
            break;
        default:
            // The same short double gives two codes: decodeDouble treats it as not found,
            // decodeObject as failed.
            EXPECT_EQ(decoder.decodeDouble(&d, 0, 0), kYResultNotFound);
            EXPECT_EQ(decoder.decodeObject(&object, 0, 0), kYResultFail);
        }
        EXPECT_EQ(data->length(), 1u);
        EXPECT_STREQ(text->UTF8String(), "keep");
        EXPECT_EQ(object.get(), static_cast<YObject*>(text.get()));
        EXPECT_FALSE(nested);
        EXPECT_EQ(buffer[0], 1);
        EXPECT_EQ(d, 3);
    }
}

// The length byte 0x04 means 2 bytes. 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a
// continuation byte. Indexing does not look at the text, so setData succeeds and the string getter
// fails.
TEST(YBinaryDecoder, InvalidUTF8StringFails)
{
    const uint8_t message[] = {0x08, 0x04, 0xC3, 0x28};
    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(message, sizeof message), 0);
    YSmartPtr<YString> text = YString::stringWithUTF8String("keep");
    EXPECT_EQ(decoder.decodeString(&text, 0, 0), kYResultFail);
    EXPECT_STREQ(text->UTF8String(), "keep");
}

TEST(YBinaryDecoder, NestingIsLimited)
{
    // Each level is one nested field 0 holding the next level.
    std::vector<uint8_t> message;
    // Built from the inside out: the first round wraps an empty message, giving 0C 00, and each
    // later round wraps the result so far. With 66 levels, two are still unopened when the limit
    // of 64 is reached, so the refusal cannot come from running out of data.
    for (int level = 0; level < YBinaryDecoder::kMaxNestingDepth + 2; ++level) {
        std::vector<uint8_t> outer = {0x0C};
        // Ten bytes are the longest varint the decoder accepts.
        uint8_t length[10];
        const uint32_t n =
            YBinaryEncoder::putVarint(length, YBinaryEncoder::signedMapping(int64_t(message.size())));
        outer.insert(outer.end(), length, length + n);
        outer.insert(outer.end(), message.begin(), message.end());
        message.swap(outer);
    }
    YSmartPtr<YBinaryDecoder> root = YMake<YBinaryDecoder>();
    ASSERT_EQ(root->setData(message.data(), message.size()), 0);
    YSmartPtr<MDataDecoder> current(root.get());
    int depth = 0;
    YResult result = 0;
    while (true) {
        YSmartPtr<MDataDecoder> next;
        result = current->decodeNested(&next, 0, 0);
        if (result < 0) break;
        // The previous decoder may go away here: the nested one points into message, not into its
        // parent, so only message has to stay alive and unchanged.
        current = next;
        ++depth;
    }
    // The code matters: a missing nested field would have ended the loop with -9, while -1
    // together with the exact depth shows that the limit did.
    EXPECT_EQ(result, kYResultFail);
    EXPECT_EQ(depth, YBinaryDecoder::kMaxNestingDepth);
}

} // namespace
