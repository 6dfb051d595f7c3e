/*
 * Checks the Annex B to AVCC converter on hand-written NAL units and on streams encoded by x264.
 * The hand-written tests join units behind start codes, convert them and compare the frames and
 * the avcC record with bytes built separately by the helpers. The tests on encoded streams take
 * their expected answers from outside the converter: from Python scripts and from the MP4 that
 * ffmpeg writes. The tests share no converter, because its output type lives on from one input to
 * the next and would carry over.
 */
#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/H264TestStream.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The low five bits of a unit's first byte are its type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS),
// 0x65 gives 5 (IDR slice), 0x41 gives 1 (other slice) and 0x09 gives 9 (delimiter). No unit ends
// in a zero byte, which could be taken for part of the start code behind it.
const Bytes kAnnexBTestSPS = {0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5, 0x84};
const Bytes kAnnexBTestPPS = {0x68, 0xCE, 0x3C, 0x80};
const Bytes kAnnexBTestIDR = {0x65, 0x88, 0x84, 0x00, 0x33};
const Bytes kAnnexBTestSlice = {0x41, 0x9A, 0x02, 0x04};
const Bytes kAnnexBTestAUD = {0x09, 0xF0};

// Joins NAL units, each behind a start code of the given size.
Bytes annexBTestJoin(std::initializer_list<std::pair<int, Bytes>> units)
{
    Bytes out;
    for (const auto& [size, unit] : units) {
        // Size 4 gives three zeros and the 1, size 3 gives two zeros and the 1.
        out.insert(out.end(), size_t(size - 1), 0);
        out.push_back(1);
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// Builds the expected frame: each unit behind its length in four bytes, high byte first. The five
// bytes of the IDR unit become 00 00 00 05 65 88 84 00 33.
Bytes annexBTestAVCC(std::initializer_list<Bytes> units)
{
    Bytes out;
    for (const Bytes& unit : units) {
        const size_t n = unit.size();
        out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// An object that is no media sample gives no bytes, so the comparison in the test fails instead of
// reading through null.
Bytes annexBTestSampleBytes(YObject* object)
{
    auto* sample = YCastPtr<YMediaSample>(object);
    if (!sample) return {};
    return Bytes(sample->bytes(), sample->bytes() + sample->length());
}

// A null type and a type without the record both come back empty; a test that expects a record
// then fails on the comparison or on the size.
Bytes annexBTestRecord(const YMediaType* type)
{
    YSmartPtr<YData> record = type ? type->dataAttribute(kYMediaAttributeExtraDataAVCC) : nullptr;
    if (!record) return {};
    const auto* bytes = static_cast<const uint8_t*>(record->bytes());
    return Bytes(bytes, bytes + record->length());
}

// The parameter sets must go into the type's record and not into the frame, which holds the IDR
// slice alone.
TEST(YAnnexB2AVCCConverter, ParameterSetsAndSliceGiveOneFrameAndANewType)
{
    auto converter = YAnnexB2AVCCConverter::create();
    const Bytes input = annexBTestJoin({{4, kAnnexBTestSPS}, {4, kAnnexBTestPPS}, {3, kAnnexBTestIDR}});
    bool changed = false;
    YSmartPtr<YMutableArray> frames = converter->convertToArray(input.data(), input.size(), 640, 480, false, &changed);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->count(), 1u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(annexBTestSampleBytes(frames->objectAtIndex(0)), annexBTestAVCC({kAnnexBTestIDR}));
    auto* sample = frames->objectAtIndexAs<YMediaSample>(0).get();
    // convertToArray takes no time, and its samples carry -1 to say so.
    EXPECT_EQ(sample->time(), -1.0);
    const YMediaType* type = sample->mediaType();
    ASSERT_EQ(type, converter->outputType());
    EXPECT_EQ(type->kind(), kYMediaKindVideo);
    EXPECT_EQ(type->format(), kYMediaFormatAVCC);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), 640);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeHeight), 480);
    // The three bytes after the version are copied from bytes 1 to 3 of the SPS. The low two bits
    // of 0xFF hold the length size less one (3, so 4 bytes), the low five bits of 0xE1 the SPS
    // count (1), and the next two bytes the SPS length (10).
    Bytes record = {1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, uint8_t(kAnnexBTestSPS.size())};
    record.insert(record.end(), kAnnexBTestSPS.begin(), kAnnexBTestSPS.end());
    // One PPS with a two-byte length of 4; the whole record is 8 + 10 + 3 + 4 = 25 bytes.
    record.insert(record.end(), {1, 0, uint8_t(kAnnexBTestPPS.size())});
    record.insert(record.end(), kAnnexBTestPPS.begin(), kAnnexBTestPPS.end());
    EXPECT_EQ(annexBTestRecord(type), record);
}

TEST(YAnnexB2AVCCConverter, EveryBufferWithBothSetsRebuildsTheTypeAndSlicesKeepIt)
{
    auto converter = YAnnexB2AVCCConverter::create();
    const Bytes withSets = annexBTestJoin({{4, kAnnexBTestSPS}, {4, kAnnexBTestPPS}, {4, kAnnexBTestIDR}});
    const Bytes slices = annexBTestJoin({{4, kAnnexBTestSlice}});
    bool changed = false;
    ASSERT_TRUE(converter->convertToArray(withSets.data(), withSets.size(), 64, 48, false, &changed));
    // Holding the first type keeps it alive while the converter replaces it, so a new type can't
    // turn up at the same address and make the pointer comparison below meaningless.
    YSmartPtr<YMediaType> first = converter->outputType();
    ASSERT_TRUE(converter->convertToArray(withSets.data(), withSets.size(), 64, 48, false, &changed));
    // The sets are the same bytes as before and the type is still replaced: the converter doesn't
    // compare them with the last ones.
    EXPECT_TRUE(changed);
    EXPECT_NE(converter->outputType(), first.get());
    YSmartPtr<YMediaType> second = converter->outputType();
    YSmartPtr<YMutableArray> frames = converter->convertToArray(slices.data(), slices.size(), 64, 48, false, &changed);
    ASSERT_TRUE(frames);
    // The flag was true after the call before, so this also shows that convert resets it when the
    // type stays.
    EXPECT_FALSE(changed);
    EXPECT_EQ(converter->outputType(), second.get());
    EXPECT_EQ(frames->objectAtIndexAs<YMediaSample>(0)->mediaType(), second.get());
    // A new size makes a type of that size, without a record to go with it.
    ASSERT_TRUE(converter->convertToArray(slices.data(), slices.size(), 128, 96, false, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(converter->outputType()->intAttribute(kYMediaAttributeWidth), 128);
}

// The PPS sits between two slices of one frame and is kept there, while the delimiter ends that
// frame and appears in neither. Start codes of 3 and 4 bytes are mixed, since their size must
// leave no trace in the output.
TEST(YAnnexB2AVCCConverter, DelimitersSplitFramesAndSetsBetweenSlicesStayInTheFrame)
{
    auto converter = YAnnexB2AVCCConverter::create();
    const Bytes input = annexBTestJoin({{4, kAnnexBTestIDR}, {3, kAnnexBTestPPS}, {3, kAnnexBTestSlice},
                                        {4, kAnnexBTestAUD}, {4, kAnnexBTestSlice}});
    YSmartPtr<YMutableArray> out = YMutableArray::array();
    bool changed = true;
    ASSERT_EQ(converter->convert(input.data(), input.size(), 32, 32, false, 2.5, &changed, out.get()), 0);
    ASSERT_EQ(out->count(), 2u);
    // The first frame is (4 + 5) + (4 + 4) + (4 + 4) = 25 bytes; the second is the last slice
    // alone, 8 bytes.
    EXPECT_EQ(annexBTestSampleBytes(out->objectAtIndex(0)),
              annexBTestAVCC({kAnnexBTestIDR, kAnnexBTestPPS, kAnnexBTestSlice}));
    EXPECT_EQ(annexBTestSampleBytes(out->objectAtIndex(1)), annexBTestAVCC({kAnnexBTestSlice}));
    auto* sample = out->objectAtIndexAs<YMediaSample>(1).get();
    EXPECT_EQ(sample->time(), 2.5);
    EXPECT_TRUE(sample->flags() & kYMediaSampleTimeValid);
    // The type carries no record: the buffer had no SPS.
    EXPECT_FALSE(converter->outputType()->hasAttribute(kYMediaAttributeExtraDataAVCC));
}

TEST(YAnnexB2AVCCConverter, RefusesBuffersWithoutStartCodesAndBadSizes)
{
    const Bytes good = annexBTestJoin({{4, kAnnexBTestIDR}});
    // Holds two zeros followed by 2 and then 1, which comes close to a start code but is none.
    const Bytes noStartCode = {0x65, 0x88, 0x84, 0x00, 0x33, 0x00, 0x00, 0x02, 0x01};
    // A complete start code with no byte behind it has no NAL header and counts as no unit.
    const Bytes tooShort = {0x00, 0x00, 0x01};
    // The same with bytes in front: what precedes the first start code must not be taken for a
    // unit.
    const Bytes startCodeAtEnd = {0x65, 0x88, 0x00, 0x00, 0x01};
    // Each row breaks one condition: null bytes, a length of 0, three buffers without a usable
    // start code, a width of 0 and a negative height.
    struct Case {
        const uint8_t* bytes;
        size_t length;
        int32_t width;
        int32_t height;
    } cases[] = {{nullptr, 8, 16, 16},          {good.data(), 0, 16, 16},
                 {noStartCode.data(), noStartCode.size(), 16, 16}, {tooShort.data(), tooShort.size(), 16, 16},
                 {startCodeAtEnd.data(), startCodeAtEnd.size(), 16, 16},
                 {good.data(), good.size(), 0, 16},  {good.data(), good.size(), 16, -1}};
    for (const Case& c : cases) {
        // A new converter for each row keeps one refusal from influencing the next.
        auto converter = YAnnexB2AVCCConverter::create();
        YSmartPtr<YMutableArray> out = YMutableArray::array();
        // Starting from true proves that a refused call clears the flag and doesn't just leave it
        // alone.
        bool changed = true;
        EXPECT_EQ(converter->convert(c.bytes, c.length, c.width, c.height, false, 0, &changed, out.get()), -1);
        EXPECT_EQ(out->count(), 0u);
        EXPECT_FALSE(changed);
        EXPECT_FALSE(converter->convertToArray(c.bytes, c.length, c.width, c.height, false, &changed));
    }
}

// An access-unit splitter of its own: Annex B split at start codes, access units at delimiters,
// each printed as the hex of its slices in AVCC form, one line per access unit.
const char* const kAnnexBTestPythonSplitter = R"PY(
import re, sys
data = open(sys.argv[1], "rb").read()
starts = [m.start() for m in re.finditer(b"\x00\x00\x01", data)]
units = []
for i, s in enumerate(starts):
    end = starts[i + 1] if i + 1 < len(starts) else len(data)
    unit = data[s + 3:end]
    if i + 1 < len(starts) and unit.endswith(b"\x00"):
        unit = unit[:-1]
    units.append(unit)
aus = []
for unit in units:
    kind = unit[0] & 31
    if kind == 9:
        aus.append(b"")
    elif kind in (1, 5):
        aus[-1] += len(unit).to_bytes(4, "big") + unit
for au in aus:
    print(au.hex())
)PY";

// Delimiters are needed here because the Python splitter opens an access unit only at one; a slice
// before the first would find no unit to join. It keeps slices alone, so equality also demands
// that parameter sets and other units stay out of these frames.
TEST(YAnnexB2AVCCConverter, X264StreamsSplitIntoTheirAccessUnits)
{
    HALVANE_REQUIRE_TOOL("x264");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    for (const char* profile : {"baseline", "main"}) {
        SCOPED_TRACE(profile);
        const auto stream = halvane::test::x264TestStream(std::string("--profile ") + profile + " --aud --slices 2 --keyint 4",
                                                          96, 64, 6);
        ASSERT_FALSE(stream.annexB.empty());
        auto converter = YAnnexB2AVCCConverter::create();
        bool changed = false;
        YSmartPtr<YMutableArray> frames =
            converter->convertToArray(stream.annexB.data(), stream.annexB.size(), 96, 64, false, &changed);
        ASSERT_TRUE(frames);
        EXPECT_TRUE(changed);
        std::string ours;
        for (uint64_t i = 0; i < frames->count(); ++i) {
            const Bytes frame = annexBTestSampleBytes(frames->objectAtIndex(i));
            // One line of hex for each frame, in the form the script prints its access units.
            ours += halvane::test::hex(frame.data(), frame.size()) + "\n";
        }
        const std::string theirs = halvane::test::runPython(kAnnexBTestPythonSplitter, stream.annexB);
        // Two slices for each of the six pictures make twelve slice units; a converter that made a
        // frame of each slice would miss this count.
        EXPECT_EQ(frames->count(), 6u);
        EXPECT_EQ(halvane::test::trimmed(ours), halvane::test::trimmed(theirs));
    }
}

// Baseline suits the comparison because its avcC record ends after the PPS, without the extra
// fields that the high profiles add.
TEST(YAnnexB2AVCCConverter, RecordOfABaselineStreamEqualsTheOneFfmpegWritesIntoMP4)
{
    HALVANE_REQUIRE_TOOL("x264");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    const auto stream = halvane::test::x264TestStream("--profile baseline", 128, 96, 3);
    ASSERT_FALSE(stream.annexB.empty());
    const std::string base = halvane::test::testHome() + "/record";
    ASSERT_TRUE(halvane::test::writeTestFile(base + ".264", stream.annexB));
    // Copying the stream without encoding it again leaves the parameter sets as x264 wrote them.
    ASSERT_TRUE(halvane::test::runQuietly("ffmpeg -nostdin -y -f h264 -i " + base + ".264 -c copy " + base + ".mp4"));
    // The box size stands in the four bytes before the name and counts both itself and the name. A
    // box of 33 bytes thus yields 33 - 8 = 25 bytes of record.
    const std::string theirs = halvane::test::runPython(
        "import sys\n"
        "d = open(sys.argv[1], \"rb\").read()\n"
        "i = d.find(b\"avcC\")\n"
        "n = int.from_bytes(d[i - 4:i], \"big\")\n"
        "print(d[i + 4:i - 4 + n].hex())\n",
        halvane::test::readTestFile(base + ".mp4"));
    auto converter = YAnnexB2AVCCConverter::create();
    bool changed = false;
    // The SPS patch stays off, as a changed flag bit would make the record differ from ffmpeg's.
    ASSERT_TRUE(converter->convertToArray(stream.annexB.data(), stream.annexB.size(), 128, 96, false, &changed));
    const Bytes record = annexBTestRecord(converter->outputType());
    EXPECT_EQ(halvane::test::hex(record.data(), record.size()), halvane::test::trimmed(theirs));
}

// Prints the bit position of gaps_in_frame_num_value_allowed_flag in the SPS (from its NAL
// header byte) of the first line's hex, then the positions where the second line's SPS differs.
const char* const kAnnexBTestPythonSPSReader = R"PY(
import sys
lines = open(sys.argv[1]).read().split()
a, b = bytes.fromhex(lines[0]), bytes.fromhex(lines[1])
class Bits:
    def __init__(self, data, pos):
        self.data, self.pos = data, pos
    def u(self, n):
        v = 0
        for _ in range(n):
            v = v << 1 | (self.data[self.pos // 8] >> (7 - self.pos % 8)) & 1
            self.pos += 1
        return v
    def ue(self):
        z = 0
        while self.u(1) == 0:
            z += 1
        return (1 << z) - 1 + self.u(z)
r = Bits(a, 32)
profile = a[1]
r.ue()
if profile in (100, 110, 122, 244, 44, 83, 86, 118, 128, 138):
    chroma = r.ue()
    if chroma == 3:
        r.u(1)
    r.ue(); r.ue(); r.u(1)
    if r.u(1):
        raise SystemExit("scaling lists")
r.ue()
poc = r.ue()
if poc == 0:
    r.ue()
elif poc == 1:
    r.u(1); r.ue(); r.ue()
    for _ in range(r.ue()):
        r.ue()
r.ue()
diff = [i for i in range(len(a) * 8) if (a[i // 8] >> (7 - i % 8) & 1) != (b[i // 8] >> (7 - i % 8) & 1)]
print(r.pos, a[r.pos // 8] >> (7 - r.pos % 8) & 1, len(a) == len(b), diff)
)PY";

// The high profile adds chroma and bit depth fields ahead of the flag, so the three profiles lead
// the patch through SPS layouts of different shape.
TEST(YAnnexB2AVCCConverter, PatchSetsOnlyTheGapsFlagOfTheSPS)
{
    HALVANE_REQUIRE_TOOL("x264");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    for (const char* options : {"--profile baseline", "--profile main", "--profile high"}) {
        SCOPED_TRACE(options);
        const auto stream = halvane::test::x264TestStream(options, 64, 48, 1);
        ASSERT_FALSE(stream.annexB.empty());
        std::vector<YAnnexB2AVCCConverter::NALUnit> units;
        ASSERT_TRUE(YAnnexB2AVCCConverter::findNALUnits(stream.annexB.data(), stream.annexB.size(), units));
        Bytes sps;
        for (const auto& unit : units) {
            const uint8_t* payload = stream.annexB.data() + unit.start + unit.startCodeSize;
            // A unit's length includes its start code: length 14 with a code of 4 leaves 10 bytes
            // of SPS.
            if ((payload[0] & 0x1F) == 7) sps.assign(payload, payload + unit.length - unit.startCodeSize);
        }
        ASSERT_FALSE(sps.empty());
        auto converter = YAnnexB2AVCCConverter::create();
        bool changed = false;
        ASSERT_TRUE(converter->convertToArray(stream.annexB.data(), stream.annexB.size(), 64, 48, true, &changed));
        const Bytes record = annexBTestRecord(converter->outputType());
        ASSERT_GE(record.size(), 8u + sps.size());
        // The SPS begins at byte 8 of the record, behind six fixed bytes and its two-byte length.
        // The patch sets a bit in place, so the original size still fits.
        const Bytes patched(record.begin() + 8, record.begin() + 8 + long(sps.size()));
        const std::string lines = halvane::test::hex(sps.data(), sps.size()) + "\n" +
                                  halvane::test::hex(patched.data(), patched.size()) + "\n";
        const std::string answer = halvane::test::trimmed(
            halvane::test::runPython(kAnnexBTestPythonSPSReader, Bytes(lines.begin(), lines.end())));
        // The flag is 0 in the input and the one bit that differs.
        const std::string position = answer.substr(0, answer.find(' '));
        // The script prints the flag's position, its old value, whether the sizes agree and the
        // differing bits. A flag at bit 50 must give "50 0 True [50]".
        EXPECT_EQ(answer, position + " 0 True [" + position + "]");
    }
}

TEST(YAnnexB2AVCCConverter, PatchRefusesCutAndOverlongCodes)
{
    // Cut inside the Exp-Golomb code of log2_max_frame_num_minus4.
    Bytes cut = {0x67, 0x42, 0xC0, 0x1E, 0x80 | 0x00};
    const Bytes cutBefore = cut;
    // The last byte is 1 followed by seven zeros: the 1 is a complete code for the SPS id, and the
    // zeros open a code whose first one bit never comes.
    EXPECT_FALSE(YAnnexB2AVCCConverter::patchSPS(cut.data(), cut.size()));
    EXPECT_EQ(cut, cutBefore);
    // 32 zero bits before the first one.
    Bytes zeros = {0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF};
    EXPECT_FALSE(YAnnexB2AVCCConverter::patchSPS(zeros.data(), zeros.size()));
    // Three bytes end before the level byte, so there isn't even a first code to read.
    EXPECT_FALSE(YAnnexB2AVCCConverter::patchSPS(zeros.data(), 3));
    // Five codes of one bit each, then the flag.
    Bytes shortest = {0x67, 0x42, 0xC0, 0x1E, 0xF8};
    EXPECT_TRUE(YAnnexB2AVCCConverter::patchSPS(shortest.data(), shortest.size()));
    // 0xF8 is 1111 1000; the sixth bit is the flag, and setting it gives 1111 1100, 0xFC.
    EXPECT_EQ(shortest.back(), 0xFC);
}

} // namespace
