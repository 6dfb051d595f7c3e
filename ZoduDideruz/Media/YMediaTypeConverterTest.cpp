/*
 * Checks the converter against hand-built records, headers that sox writes and parameter sets
 * whose avcC bytes are spelled out. The sound tests build or fetch a record, convert it and
 * compare the attributes and the captured log lines. The H.264 tests go from Annex B to avcC and
 * back, then damage a good record one field at a time and expect null.
 */
#include "ZoduDideruz/Media/YMediaTypeConverter.h"

#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Gives 18 bytes: the 16 that the converter reads and a trailing 2-byte size.
std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t align,
                                uint16_t bits)
{
    std::vector<uint8_t> record;
    // Appends the lowest byte first, whatever the host order; 48000 in 4 bytes becomes 80 BB 00
    // 00.
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) record.push_back(uint8_t(value >> (8 * i)));
    };
    // The comma operator runs these from left to right, which fixes the field order of the record.
    put(tag, 2), put(channels, 2), put(rate, 4), put(bytesPerSecond, 4), put(align, 2), put(bits, 2);
    put(0, 2); // the size of extra bytes, not read
    return record;
}

YSmartPtr<YMutableMediaType> convert(const std::vector<uint8_t>& record)
{
    return YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), record.size());
}

// The WAVEFORMATEX bytes of the "fmt " chunk of a WAV file that sox writes.
std::vector<uint8_t> soxFormatChunk(const std::string& options)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("halvane-wave-" + std::to_string(::getpid()) + ".wav");
    // The input is sox's null device (-n), cut to a hundredth of a second, since just the header
    // matters here.
    const std::string command = "sox -n -q " + options + " '" + file.string() + "' trim 0 0.01";
    // A failed run gives an empty chunk, which the caller's size assertion reports.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    // Chunks start at 12, behind "RIFF", the file size and "WAVE"; each has a 4-byte name and a
    // 4-byte size before its data.
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
        if (std::string(wav.begin() + at, wav.begin() + at + 4) == "fmt " && at + 8 + size <= wav.size())
            return std::vector<uint8_t>(wav.begin() + at + 8, wav.begin() + at + 8 + size);
        // RIFF pads a chunk of odd size with one byte that its size field leaves out, so a size of
        // 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

TEST(YMediaTypeConverter, PCMGivesItsFiveAttributes)
{
    // Has to exist before the conversion, so that the check for an empty log at the end covers it.
    halvane::test::LogCapture log;
    YSmartPtr<YMutableMediaType> type = convert(waveFormat(1, 2, 48000, 192000, 4, 16));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->kind(), kYMediaKindAudio);
    EXPECT_EQ(type->format(), kYMediaFormatPCM);
    // Exactly five, so the size attribute, which would override the calculation in frameSize,
    // isn't set.
    EXPECT_EQ(type->attributes()->count(), 5);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeChannels), 2);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeSampleRate), 48000);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeAvgBytesPerSec), 192000);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeBlockAlign), 4);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), 16);
    // One second of sound: 48000 samples, 2 channels, 2 bytes each.
    EXPECT_EQ(type->frameSize(), 192000);
    EXPECT_TRUE(log.records().empty());
}

TEST(YMediaTypeConverter, HeadersOfWavFilesThatSoxWrites)
{
    HALVANE_REQUIRE_TOOL("sox");
    struct Case {
        const char* options;
        int32_t channels, rate, bits;
    };
    for (Case c : {Case{"-r 48000 -c 2 -b 16 -e signed-integer", 2, 48000, 16},
                   Case{"-r 22050 -c 1 -b 16 -e signed-integer", 1, 22050, 16},
                   Case{"-r 8000 -c 1 -b 8 -e unsigned-integer", 1, 8000, 8}}) {
        const std::vector<uint8_t> chunk = soxFormatChunk(c.options);
        // Stops the test when sox failed or no "fmt " chunk was found, before a short record
        // reaches the converter.
        ASSERT_GE(chunk.size(), 16u) << c.options;
        YSmartPtr<YMutableMediaType> type = convert(chunk);
        ASSERT_TRUE(type) << c.options;
        EXPECT_EQ(type->intAttribute(kYMediaAttributeChannels), c.channels);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeSampleRate), c.rate);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), c.bits);
        // Bytes of one sample across the channels: 2 * 16 / 8 = 4 for the stereo case, 1 for the
        // 8-bit mono case.
        EXPECT_EQ(type->intAttribute(kYMediaAttributeBlockAlign), c.channels * c.bits / 8);
        EXPECT_EQ(type->frameSize(), int64_t(c.rate) * c.channels * (c.bits / 8)) << c.options;
        // Ties two sources together: the byte rate that sox stored and the one worked out from
        // rate, channels and bits. For 22050 Hz mono at 16 bits both are 44100.
        EXPECT_EQ(type->intAttribute(kYMediaAttributeAvgBytesPerSec), type->frameSize());
    }
}

TEST(YMediaTypeConverter, OtherTagsAndShortRecords)
{
    struct Case {
        uint16_t tag;
        int32_t format; // 0: refused
        const char* line; // null: no line
    };
    // Covers the three logged tags, of which AAC alone gives a type, and two tags that are refused
    // without a line.
    for (Case c : {Case{0x55, 0, "YWAVE_FORMAT_MPEGLAYER3"}, Case{0xA106, kYMediaFormatMP4A, "YWAVE_FORMAT_MPEG4_AAC"},
                   Case{0xFFFE, 0, "YWAVE_FORMAT_EXTENSIBLE"}, Case{0, 0, nullptr}, Case{2, 0, nullptr}}) {
        // A new capture for each case, so a line from the previous tag can't be counted here.
        halvane::test::LogCapture log;
        YSmartPtr<YMutableMediaType> type = convert(waveFormat(c.tag, 2, 44100, 176400, 4, 16));
        EXPECT_EQ(type ? type->format() : 0, c.format) << c.tag;
        const std::vector<halvane::test::LogRecord> records = log.records();
        if (c.line) {
            // An assertion rather than an expectation, because records[0] is read next.
            ASSERT_EQ(records.size(), 1u) << c.tag;
            EXPECT_EQ(records[0].tag, "YMediaTypeConverter");
            EXPECT_EQ(records[0].level, kYLogLevelDebug);
            EXPECT_EQ(records[0].message, c.line);
        } else {
            EXPECT_TRUE(records.empty()) << c.tag;
        }
    }
    std::vector<uint8_t> record = waveFormat(1, 2, 48000, 192000, 4, 16);
    // Nothing at all, the tag alone, and one byte short of the minimum.
    for (size_t length : {0, 2, 15}) {
        // The buffer behind the pointer holds a whole PCM record, so a refusal here can come from
        // the length alone.
        EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), length)) << length;
        // Only the given bytes are read: a copy of that length sits at the end of its own block.
        std::vector<uint8_t> exact(record.begin(), record.begin() + length);
        EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(exact.data(), exact.size()));
    }
    EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(nullptr, 16));
    // The first 16 of the 18 bytes are enough; the trailing size field isn't required.
    EXPECT_TRUE(YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), 16));
}

namespace {

using ParameterSetBytes = std::vector<uint8_t>;

// Parameter sets as x264 writes them for a small Baseline stream (SPS, PPS) in Annex B form.
const ParameterSetBytes kConverterTestAnnexB = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x0A, 0xD9, 0x07, 0x3F, 0x9E, 0x20,
                                                0, 0, 0, 1, 0x68, 0xCB, 0x83, 0xCB, 0x20};

// Null becomes an empty vector, so a comparison with expected bytes fails instead of reading
// through a null pointer.
ParameterSetBytes converterTestBytes(const YData* data)
{
    if (!data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return ParameterSetBytes(bytes, bytes + data->length());
}

TEST(YMediaTypeConverter, AVCCRecordAndAnnexBParameterSetsRoundTrip)
{
    YSmartPtr<YData> record =
        YMediaTypeConverter::avccFromAnnexB(kConverterTestAnnexB.data(), kConverterTestAnnexB.size(), 4);
    // The 22 input bytes become 25: an 8-byte head that ends in the SPS length 9, the SPS, the PPS
    // count 1, the PPS length 5 and the PPS. 0xFF stands for a NAL length size of 4.
    const ParameterSetBytes expected = {1,    0x42, 0xC0, 0x0A, 0xFF, 0xE1, 0,    9,    0x67, 0x42, 0xC0, 0x0A,
                                        0xD9, 0x07, 0x3F, 0x9E, 0x20, 1,    0,    5,    0x68, 0xCB, 0x83, 0xCB, 0x20};
    EXPECT_EQ(converterTestBytes(record.get()), expected);
    uint8_t lengthSize = 0;
    EXPECT_EQ(converterTestBytes(YMediaTypeConverter::annexBFromAVCC(record.get(), &lengthSize).get()),
              kConverterTestAnnexB);
    EXPECT_EQ(lengthSize, 4);
    // Two PPS and a length size of 2.
    ParameterSetBytes twoPPS = kConverterTestAnnexB;
    // The second PPS has just two bytes: the 4-byte minimum applies to the SPS, not to a PPS.
    twoPPS.insert(twoPPS.end(), {0, 0, 0, 1, 0x68, 0xEE});
    record = YMediaTypeConverter::avccFromAnnexB(twoPPS.data(), twoPPS.size(), 2);
    ASSERT_TRUE(record);
    // 0xFC with the size less one in the low bits: 0xFC | 1.
    EXPECT_EQ(converterTestBytes(record.get())[4], 0xFD);
    EXPECT_EQ(converterTestBytes(YMediaTypeConverter::annexBFromAVCC(record.get(), &lengthSize).get()), twoPPS);
    EXPECT_EQ(lengthSize, 2);
}

TEST(YMediaTypeConverter, MalformedParameterSetsGiveNull)
{
    YSmartPtr<YData> good =
        YMediaTypeConverter::avccFromAnnexB(kConverterTestAnnexB.data(), kConverterTestAnnexB.size(), 4);
    // In these 25 bytes, offset 7 is the low byte of the SPS length and offset 17 the PPS count;
    // the cases below rely on both.
    const ParameterSetBytes record = converterTestBytes(good.get());
    // Works on a copy, so each case differs from the good record in a single byte.
    auto changed = [&](size_t at, uint8_t value) {
        ParameterSetBytes copy = record;
        copy[at] = value;
        return copy;
    };
    const ParameterSetBytes badRecords[] = {
        {},
        ParameterSetBytes(record.begin(), record.begin() + 7),  // no SPS length
        changed(0, 2),                                          // another version
        changed(7, 60),                                         // SPS runs past the record
        changed(7, 0),                                          // empty SPS
        ParameterSetBytes(record.begin(), record.begin() + 17), // no PPS count
        ParameterSetBytes(record.begin(), record.end() - 1),    // PPS cut
        changed(17, 2),                                         // a second PPS that is missing
    };
    // Outside the possible results of 1 to 4, so a write by a refused call would show up in the
    // check after the loop.
    uint8_t lengthSize = 9;
    for (const auto& bad : badRecords) {
        YSmartPtr<YData> data = YData::dataWithBytes(bad.data(), bad.size());
        EXPECT_FALSE(YMediaTypeConverter::annexBFromAVCC(data.get(), &lengthSize)) << bad.size();
    }
    EXPECT_EQ(lengthSize, 9);
    EXPECT_FALSE(YMediaTypeConverter::annexBFromAVCC(nullptr, &lengthSize));

    // At 12 bytes it passes the check on the whole input; the 2-byte SPS is what avccRecord
    // refuses.
    const ParameterSetBytes shortSPS = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCB};
    // Without its first zero the input begins 00 00 01, which isn't accepted as a start.
    const ParameterSetBytes threeByteStart(kConverterTestAnnexB.begin() + 1, kConverterTestAnnexB.end());
    // The first case is 8 bytes long, one under the minimum for the whole input.
    const ParameterSetBytes badAnnexB[] = {ParameterSetBytes(kConverterTestAnnexB.begin(), kConverterTestAnnexB.begin() + 8),
                                           threeByteStart, shortSPS};
    for (const auto& bad : badAnnexB) EXPECT_FALSE(YMediaTypeConverter::avccFromAnnexB(bad.data(), bad.size(), 4));
    // The parameter sets are good here, so the refusal comes from the length size of 0.
    EXPECT_FALSE(YMediaTypeConverter::avccFromAnnexB(kConverterTestAnnexB.data(), kConverterTestAnnexB.size(), 0));
}

} // namespace
