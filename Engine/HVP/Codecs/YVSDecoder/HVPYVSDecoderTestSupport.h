#pragma once
// Test support of the YVS decoder tests: a decoder drawing into a framebuffer of one format
// through a headless framebuffer layer, frames handed over as samples of a sized YVS media type,
// and the agent's encoder (Tests/HVPAgent/yvs_tool.py) run on a scenario, giving its frames and
// its float reconstruction after each.

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YIntRect.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvane::test {

inline std::vector<uint8_t> yvsReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bits of a string of '0' and '1' (anything else ignored), padded with zero bits to bytes.
inline std::vector<uint8_t> yvsBits(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int bits = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (bits % 8 == 0) bytes.push_back(0);
        if (c == '1') bytes.back() |= uint8_t(0x80 >> (bits % 8));
        ++bits;
    }
    return bytes;
}

// What the agent's encoder made of a scenario.
struct YVSAgentFrames {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::vector<uint8_t>> pictures;   // RGBA rows after each frame
    std::vector<std::vector<uint8_t>> tolerances; // per pixel: 0 exact, 2 for DCT pixels
    std::vector<uint8_t> source;                  // RGBA source picture, when there is one
};

// Runs the encoder on the scenario (JSON, see yvs_tool.py); empty frames when it failed.
inline YVSAgentFrames yvsAgentFrames(const std::string& scenarioJSON)
{
    char pattern[] = "/tmp/yvs-agent-XXXXXX";
    YVSAgentFrames out;
    if (!mkdtemp(pattern)) return out;
    const std::filesystem::path folder(pattern);
    {
        std::ofstream scenario(folder / "scenario.json");
        scenario << scenarioJSON;
    }
    const std::filesystem::path tool = sourcePath("Tests/HVPAgent/yvs_tool.py");
    const std::string command = "/usr/bin/python3 " + tool.string() + " frames " + (folder / "scenario.json").string() +
                                " " + folder.string() + " 2>&1";
    const std::string printed = commandOutput(command);
    EXPECT_EQ(printed, "") << "the agent's encoder failed";
    for (int n = 0;; ++n) {
        const std::filesystem::path frame = folder / ("frame" + std::to_string(n) + ".yvs");
        if (!std::filesystem::exists(frame)) break;
        out.frames.push_back(yvsReadFile(frame));
        out.pictures.push_back(yvsReadFile(folder / ("picture" + std::to_string(n) + ".rgba")));
        out.tolerances.push_back(yvsReadFile(folder / ("tolerance" + std::to_string(n) + ".bin")));
    }
    if (std::filesystem::exists(folder / "source.rgba")) out.source = yvsReadFile(folder / "source.rgba");
    std::filesystem::remove_all(folder);
    return out;
}

struct YVSFixture {
    explicit YVSFixture(int64_t width, int64_t height, YBitmapPixelFormat format = kYBitmapFormatRGBA32)
        : width(width), height(height)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(format);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        decoder = YMake<HVPYVSDecoder>();
        decoder->setFrameBufferLayer(layer.get());
        type = YMutableMediaType::videoType(kYMediaFormatYVS);
        type->setIntAttribute(kYMediaAttributeWidth, int32_t(width));
        type->setIntAttribute(kYMediaAttributeHeight, int32_t(height));
    }

    // Decodes the frame from a buffer of exactly its size, so that a read past it is caught.
    YResult put(const std::vector<uint8_t>& frame)
    {
        YSmartPtr<YMediaSample> sample =
            YMediaSample::sampleWithBytes(type.get(), frame.data(), frame.size(), 0, nullptr, 0.0);
        return decoder->putSample(sample.get());
    }

    // Sizes the framebuffer with a frame that draws nothing and clears it, as the agent's picture
    // starts.
    void startBlank()
    {
        ASSERT_EQ(put({0x10}), 0);
        std::memset(framebuffer->pixelData(), 0, size_t(framebuffer->byteCount()));
    }

    // Bytes R, G, B, A of the pixel whatever the framebuffer's order.
    std::vector<uint8_t> rgba() const
    {
        std::vector<uint8_t> out;
        const bool swapped = framebuffer->pixelFormat() == kYBitmapFormatBGRA32;
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
            for (int64_t x = 0; x < width; ++x) {
                const uint8_t* p = row + 4 * x;
                out.insert(out.end(), {swapped ? p[2] : p[0], p[1], swapped ? p[0] : p[2], p[3]});
            }
        }
        return out;
    }

    // Every pixel equal to the agent's picture within the tolerance it gives.
    void expectPicture(const YVSAgentFrames& agent, size_t frame) const
    {
        const std::vector<uint8_t> got = rgba();
        const std::vector<uint8_t>& want = agent.pictures.at(frame);
        const std::vector<uint8_t>& tolerance = agent.tolerances.at(frame);
        ASSERT_EQ(got.size(), want.size());
        int failures = 0;
        for (size_t i = 0; i < got.size() && failures < 10; ++i) {
            const int difference = std::abs(int(got[i]) - int(want[i]));
            if (difference > tolerance[i / 4]) {
                ADD_FAILURE() << "frame " << frame << " pixel " << (i / 4) % size_t(width) << ","
                              << (i / 4) / size_t(width) << " channel " << i % 4 << ": " << int(got[i]) << ", agent "
                              << int(want[i]);
                ++failures;
            }
        }
    }

    int64_t width, height;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVPYVSDecoder> decoder;
    YSmartPtr<YMutableMediaType> type;
};

} // namespace halvane::test
