#include "ZoduDideruz/Media/YMediaTypeConverter.h"

#include "ZoduDideruz/Media/YMutableMediaType.h"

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

std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t align,
                                uint16_t bits)
{
    std::vector<uint8_t> record;
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) record.push_back(uint8_t(value >> (8 * i)));
    };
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
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("halvane-wave-" + std::to_string(::getpid()) + ".wav");
    const std::string command = "sox -n -q " + options + " '" + file.string() + "' trim 0 0.01";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
        if (std::string(wav.begin() + at, wav.begin() + at + 4) == "fmt " && at + 8 + size <= wav.size())
            return std::vector<uint8_t>(wav.begin() + at + 8, wav.begin() + at + 8 + size);
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

TEST(YMediaTypeConverter, PCMGivesItsFiveAttributes)
{
    halvane::test::LogCapture log;
    YSmartPtr<YMutableMediaType> type = convert(waveFormat(1, 2, 48000, 192000, 4, 16));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->kind(), kYMediaKindAudio);
    EXPECT_EQ(type->format(), kYMediaFormatPCM);
    EXPECT_EQ(type->attributes()->count(), 5);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeChannels), 2);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeSampleRate), 48000);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeAvgBytesPerSec), 192000);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeBlockAlign), 4);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), 16);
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
        ASSERT_GE(chunk.size(), 16u) << c.options;
        YSmartPtr<YMutableMediaType> type = convert(chunk);
        ASSERT_TRUE(type) << c.options;
        EXPECT_EQ(type->intAttribute(kYMediaAttributeChannels), c.channels);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeSampleRate), c.rate);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), c.bits);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeBlockAlign), c.channels * c.bits / 8);
        EXPECT_EQ(type->frameSize(), int64_t(c.rate) * c.channels * (c.bits / 8)) << c.options;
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
    for (Case c : {Case{0x55, 0, "YWAVE_FORMAT_MPEGLAYER3"}, Case{0xA106, kYMediaFormatMP4A, "YWAVE_FORMAT_MPEG4_AAC"},
                   Case{0xFFFE, 0, "YWAVE_FORMAT_EXTENSIBLE"}, Case{0, 0, nullptr}, Case{2, 0, nullptr}}) {
        halvane::test::LogCapture log;
        YSmartPtr<YMutableMediaType> type = convert(waveFormat(c.tag, 2, 44100, 176400, 4, 16));
        EXPECT_EQ(type ? type->format() : 0, c.format) << c.tag;
        const std::vector<halvane::test::LogRecord> records = log.records();
        if (c.line) {
            ASSERT_EQ(records.size(), 1u) << c.tag;
            EXPECT_EQ(records[0].tag, "YMediaTypeConverter");
            EXPECT_EQ(records[0].level, kYLogLevelDebug);
            EXPECT_EQ(records[0].message, c.line);
        } else {
            EXPECT_TRUE(records.empty()) << c.tag;
        }
    }
    std::vector<uint8_t> record = waveFormat(1, 2, 48000, 192000, 4, 16);
    for (size_t length : {0, 2, 15}) {
        EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), length)) << length;
        // Only the given bytes are read: a copy of that length sits at the end of its own block.
        std::vector<uint8_t> exact(record.begin(), record.begin() + length);
        EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(exact.data(), exact.size()));
    }
    EXPECT_FALSE(YMediaTypeConverter::mediaTypeFromWaveFormat(nullptr, 16));
    EXPECT_TRUE(YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), 16));
}
