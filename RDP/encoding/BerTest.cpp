#include "RDP/encoding/Ber.h"
#include "RDP/encoding/Der.h"
#include "RDP/encoding/Er.h"

#include "RDP/encoding/StreamForTests.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <memory>

namespace {

using halvane::test::hex;

using stream_for_tests::Reading;
using stream_for_tests::written;

// One record of the kinds the connect PDUs and the CredSSP request use, as a pyasn1 schema.
const char* recordSchema = "from pyasn1.type import univ, namedtype, tag\n"
                           "class Rec(univ.Sequence):\n"
                           "    componentType = namedtype.NamedTypes(\n"
                           "        namedtype.NamedType(\"i\", univ.Integer()),\n"
                           "        namedtype.NamedType(\"o\", univ.OctetString()),\n"
                           "        namedtype.NamedType(\"b\", univ.Boolean()),\n"
                           "        namedtype.NamedType(\"e\", univ.Enumerated()),\n"
                           "        namedtype.NamedType(\"c\", univ.Integer().subtype(explicitTag=tag.Tag(\n"
                           "            tag.tagClassContext, tag.tagFormatConstructed, 2))))\n";

const std::vector<uint8_t> octets = halvane::test::patternBytes(300, 7);

} // namespace

TEST(Ber, WritersProduceTheExpectedBytes)
{
    const std::pair<std::function<void(wStream*)>, std::string> cases[] = {
        {[](wStream* s) { ber_write_integer(s, 127); }, "02017f"},
        {[](wStream* s) { ber_write_integer(s, 128); }, "02020080"},
        {[](wStream* s) { ber_write_integer(s, 0x8000); }, "0203008000"},
        {[](wStream* s) { ber_write_integer(s, 0x12345678); }, "020412345678"},
        {[](wStream* s) { ber_write_length(s, 127); }, "7f"},
        {[](wStream* s) { ber_write_length(s, 255); }, "81ff"},
        {[](wStream* s) { ber_write_length(s, 256); }, "820100"},
        {[](wStream* s) { ber_write_BOOL(s, TRUE); }, "0101ff"},
        {[](wStream* s) { ber_write_BOOL(s, FALSE); }, "010100"},
        {[](wStream* s) { ber_write_enumerated(s, 3, 4); }, "0a0103"},
        {[](wStream* s) { ber_write_application_tag(s, 101, 5); }, "7f6505"},
        {[](wStream* s) { ber_write_application_tag(s, 2, 5); }, "6205"},
        {[](wStream* s) { ber_write_contextual_tag(s, 2, 3, BER_CONSTRUCT); }, "a203"},
        {[](wStream* s) { ber_write_contextual_tag(s, 2, 3, BER_PRIMITIVE); }, "8203"},
        {[](wStream* s) { ber_write_sequence_tag(s, 200); }, "3081c8"},
        {[](wStream* s) { ber_write_octet_string(s, reinterpret_cast<const unsigned char*>("ab"), 2); },
         "04026162"},
        {[](wStream* s) { er_write_length(s, 200, FALSE); }, "8200c8"},
        {[](wStream* s) { er_write_length(s, 200, TRUE); }, "81c8"},
        {[](wStream* s) { er_write_integer(s, -1); }, "0201ff"},
        {[](wStream* s) { er_write_integer(s, 0x1234); }, "02021234"},
        {[](wStream* s) { er_write_integer(s, 0x12345); }, "020400012345"},
    };
    for (const auto& [write, expected] : cases)
        EXPECT_EQ(written(write), expected);
}

TEST(Ber, SizesMatchWhatIsWritten)
{
    for (int length : {0, 127, 128, 255, 256, 0xFFFF}) {
        wStream s;
        ASSERT_TRUE(s.initWithCapacity(8));
        EXPECT_EQ(ber_write_length(&s, length), _ber_sizeof_length(length));
        EXPECT_EQ(ber_sizeof_sequence_tag(length), 1 + _ber_sizeof_length(length));
        EXPECT_EQ(der_skip_octet_string(length), ber_sizeof_octet_string(length));
        // The content of an element is what remains of its total size without tag and length.
        EXPECT_EQ(der_get_content_length(ber_sizeof_sequence(length)), length) << length;
        EXPECT_EQ(er_get_content_length(er_skip_sequence(length)), length) << length;
        wStream e;
        ASSERT_TRUE(e.initWithCapacity(8));
        EXPECT_EQ(er_write_length(&e, length, FALSE), _er_skip_length(length));
    }
    for (unsigned int value : {0u, 0x7Fu, 0x80u, 0x7FFFu, 0x8000u, 0x7FFFFFu, 0x800000u, 0xFFFFFFFFu}) {
        wStream s;
        ASSERT_TRUE(s.initWithCapacity(8));
        EXPECT_EQ(ber_write_integer(&s, value), ber_sizeof_integer(value));
        EXPECT_EQ(int(ws_position(&s)), ber_sizeof_integer(value));
    }
    for (int value : {0, -128, 127, 128, -32768, 32767, 32768, -40000}) {
        wStream s;
        ASSERT_TRUE(s.initWithCapacity(8));
        EXPECT_EQ(er_write_integer(&s, value), er_skip_integer(value));
    }
}

TEST(Ber, ReadersTakeTheThreeLengthFormsAndPutBackWhatTheyRefuse)
{
    int length = 0;
    const std::pair<std::string, int> lengths[] = {{"7f", 127}, {"81ff", 255}, {"820100", 256}};
    for (const auto& [bytes, expected] : lengths) {
        Reading r(bytes);
        ASSERT_TRUE(ber_read_length(&r.stream, &length)) << bytes;
        EXPECT_EQ(length, expected);
    }
    // Lengths of other forms, lengths and integers running past the data, integer lengths 0 and 5.
    unsigned int integer = 0;
    signed char flag = 0;
    unsigned char enumerated = 0;
    const std::pair<std::function<BOOL(wStream*)>, std::string> refused[] = {
        {[&](wStream* s) { return ber_read_length(s, &length); }, "83010000"},
        {[&](wStream* s) { return ber_read_length(s, &length); }, "8401000000"},
        {[&](wStream* s) { return ber_read_length(s, &length); }, "8201"},
        {[&](wStream* s) { return ber_read_length(s, &length); }, "81"},
        {[&](wStream* s) { return ber_read_length(s, &length); }, ""},
        {[&](wStream* s) { return ber_read_integer(s, &integer); }, "020412"},
        {[&](wStream* s) { return ber_read_integer(s, &integer); }, "0200"},
        {[&](wStream* s) { return ber_read_integer(s, &integer); }, "02050102030405"},
        {[&](wStream* s) { return ber_read_integer(s, &integer); }, "0302ffff"},
        {[&](wStream* s) { return ber_read_contextual_tag(s, 3, &length, BER_CONSTRUCT); }, "a203"},
        {[&](wStream* s) { return ber_read_sequence_tag(s, &length); }, "3082"},
        {[&](wStream* s) { return ber_read_BOOL(s, &flag); }, "0102ffff"},
        {[&](wStream* s) { return ber_read_BOOL(s, &flag); }, "0101"},
        {[&](wStream* s) { return ber_read_enumerated(s, &enumerated, 3); }, "0a0103"},
        {[&](wStream* s) { return ber_read_application_tag(s, 101, &length); }, "7f64"},
        {[&](wStream* s) { return er_read_integer(s, &integer); }, "0204"},
    };
    for (const auto& [read, bytes] : refused) {
        Reading r(bytes);
        EXPECT_FALSE(read(&r.stream)) << bytes;
        EXPECT_EQ(r.position(), 0u) << bytes;
    }
    Reading lenient("01017f");
    ASSERT_TRUE(ber_read_BOOL(&lenient.stream, &flag));
    EXPECT_EQ(flag, TRUE);
    Reading skipped("020412345678");
    EXPECT_TRUE(ber_read_integer(&skipped.stream, nullptr));
    EXPECT_EQ(skipped.position(), 6u);
}

TEST(Ber, UnsupportedIntegerLengthsAreReportedOnStandardError)
{
    unsigned int integer = 0;
    Reading eight("02080102030405060708");
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_FALSE(ber_read_integer(&eight.stream, &integer));
    EXPECT_EQ(diagnostics->messagesOf("hrdp.encoding"),
              "ber_read_integer: should implement reading an 8 bytes integer\n");
    Reading five("02050102030405");
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_FALSE(ber_read_integer(&five.stream, &integer));
    EXPECT_EQ(diagnostics->messagesOf("hrdp.encoding"),
              "ber_read_integer: should implement reading an integer with length=5\n");
}

TEST(Ber, OurRecordDecodesWithPyasn1)
{
    HALVANE_REQUIRE(halvane::test::trimmed(halvane::test::runPython("import pyasn1\nprint(1)", {})) == "1",
                    "python3-pyasn1 missing");
    const int content = ber_sizeof_integer(0x12345678) + ber_sizeof_octet_string(int(octets.size())) + 3 + 3 +
                        ber_sizeof_contextual_tag(3) + 3;
    wStream s;
    ASSERT_TRUE(s.initWithCapacity(uint64_t(ber_sizeof_sequence(content))));
    ber_write_sequence_tag(&s, content);
    ber_write_integer(&s, 0x12345678);
    ber_write_octet_string(&s, octets.data(), int(octets.size()));
    ber_write_BOOL(&s, TRUE);
    ber_write_enumerated(&s, 3, 4);
    ber_write_contextual_tag(&s, 2, 3, BER_CONSTRUCT);
    ber_write_integer(&s, 5);
    ASSERT_EQ(int(ws_position(&s)), ber_sizeof_sequence(content));

    const std::string script =
        std::string(recordSchema) +
        "import sys\nfrom pyasn1.codec.der import decoder, encoder\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "rec, rest = decoder.decode(data, asn1Spec=Rec())\n"
        "print(int(rec[\"i\"]), bytes(rec[\"o\"]).hex(), bool(rec[\"b\"]), int(rec[\"e\"]),"
        " int(rec[\"c\"]), len(rest), encoder.encode(rec) == data)\n";
    const std::string out = halvane::test::trimmed(
        halvane::test::runPython(script, std::vector<uint8_t>(s.data, s.data + ws_position(&s))));
    EXPECT_EQ(out, "305419896 " + hex(octets.data(), octets.size()) + " True 3 5 0 True");
}

TEST(Ber, Pyasn1RecordReadsBack)
{
    HALVANE_REQUIRE(halvane::test::trimmed(halvane::test::runPython("import pyasn1\nprint(1)", {})) == "1",
                    "python3-pyasn1 missing");
    const std::string script =
        std::string(recordSchema) +
        "import sys\nfrom pyasn1.codec.der import encoder\n"
        "rec = Rec()\nrec[\"i\"] = 128\nrec[\"o\"] = open(sys.argv[1], \"rb\").read()\n"
        "rec[\"b\"] = False\nrec[\"e\"] = 2\nrec[\"c\"] = 0x8000\n"
        "print(encoder.encode(rec).hex())\n";
    Reading r(halvane::test::trimmed(halvane::test::runPython(script, octets)));
    ASSERT_GT(r.bytes.size(), octets.size());
    int length = 0;
    ASSERT_TRUE(ber_read_sequence_tag(&r.stream, &length));
    EXPECT_EQ(uint64_t(length), ws_remaining(&r.stream));
    unsigned int integer = 0;
    ASSERT_TRUE(ber_read_integer(&r.stream, &integer));
    EXPECT_EQ(integer, 128u);
    ASSERT_TRUE(ber_read_octet_string_tag(&r.stream, &length));
    ASSERT_EQ(size_t(length), octets.size());
    EXPECT_EQ(memcmp(r.stream.cursor, octets.data(), octets.size()), 0);
    ws_advance(&r.stream, uint64_t(length));
    signed char flag = TRUE;
    ASSERT_TRUE(ber_read_BOOL(&r.stream, &flag));
    EXPECT_EQ(flag, FALSE);
    unsigned char enumerated = 0;
    ASSERT_TRUE(ber_read_enumerated(&r.stream, &enumerated, 4));
    EXPECT_EQ(enumerated, 2);
    // A wrong context tag is put back, so the right one can be tried on the same byte.
    EXPECT_FALSE(ber_read_contextual_tag(&r.stream, 3, &length, BER_CONSTRUCT));
    ASSERT_TRUE(ber_read_contextual_tag(&r.stream, 2, &length, BER_CONSTRUCT));
    ASSERT_TRUE(ber_read_integer(&r.stream, &integer));
    EXPECT_EQ(integer, 0x8000u);
    EXPECT_EQ(ws_remaining(&r.stream), 0u);
}
