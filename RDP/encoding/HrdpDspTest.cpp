/*
 * Checks the ADPCM codecs against the external sox tool and pins down small cases by hand. The
 * parameterised test runs a synthetic signal both ways, with sox encoding and then our code
 * encoding, and each time both decoders must give the same samples. Helpers build and parse just
 * enough of the wave format to exchange blocks with sox through files. The remaining tests feed
 * literal bytes to the decoders, encoders and resampler, and check output, clamping and refusals.
 */
#include "RDP/encoding/HrdpDsp.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bound between sox's Microsoft ADPCM and ours. Both divide the prediction by 256 rounding
// down, so they agree exactly; a decoder rounding toward zero instead drifts by hundreds within a
// block (the second coefficient pair doubles each difference), which this bound would catch.
constexpr int kMsBound = 0;

struct Format {
    const char* name; // sox's encoding name
    bool ms;
    int channels;
    int blockSize; // of our own encoding
};

std::string file(const std::string& name) { return (fs::path(halvane::test::testHome()) / name).string(); }

// A file that cannot be opened gives an empty vector, so a missing output shows up later as a
// failed comparison.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of the statement, so the data is flushed before a
    // command reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A tone sweeping up with some noise and a few clipped stretches: steps large and small.
std::vector<int16_t> testSignal(int frames, int channels)
{
    std::vector<int16_t> pcm;
    // A fixed seed and wrapping unsigned arithmetic give the same signal on every run.
    uint32_t noise = 76;
    for (int i = 0; i < frames; i++) {
        for (int c = 0; c < channels; c++) {
            noise = noise * 1103515245 + 12345;
            // The channel number shifts the phase, so swapped channels would not compare equal.
            // The noise adds -1000 to 999.
            double v = 20000 * std::sin(i * (0.01 + i * 0.00002) + c) + int(noise >> 20) % 2000 - 1000;
            // Frames 951 to 999 of each thousand are tripled, up to about 63000, and then cut to
            // the 16-bit range below.
            if (i % 1000 > 950) v *= 3;
            pcm.push_back(int16_t(std::lround(v < -32768 ? -32768 : (v > 32767 ? 32767 : v))));
        }
    }
    return pcm;
}

std::vector<int16_t> samples(const uint8_t* bytes, size_t size)
{
    std::vector<int16_t> out(size / 2);
    // Copying avoids reading 16-bit values through a byte pointer that may not be aligned; an odd
    // last byte is dropped.
    memcpy(out.data(), bytes, out.size() * 2);
    return out;
}

struct Wave {
    int channels = 0;
    int blockAlign = 0;
    std::vector<uint8_t> data;
};

// Walks the chunks after the 12-byte RIFF header, keeping two format fields and the data. Chunks
// with other names are stepped over, so extra ones do no harm.
Wave parseWave(const std::vector<uint8_t>& bytes)
{
    Wave wave;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t length;
        memcpy(&length, &bytes[at + 4], 4);
        const std::string id(reinterpret_cast<const char*>(&bytes[at]), 4);
        if (id == "fmt ") {
            // Offsets count from the chunk's start: 8 bytes of name and length, then the format
            // tag, so the channel count is at 10 and the block size at 20.
            wave.channels = bytes[at + 10] | bytes[at + 11] << 8;
            wave.blockAlign = bytes[at + 20] | bytes[at + 21] << 8;
        } else if (id == "data") {
            // A stated length beyond the end of the file is cut to the bytes present.
            wave.data.assign(bytes.begin() + long(at + 8), bytes.begin() + long(std::min(bytes.size(), at + 8 + length)));
        }
        // Chunks are padded to even length and the length field leaves the pad out: 5 bytes of
        // data advance by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return wave;
}

// Negative values come out as two's complement, which the coefficient table needs: -256 becomes
// the bytes 00 FF.
void put16(std::vector<uint8_t>* out, int v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v)
{
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}

// A wave file around ADPCM blocks of ours, with the format chunk each kind needs.
std::vector<uint8_t> waveFile(const Format& f, const uint8_t* data, size_t size, int rate)
{
    std::vector<uint8_t> fmt;
    // The tag tells the reader which ADPCM format the blocks use.
    put16(&fmt, f.ms ? 2 : 0x11);
    put16(&fmt, f.channels);
    put32(&fmt, uint32_t(rate));
    // Samples per channel in a block: two a byte after the header, plus those in the header. Mono
    // blocks of 256 bytes give 249 * 2 + 2 = 500 for Microsoft and 252 * 2 + 1 = 505 for IMA.
    const int perBlock = f.ms ? (f.blockSize - 7 * f.channels) * 2 / f.channels + 2
                              : (f.blockSize - 4 * f.channels) * 2 / f.channels + 1;
    // Average bytes per second: 22050 * 256 / 505 gives 11177 for mono IMA.
    put32(&fmt, uint32_t(uint64_t(rate) * f.blockSize / perBlock));
    put16(&fmt, f.blockSize);
    put16(&fmt, 4);
    if (f.ms) {
        // Must stay equal to the encoder's own table, as the file tells its reader which pairs the
        // predictor indexes select.
        const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
        // Size of the extra format data: two 2-byte counts and seven pairs of 4 bytes, 32 in all.
        // IMA below has just the one count, so 2.
        put16(&fmt, 32);
        put16(&fmt, perBlock);
        put16(&fmt, 7);
        for (auto& pair : coefficients) {
            put16(&fmt, pair[0]);
            put16(&fmt, pair[1]);
        }
    } else {
        put16(&fmt, 2);
        put16(&fmt, perBlock);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Everything after this field: the WAVE name, both chunk headers, their contents and the pad
    // byte, which the data chunk's own length omits.
    put32(&out, uint32_t(4 + 8 + fmt.size() + 8 + size + (size & 1)));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(&out, uint32_t(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(&out, uint32_t(size));
    out.insert(out.end(), data, data + size);
    if (size & 1) out.push_back(0);
    return out;
}

bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

std::vector<int16_t> soxDecode(const std::string& wave)
{
    const std::string raw = wave + ".raw";
    // Raw signed 16-bit output has no header, so the bytes are the samples themselves.
    EXPECT_TRUE(run("sox " + wave + " -t raw -e signed -b 16 " + raw));
    const std::vector<uint8_t> bytes = readFile(raw);
    return samples(bytes.data(), bytes.size());
}

std::vector<int16_t> ourDecode(HRDP_DSP_CONTEXT* dsp, const Format& f, const Wave& wave)
{
    const auto decode = f.ms ? dsp->msDecode : dsp->imaDecode;
    // The block size comes from the file, not from Format, because sox chooses its own.
    EXPECT_TRUE(decode(dsp, wave.data.data(), int(wave.data.size()), wave.channels, wave.blockAlign));
    // Returns a copy, since the next codec call on this context overwrites the buffer.
    return samples(dsp->adpcm_buffer, dsp->adpcm_size);
}

void expectClose(const std::vector<int16_t>& ours, const std::vector<int16_t>& sox, int bound, const char* what)
{
    // Unequal lengths are reported, but the common part is still compared, so a failure also shows
    // where the samples part.
    EXPECT_EQ(ours.size(), sox.size()) << what;
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < std::min(ours.size(), sox.size()); i++) {
        if (std::abs(ours[i] - sox[i]) > worst) {
            worst = std::abs(ours[i] - sox[i]);
            at = i;
        }
    }
    EXPECT_LE(worst, bound) << what << " at " << at << " of " << ours.size();
}

class Adpcm : public testing::TestWithParam<Format> {};

} // namespace

TEST_P(Adpcm, DecodesWhatSoxEncodesAndSoxDecodesOurEncoding)
{
    HALVANE_REQUIRE_TOOL("sox");
    const Format f = GetParam();
    const int bound = f.ms ? kMsBound : 0;
    const std::vector<int16_t> pcm = testSignal(6000, f.channels);
    const std::string raw = file("in.raw");
    // Writes the samples as they lie in memory, the same bytes that are later handed to our
    // encoder.
    writeFile(raw, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(pcm.data()),
                                        reinterpret_cast<const uint8_t*>(pcm.data() + pcm.size())));
    HRDP_DSP_CONTEXT* dsp = hrdp_dsp_context_new();

    // sox encodes, both decode.
    const std::string soxWave = file("sox.wav");
    ASSERT_TRUE(run("sox -t raw -r 22050 -e signed -b 16 -c " + std::to_string(f.channels) + " " + raw + " -e " +
                    f.name + " " + soxWave));
    const Wave encoded = parseWave(readFile(soxWave));
    ASSERT_EQ(encoded.channels, f.channels);
    // ourDecode passes this on as the block size, so a missing format chunk should stop the test
    // here.
    ASSERT_GT(encoded.blockAlign, 0);
    expectClose(ourDecode(dsp, f, encoded), soxDecode(soxWave), bound, "sox's encoding");

    // We encode, both decode; the encoding follows the signal.
    const auto encode = f.ms ? dsp->msEncode : dsp->imaEncode;
    ASSERT_TRUE(encode(dsp, reinterpret_cast<const BYTE*>(pcm.data()), int(pcm.size() * 2), f.channels, f.blockSize));
    // Copied out so that the encoding outlives the context's buffer.
    const std::vector<uint8_t> ours(dsp->adpcm_buffer, dsp->adpcm_buffer + dsp->adpcm_size);
    const std::string ourWave = file("ours.wav");
    writeFile(ourWave, waveFile(f, ours.data(), ours.size(), 22050));
    const Wave reread = parseWave(readFile(ourWave));
    // A fresh context has none of the encoder's state, so the block headers alone must be enough
    // to decode.
    HRDP_DSP_CONTEXT* decoder = hrdp_dsp_context_new();
    const std::vector<int16_t> decoded = ourDecode(decoder, f, reread);
    expectClose(decoded, soxDecode(ourWave), bound, "our encoding");
    // The encoder may drop a tail: 6000 mono frames fill 11 IMA blocks of 505, and the last 445
    // hold one header sample and 55 groups of 8, so 5996 come back.
    ASSERT_LE(decoded.size(), pcm.size());
    double error = 0;
    for (size_t i = 0; i < decoded.size(); i++) error += std::abs(decoded[i] - pcm[i]);
    // Two decoders could agree on a bad encoding, so the mean error against the source signal is
    // bounded as well.
    EXPECT_LT(error / double(decoded.size()), 1500) << "the encoding does not follow the signal";
    hrdp_dsp_context_free(decoder);
    hrdp_dsp_context_free(dsp);
}

INSTANTIATE_TEST_SUITE_P(SoxFormats, Adpcm,
                         testing::Values(Format{"ima-adpcm", false, 1, 256}, Format{"ima-adpcm", false, 2, 512},
                                         Format{"ms-adpcm", true, 1, 256}, Format{"ms-adpcm", true, 2, 512}),
                         [](const testing::TestParamInfo<Format>& info) {
                             // Builds a separate test name, as sox's names contain hyphens, which
                             // GoogleTest does not allow there.
                             return std::string(info.param.ms ? "Ms" : "Ima") +
                                    (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST(AdpcmBlocks, HeadersAloneAndBadPredictors)
{
    HRDP_DSP_CONTEXT* dsp = hrdp_dsp_context_new();
    // An IMA mono block of 4 bytes is its header: its one sample, the step index clamped.
    const uint8_t ima[4] = {0x34, 0x12, 200, 0};
    ASSERT_TRUE(dsp->imaDecode(dsp, ima, 4, 1, 4));
    EXPECT_EQ(samples(dsp->adpcm_buffer, dsp->adpcm_size), std::vector<int16_t>{0x1234});
    EXPECT_EQ(dsp->adpcm.imaStepIndex[0], 88);
    // A Microsoft ADPCM mono header of 7 bytes gives its two samples, the second first.
    const uint8_t ms[7] = {1, 16, 0, 0x10, 0, 0x20, 0};
    // The block size of 15 exceeds the 7 bytes given, so this is also a last block cut short right
    // after its header.
    ASSERT_TRUE(dsp->msDecode(dsp, ms, 7, 1, 7 + 8));
    EXPECT_EQ(samples(dsp->adpcm_buffer, dsp->adpcm_size), (std::vector<int16_t>{0x20, 0x10}));
    // Seven coefficient pairs: a predictor index of 7 in either channel is refused.
    const uint8_t badLeft[14] = {7, 0};
    const uint8_t badRight[14] = {0, 7};
    // Stereo headers begin with both predictor bytes, so the 7 is at byte 0 for the left channel
    // and byte 1 for the right.
    EXPECT_FALSE(dsp->msDecode(dsp, badLeft, 14, 2, 14));
    EXPECT_FALSE(dsp->msDecode(dsp, badRight, 14, 2, 14));
    // A header delta of 32767 and nibbles that keep tripling it: the samples saturate and the
    // delta stays within its integer (the sanitizer checks).
    std::vector<uint8_t> loud = {0, 0xFF, 0x7F, 0, 0, 0, 0};
    // Both nibbles are 8, meaning -8 with a factor of 768 / 256 = 3. The delta passes 2^20 at the
    // fourth nibble and is capped there.
    loud.insert(loud.end(), 40, 0x88);
    ASSERT_TRUE(dsp->msDecode(dsp, loud.data(), int(loud.size()), 1, int(loud.size())));
    EXPECT_EQ(samples(dsp->adpcm_buffer, dsp->adpcm_size).back(), -32768);
    EXPECT_FALSE(dsp->msDecode(dsp, ms, 7, 3, 64)); // three channels
    EXPECT_FALSE(dsp->imaDecode(dsp, ima, 4, 1, 3)); // block smaller than its header
    // After the 8-byte stereo header, 4 bytes remain, half of an 8-byte unit.
    EXPECT_FALSE(dsp->imaEncode(dsp, ima, 4, 2, 12)); // blocks hold whole 4-byte words per channel
    // After the 4-byte mono header, 6 bytes remain, one and a half words.
    EXPECT_FALSE(dsp->imaEncode(dsp, ima, 4, 1, 10));
    hrdp_dsp_context_free(dsp);
    hrdp_dsp_context_free(nullptr);
}

TEST(AdpcmResample, NearestFramesAndChannelCounts)
{
    HRDP_DSP_CONTEXT* dsp = hrdp_dsp_context_new();
    const int16_t mono[4] = {10, 20, 30, 40};
    const auto* bytes = reinterpret_cast<const BYTE*>(mono);
    struct Case {
        uint32_t srcRate, dstRate, dstChannels;
        std::vector<int16_t> expected;
    } cases[] = {
        {8000, 16000, 1, {10, 10, 20, 20, 30, 30, 40, 40}}, // each source frame twice
        {8000, 8000, 2, {10, 10, 20, 20, 30, 30, 40, 40}},  // mono to stereo repeats the sample
        {16000, 8000, 1, {10, 30}},
        {8000, 12000, 1, {10, 20, 20, 30, 40, 40}}, // positions 0, .67, 1.33, 2, 2.67, 3.33
    };
    // The cases share a context, so each call must also replace the sizes left by the one before.
    for (const Case& c : cases) {
        ASSERT_TRUE(dsp->resampleAudio(dsp, bytes, 2, 1, c.srcRate, 4, c.dstChannels, c.dstRate));
        EXPECT_EQ(samples(dsp->resampled_buffer, dsp->resampled_size), c.expected) << c.srcRate << ">" << c.dstRate;
        // Frames count once for all channels: the stereo case expects 8 samples, hence 4 frames.
        EXPECT_EQ(dsp->resampled_frames, c.expected.size() / c.dstChannels);
    }
    const int16_t stereo[4] = {1, 2, 3, 4};
    ASSERT_TRUE(dsp->resampleAudio(dsp, reinterpret_cast<const BYTE*>(stereo), 2, 2, 8000, 2, 1, 8000));
    EXPECT_EQ(samples(dsp->resampled_buffer, dsp->resampled_size), (std::vector<int16_t>{1, 3})); // the first channel
    // A source rate of zero must be refused before it is used as a divisor.
    EXPECT_FALSE(dsp->resampleAudio(dsp, bytes, 2, 1, 0, 4, 1, 8000));
    hrdp_dsp_context_free(dsp);
}
