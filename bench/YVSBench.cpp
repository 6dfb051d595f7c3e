// The YVS decoder's hot path next to its reference: a 1920 x 1080 frame of new DCT tiles (default
// Huffman tables, the quantisation factor as the argument) from the agent's encoder decoded into
// a 32-bit framebuffer, against libjpeg-turbo decoding the same picture coded by cjpeg as a
// baseline 4:4:4 JPEG of about the same size, to 32-bit pixels. Both report pixels per second
// (items_per_second); the ratio of the two at one argument is the measure.

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kYVSBenchWidth = 1920;
constexpr int kYVSBenchHeight = 1080;

std::vector<uint8_t> yvsBenchRead(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct YVSBenchFixture {
    explicit YVSBenchFixture(int factor)
    {
        char pattern[] = "/tmp/yvs-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        const std::filesystem::path folder(pattern);
        {
            std::ofstream scenario(folder / "scenario.json");
            scenario << "{\"width\":" << kYVSBenchWidth << ",\"height\":" << kYVSBenchHeight
                     << ",\"source\":{\"seed\":11},\"frames\":[{\"tables\":\"default\",\"factor\":" << factor
                     << ",\"rects\":[{\"x\":0,\"y\":0,\"w\":" << kYVSBenchWidth << ",\"h\":" << kYVSBenchHeight
                     << ",\"step\":64}]}]}";
        }
        const std::string tool = halvane::test::sourcePath("Tests/HVPAgent/yvs_tool.py").string();
        if (std::system(("/usr/bin/python3 " + tool + " frames " + (folder / "scenario.json").string() + " " +
                         folder.string())
                            .c_str()) != 0)
            return;
        frame = yvsBenchRead(folder / "frame0.yvs");
        const std::vector<uint8_t> rgba = yvsBenchRead(folder / "source.rgba");
        // The same picture as a PPM for cjpeg; the quality whose file comes closest to the frame.
        {
            std::ofstream ppm(folder / "source.ppm", std::ios::binary);
            ppm << "P6\n" << kYVSBenchWidth << " " << kYVSBenchHeight << "\n255\n";
            for (size_t i = 0; i + 3 < rgba.size(); i += 4)
                ppm.write(reinterpret_cast<const char*>(&rgba[i]), 3);
        }
        for (int quality = 10; quality <= 98; quality += 2) {
            const std::filesystem::path out = folder / "q.jpg";
            const std::string command = "cjpeg -baseline -sample 1x1 -quality " + std::to_string(quality) + " -outfile " +
                                        out.string() + " " + (folder / "source.ppm").string();
            if (std::system(command.c_str()) != 0) break;
            std::vector<uint8_t> made = yvsBenchRead(out);
            const auto distance = [&](const std::vector<uint8_t>& j) {
                return std::abs(double(j.size()) - double(frame.size()));
            };
            if (jpeg.empty() || distance(made) < distance(jpeg)) {
                jpeg = std::move(made);
                jpegQuality = quality;
            }
        }
        std::filesystem::remove_all(folder);
    }
    std::vector<uint8_t> frame;
    std::vector<uint8_t> jpeg;
    int jpegQuality = 0;
};

// One fixture per quantisation factor, made on first use.
const YVSBenchFixture& yvsBenchFixture(int factor)
{
    static std::map<int, std::unique_ptr<YVSBenchFixture>> fixtures;
    std::unique_ptr<YVSBenchFixture>& fixture = fixtures[factor];
    if (!fixture) fixture = std::make_unique<YVSBenchFixture>(factor);
    return *fixture;
}

void BM_YVSFrame1080p(benchmark::State& state)
{
    const YVSBenchFixture& fixture = yvsBenchFixture(int(state.range(0)));
    if (fixture.frame.empty()) {
        state.SkipWithError("the agent's encoder did not run");
        return;
    }
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    auto decoder = YMake<HVPYVSDecoder>();
    decoder->setFrameBufferLayer(layer.get());
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatYVS);
    type->setIntAttribute(kYMediaAttributeWidth, kYVSBenchWidth);
    type->setIntAttribute(kYMediaAttributeHeight, kYVSBenchHeight);
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBytes(type.get(), fixture.frame.data(), fixture.frame.size(), 0, nullptr, 0.0);
    // The first frame sizes the framebuffer and sets the factor; the measured ones decode only.
    if (decoder->putSample(sample.get()) < 0) state.SkipWithError("decoding failed");
    for (auto _ : state) {
        if (decoder->putSample(sample.get()) < 0) state.SkipWithError("decoding failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kYVSBenchWidth * kYVSBenchHeight);
    state.counters["frame_bytes"] = double(fixture.frame.size());
}
// Factors 4 (a frame the size of a JPEG of quality about 98) and 12 (about 85).
BENCHMARK(BM_YVSFrame1080p)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_YVSFrameReference_TurboJPEG(benchmark::State& state)
{
    const YVSBenchFixture& fixture = yvsBenchFixture(int(state.range(0)));
    if (fixture.jpeg.empty()) {
        state.SkipWithError("cjpeg did not run");
        return;
    }
    std::vector<uint8_t> out(size_t(kYVSBenchWidth) * kYVSBenchHeight * 4);
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(decompressor, fixture.jpeg.data(), fixture.jpeg.size(), out.data(), kYVSBenchWidth,
                          kYVSBenchWidth * 4, kYVSBenchHeight, TJPF_BGRX, 0) != 0)
            state.SkipWithError("decompression failed");
        benchmark::ClobberMemory();
    }
    tjDestroy(decompressor);
    state.SetItemsProcessed(int64_t(state.iterations()) * kYVSBenchWidth * kYVSBenchHeight);
    state.counters["jpeg_bytes"] = double(fixture.jpeg.size());
    state.counters["jpeg_quality"] = fixture.jpegQuality;
}
BENCHMARK(BM_YVSFrameReference_TurboJPEG)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace
