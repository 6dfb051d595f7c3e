/*
 * Checks the encoder's bytes in three ways: against fixed hex strings, through a separate Python
 * reader, and by decoding them with YBinaryDecoder. StreamEncoder collects a stream encoder's
 * output in memory, FailingStream supplies write errors, and Node is the codable object that leads
 * through nested messages. Node passes its child to encodeObject, which calls Node again with a
 * fresh encoder, so a chain of nodes exercises the recursion. Each test builds its own encoder,
 * and no state passes between tests.
 */
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"

#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using crypto_test::hex;

// A protocol writer's set-up: an encoder over a data stream.
struct StreamEncoder {
    // Members are initialised in the order of declaration, and each one is built from the one
    // before, so this order must stay.
    YSmartPtr<YMutableData> data = YMutableData::data();
    YSmartPtr<YDataOutputStream> stream = YMake<YDataOutputStream>(data.get());
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>(stream.get());

    std::vector<uint8_t> bytes() const
    {
        // Copies the bytes written so far; later writes do not show in the returned vector.
        const uint8_t* b = static_cast<const uint8_t*>(data->bytes());
        return std::vector<uint8_t>(b, b + data->length());
    }
    std::string hexBytes() const { return hex(data->bytes(), data->length()); }
};

// An output stream that refuses every write.
class FailingStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YOutputStream::cast(name);
    }
    // The failure test looks for this exact value, which shows that the encoder hands on the
    // stream's code and does not replace it with its own.
    YResult write(const void*, uint64_t) override { return -109; }
};
const YClassName FailingStream::kClassName = "FailingStream";

// A reader of the format written independently in Python from the format's description: one
// "field:wiretype=value" item per field; integers as "zigzag,raw", nested messages in braces.
const char* kPythonReader = R"PY(
import struct, sys
def varint(b, p):
    n = 0; s = 0
    while True:
        c = b[p]; p += 1; n |= (c & 0x7f) << s; s += 7
        if not c & 0x80: return n, p
def zz(n): return (n >> 1) ^ -(n & 1)
def parse(b):
    p = 0; out = []
    while p < len(b):
        k, p = varint(b, p); k = zz(k); f = k >> 3; t = k & 7
        if t == 0:
            n, p = varint(b, p); v = "%d,%d" % (zz(n), n)
        elif t == 1:
            v = repr(struct.unpack("<f", b[p:p+4])[0]); p += 4
        elif t == 2:
            v = repr(struct.unpack("<d", b[p:p+8])[0]); p += 8
        elif t in (3, 4, 6):
            n, p = varint(b, p); size = zz(n); body = b[p:p+size]; p += size
            v = body.hex() if t == 3 else body.decode("utf-8") if t == 4 else "{" + parse(body) + "}"
        elif t == 5:
            v = "null"
        else:
            raise SystemExit("bad wire type")
        out.append("%d:%d=%s" % (f, t, v))
    return " ".join(out)
print(parse(open(sys.argv[1], "rb").read()))
)PY";

std::string pythonRead(const std::vector<uint8_t>& bytes)
{
    // Python's print ends the text with a newline that the expected strings do not have, hence the
    // trimming.
    return crypto_test::trimmed(crypto_test::runPython(kPythonReader, bytes));
}

TEST(YBinaryEncoder, WritesTheDocumentedExample)
{
    StreamEncoder out;
    EXPECT_EQ(out.encoder->encodeUInt8(8, 0), 0);
    EXPECT_EQ(out.encoder->encodeString(YString::stringWithUTF8String("abc"), 2), 0);
    // 00 is the key of field 0, 10 is 8 doubled, 28 is the key 2 x 8 + 4 = 20 doubled, 06 is the
    // length 3 doubled, and the three letters follow.
    EXPECT_EQ(out.hexBytes(), "00102806616263");
}

TEST(YBinaryEncoder, VarintBytesOfSignedAndUnsignedValues)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        YResult (*write)(YBinaryEncoder*);
        const char* hexBytes;
    };
    // Field 0 keeps the key to its wire type doubled (00, 02 or 04), so the rest of a row is the
    // payload. The value -64 maps to 127, the largest number that fits one varint byte. The null
    // object is a key alone: 1 x 8 + 5 = 13, doubled to 1a.
    const Case cases[] = {
        {"int64 -1", [](YBinaryEncoder* e) { return e->encodeInt64(-1, 0); }, "0001"},
        {"int32 300", [](YBinaryEncoder* e) { return e->encodeInt32(300, 0); }, "00d804"},
        {"int8 -64", [](YBinaryEncoder* e) { return e->encodeInt8(-64, 0); }, "007f"},
        {"uint32 max", [](YBinaryEncoder* e) { return e->encodeUInt32(0xFFFFFFFFu, 0); }, "00feffffff1f"},
        // Unsigned values of 2^63 and more carry the rotated top bit in the low bit.
        {"uint64 2^63", [](YBinaryEncoder* e) { return e->encodeUInt64(uint64_t(1) << 63, 0); }, "0001"},
        {"long field 3", [](YBinaryEncoder* e) { return e->encodeLong(1, 3); }, "3002"},
        {"empty bytes", [](YBinaryEncoder* e) { return e->encodeBytes(nullptr, 0, 1); }, "1600"},
        {"null object", [](YBinaryEncoder* e) { return e->encodeObject(nullptr, 1); }, "1a"},
        {"float 1.0", [](YBinaryEncoder* e) { return e->encodeFloat(1.0f, 0); }, "020000803f"},
        {"double -2", [](YBinaryEncoder* e) { return e->encodeDouble(-2.0, 0); }, "0400000000000000c0"},
    };
    for (const Case& c : cases) {
        // A new encoder for each row, so the hex string holds that row's field and nothing before
        // it.
        StreamEncoder out;
        EXPECT_EQ(c.write(out.encoder), 0) << c.what;
        EXPECT_EQ(out.hexBytes(), c.hexBytes) << c.what;
    }
}

TEST(YBinaryEncoder, NumbersAndObjectsByKind)
{
    StreamEncoder out;
    // encodeObject finds the number first and then its kind, so these four calls reach the signed,
    // unsigned, float and double writers in turn.
    EXPECT_EQ(out.encoder->encodeObject(YNumber::numberWithBool(true), 0), 0);
    EXPECT_EQ(out.encoder->encodeObject(YNumber::numberWithUnsignedLongLong(5), 1), 0);
    EXPECT_EQ(out.encoder->encodeObject(YNumber::numberWithFloat(0.5f), 2), 0);
    EXPECT_EQ(out.encoder->encodeObject(YNumber::numberWithDouble(0.25), 3), 0);
    const uint8_t raw[] = {1, 2};
    EXPECT_EQ(out.encoder->encodeObject(YData::dataWithBytes(raw, 2), 4), 0);
    // The fields take 2, 2, 5, 9 and 4 bytes. The last is key 46 (4 x 8 + 3 = 35, doubled), length
    // 04 and the two raw bytes.
    EXPECT_EQ(out.hexBytes(), "0002100a220000003f34000000000000d03f46040102");
    // An object that is none of the codable kinds writes nothing.
    EXPECT_EQ(out.encoder->encodeObject(YNull::null(), 9), kYResultFail);
    // Still the sum of the five fields above, so the refused object left not even a key behind. A
    // YNull object is thus not the same as a null pointer, which does write a field.
    EXPECT_EQ(out.data->length(), 22u);
    EXPECT_EQ(out.encoder->encodeNested(nullptr, 1), kYResultInvalidArguments);
}

// A small codable message: a type byte, a name and an optional child of the same kind.
class Node : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* base = YObject::cast(name)) return base;
        // encodeObject asks for this interface by name; without this branch it would refuse a Node
        // as not codable.
        if (name == MDataCoding::kClassName)
            return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
        return nullptr;
    }
    YResult encodeWithEncoder(MDataEncoder* encoder) override
    {
        YResult result = encoder->encodeUInt8(7, 0);
        // Absent members write no field at all, and the first result other than 0 stops the rest.
        if (result == 0 && name) result = encoder->encodeString(name, 1);
        // Leads back into this method for the child with a nested encoder, so a chain of children
        // has to end.
        if (result == 0 && child) result = encoder->encodeObject(child, 2);
        return result;
    }
    YResult decodeWithDecoder(MDataDecoder* decoder) override
    {
        uint8_t type = 0;
        YResult result = decoder->decodeUInt8(&type, 0, 0);
        // The type byte is required: a message without it, or with a value other than 7, is
        // rejected before the members are touched.
        if (result < 0 || type != 7) return kYResultFail;
        // The name is optional, so a failed read counts as no name and does not fail the message.
        if (decoder->decodeString(&name, 1, 0) < 0) name = nullptr;
        // The count is checked first so that a missing child ends the recursion as a success,
        // while a child that is there but cannot be opened is an error.
        if (decoder->countOfField(2)) {
            YSmartPtr<MDataDecoder> nested;
            if ((result = decoder->decodeNested(&nested, 2, 0)) < 0) return result;
            child = YMake<Node>();
            return child->decodeWithDecoder(nested);
        }
        return kYResultOK;
    }
    YSmartPtr<YString> name;
    YSmartPtr<Node> child;
};
const YClassName Node::kClassName = "Node";

TEST(YBinaryEncoder, IndependentReaderSeesEveryFieldAsWritten)
{
    HALVANE_REQUIRE_TOOL("python3");
    StreamEncoder out;
    YBinaryEncoder* e = out.encoder;
    ASSERT_EQ(e->encodeUInt8(8, 0), 0);
    ASSERT_EQ(e->encodeInt64(INT64_MIN, 1), 0);
    // All ones stay all ones under the rotation, and INT64_MIN maps to all ones too. Fields 1 and
    // 2 therefore read the same below, as the reader always undoes the signed mapping.
    ASSERT_EQ(e->encodeUInt64(UINT64_MAX, 2), 0);
    ASSERT_EQ(e->encodeInt16(-300, 3), 0);
    ASSERT_EQ(e->encodeFloat(1.5f, 4), 0);
    ASSERT_EQ(e->encodeDouble(-0.125, 5), 0);
    // The zero byte at the end shows that the length, not a terminator, bounds the data.
    const uint8_t raw[] = {0xde, 0xad, 0x00};
    ASSERT_EQ(e->encodeBytes(raw, 3, 6), 0);
    // Four characters in six UTF-8 bytes, so a length counted in characters would cut the text
    // short in the reader.
    ASSERT_EQ(e->encodeString(YString::stringWithUTF8String("gr\xc3\xbc\xc3\x9f"), 7), 0);
    ASSERT_EQ(e->encodeObject(nullptr, 8), 0);
    YSmartPtr<Node> node = YMake<Node>();
    node->name = YString::stringWithUTF8String("outer");
    node->child = YMake<Node>();
    // A field number this large needs a key of two bytes: 300 x 8 + 6 = 2406, doubled to 4812, is
    // past 127.
    ASSERT_EQ(e->encodeObject(node, 300), 0);
    YSmartPtr<MDataEncoder> empty = e->nestedEncoder();
    // An encoder that was never written to is a valid empty message, a key and a zero length,
    // shown as {} by the reader.
    ASSERT_EQ(e->encodeNested(empty, 9), 0);
    EXPECT_EQ(pythonRead(out.bytes()),
              "0:0=8,16 1:0=-9223372036854775808,18446744073709551615 "
              "2:0=-9223372036854775808,18446744073709551615 "
              "3:0=-300,599 4:1=1.5 5:2=-0.125 6:3=dead00 7:4=gr\xc3\xbc\xc3\x9f 8:5=null "
              "300:6={0:0=7,14 1:4=outer 2:6={0:0=7,14}} 9:6={}");
}

// Covers a field with its payload in the key's write, one with a separate body, and a bare key.
// For the bytes, the key's write already fails, so the body is never tried.
TEST(YBinaryEncoder, StreamFailureEndsTheField)
{
    YSmartPtr<FailingStream> failing = YMake<FailingStream>();
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>(failing.get());
    EXPECT_EQ(encoder->encodeUInt32(1, 0), -109);
    const uint8_t raw[] = {1};
    EXPECT_EQ(encoder->encodeBytes(raw, 1, 0), -109);
    EXPECT_EQ(encoder->encodeObject(nullptr, 0), -109);
}

TEST(YBinaryEncoder, CodableObjectRoundTripsThroughNestedMessages)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    YSmartPtr<Node> node = YMake<Node>();
    node->name = YString::stringWithUTF8String("a");
    node->child = YMake<Node>();
    node->child->child = YMake<Node>();
    node->child->child->name = YString::stringWithUTF8String("leaf");
    // Called on the node itself, not through encodeObject, so the outermost message has no key or
    // length around it and the decoder can start at its first field.
    ASSERT_EQ(node->encodeWithEncoder(encoder), 0);

    YBinaryDecoder decoder;
    ASSERT_EQ(decoder.setData(encoder->data()->bytes(), encoder->data()->length()), 0);
    YSmartPtr<Node> back = YMake<Node>();
    ASSERT_EQ(back->decodeWithDecoder(&decoder), 0);
    // Has to stop the test on failure, since the lines below follow these pointers.
    ASSERT_TRUE(back->name && back->child && back->child->child);
    EXPECT_STREQ(back->name->UTF8String(), "a");
    // The middle node was given no name, and its absence must survive the round trip beside a
    // child that is present.
    EXPECT_FALSE(back->child->name);
    EXPECT_STREQ(back->child->child->name->UTF8String(), "leaf");
    EXPECT_FALSE(back->child->child->child);
}

} // namespace
