// Speed of the H.264 decoder wrapper and the raw picture converters against the libraries they
// stand beside:
//
//   YOpenH264Decoder, the access units of a 1080p Baseline stream (YV12 output)
//                                           against OpenH264's DecodeFrame2 on the same units with
//                                           the same end-of-unit call (at least 0.9)
//   YRawVideoConverter YV12 to 2VUY, 1080p  against libyuv's I420ToUYVY (at least 0.5)
//   YRawVideoConverter YV12 to XRGB, 1080p  against libyuv's I420ToARGB (at least 0.5)
//
// The stream is made by ffmpeg's test pattern and x264 when the program starts; without them
// the decoder pair reports an error.

#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YRawVideoConverter.h"
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <wels/codec_api.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The shell command below spells out 1920x1080 itself and the picture filler divides by 1920, so a
// change here has to be made there too. Both values stay even because the chroma planes are half
// as wide and half as high.
constexpr int kH264BenchWidth = 1920;
constexpr int kH264BenchHeight = 1080;

// The access units of a 1080p stream, each from its delimiter to the next.
const std::vector<std::vector<uint8_t>>& h264BenchUnits()
{
    // Built on the first call and kept for the rest of the run, so both decoder benchmarks read
    // the same bytes and the encoding stays out of their timed loops. An empty result is kept as
    // well: a failed attempt is not repeated.
    static const std::vector<std::vector<uint8_t>> units = [] {
        std::vector<std::vector<uint8_t>> out;
        const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/h264bench";
        // The && starts x264 once ffmpeg has succeeded. Raw video has no header, so x264 is told
        // the size and rate again. The --aud switch puts a delimiter in front of each access unit,
        // which the split below depends on.
        const std::string command = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 "
                                    "-frames:v 30 -pix_fmt yuv420p -f rawvideo " + base + ".yuv && x264 --quiet "
                                    "--profile baseline --aud --threads 1 --input-res 1920x1080 --fps 30 -o " +
                                    base + ".264 " + base + ".yuv >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return out;
        std::ifstream in(base + ".264", std::ios::binary);
        const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<YAnnexB2AVCCConverter::NALUnit> nals;
        if (!YAnnexB2AVCCConverter::findNALUnits(stream.data(), stream.size(), nals)) return out;
        for (const auto& nal : nals) {
            // The low five bits of the byte after the start code are the NAL type, and 9 is the
            // access unit delimiter. A byte of 0x09 opens a new unit, while 0x67 gives 7, a
            // parameter set, and joins the current one. The out.empty() test opens a unit for a
            // stream that starts without a delimiter, so out.back() below has something to refer
            // to.
            if ((stream[nal.start + nal.startCodeSize] & 0x1F) == 9 || out.empty()) out.emplace_back();
            // The copy begins at the start code, not at the NAL header, so the units stay in Annex
            // B form.
            out.back().insert(out.back().end(), stream.begin() + long(nal.start),
                              stream.begin() + long(nal.start + nal.length));
        }
        return out;
    }();
    return units;
}

void BM_OpenH264DecoderWrapped(benchmark::State& state)
{
    const auto& units = h264BenchUnits();
    if (units.empty()) return state.SkipWithError("ffmpeg or x264 missing");
    // The samples are wrapped before the loop, so building them is not timed.
    std::vector<YSmartPtr<YMediaSample>> samples;
    for (const auto& unit : units)
        samples.push_back(YMediaSample::sampleWithBytes(nullptr, unit.data(), unit.size(), 0, nullptr, 0.0));
    for (auto _ : state) {
        // A new decoder for each pass lets the stream start again from its first unit. The
        // reference also creates and destroys its decoder inside the loop, so setup counts on both
        // sides.
        auto decoder = YMake<YOpenH264Decoder>();
        auto type = YMutableMediaType::videoType(kYMediaFormatH264);
        type->setIntAttribute(kYMediaAttributeWidth, kH264BenchWidth);
        type->setIntAttribute(kYMediaAttributeHeight, kH264BenchHeight);
        decoder->setOutputType(YMediaType::videoType(kYMediaFormatYV12).get());
        decoder->setInputType(type.get());
        for (const auto& sample : samples) {
            decoder->putSample(sample.get());
            benchmark::DoNotOptimize(decoder->pullSample());
        }
    }
    // Items are access units: 10 iterations over 30 units report 300 items. The reference counts
    // the same way, which makes the two rates comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size()));
}
BENCHMARK(BM_OpenH264DecoderWrapped)->Unit(benchmark::kMillisecond);

void BM_OpenH264DecodeFrame2Reference(benchmark::State& state)
{
    const auto& units = h264BenchUnits();
    if (units.empty()) return state.SkipWithError("ffmpeg or x264 missing");
    for (auto _ : state) {
        ISVCDecoder* decoder = nullptr;
        WelsCreateDecoder(&decoder);
        SDecodingParam params;
        // Fields not set below must read as zero, not as whatever was on the stack.
        std::memset(&params, 0, sizeof params);
        params.uiTargetDqLayer = 255;
        params.eEcActiveIdc = ERROR_CON_FRAME_COPY;
        params.sVideoProperty.size = 8;
        params.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_TYPE(1);
        decoder->Initialize(&params);
        for (const auto& unit : units) {
            // DecodeFrame2 fills these with pointers into the decoder's own memory, so nothing is
            // freed here.
            uint8_t* planes[3] = {};
            SBufferInfo info;
            std::memset(&info, 0, sizeof info);
            decoder->DecodeFrame2(unit.data(), int(unit.size()), planes, &info);
            // A status of 1 means a picture is ready. Otherwise the null, zero-length call tells
            // the decoder that the input has ended, so it gives out the picture it holds without
            // waiting for the next unit.
            if (info.iBufferStatus != 1) decoder->DecodeFrame2(nullptr, 0, planes, &info);
            benchmark::DoNotOptimize(planes[0]);
        }
        decoder->Uninitialize();
        WelsDestroyDecoder(decoder);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(units.size()));
}
BENCHMARK(BM_OpenH264DecodeFrame2Reference)->Unit(benchmark::kMillisecond);

// A 1080p YV12 picture of varied bytes.
struct H264BenchPicture {
    // Luma takes 1920 * 1080 = 2,073,600 bytes and each chroma plane 960 * 540 = 518,400. These
    // initialisers run before the constructor's body, which relies on the sizes.
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kH264BenchWidth * kH264BenchHeight));
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kH264BenchWidth / 2 * kH264BenchHeight / 2));
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kH264BenchWidth / 2 * kH264BenchHeight / 2));
    std::vector<uint8_t> planes; // Y, U, V one after another, for the RGB conversions
    H264BenchPicture()
    {
        // The cast keeps the low eight bits, and i / 1920 adds the row number to vary the rows.
        // The first byte of row 1 is 1920 * 7 + 1 = 13441, stored as 129. The pattern is fixed, so
        // each benchmark converts the same picture.
        for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i * 7 + i / 1920);
        // One loop fills both planes because they are equally long. 255 - i * 5 wraps below zero
        // from i = 52 on, where -5 is stored as 251.
        for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(i * 3), v[i] = uint8_t(255 - i * 5);
        planes = y;
        planes.insert(planes.end(), u.begin(), u.end());
        planes.insert(planes.end(), v.begin(), v.end());
    }
};

void BM_RawVideoYV12To2vuy(benchmark::State& state)
{
    H264BenchPicture picture;
    std::vector<uint8_t> out(size_t(kH264BenchWidth * 2 * kH264BenchHeight));
    auto converter = YRawVideoConverter::create();
    for (auto _ : state) {
        // Strides are in bytes. 2VUY packs two bytes per pixel, hence the doubled width for the
        // output row, and one chroma stride serves both U and V.
        converter->convertYV12To2vuy(kH264BenchWidth, kH264BenchHeight, picture.y.data(), kH264BenchWidth,
                                     picture.u.data(), picture.v.data(), kH264BenchWidth / 2, out.data(),
                                     kH264BenchWidth * 2);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is in output bytes, 4,147,200 per picture, as in the libyuv benchmark.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_RawVideoYV12To2vuy);

void BM_LibyuvI420ToUYVYReference(benchmark::State& state)
{
    H264BenchPicture picture;
    std::vector<uint8_t> out(size_t(kH264BenchWidth * 2 * kH264BenchHeight));
    for (auto _ : state) {
        // I420 and YV12 differ just in the order of the chroma planes. With separate pointers that
        // order disappears, so this is the same work as the wrapped conversion.
        libyuv::I420ToUYVY(picture.y.data(), kH264BenchWidth, picture.u.data(), kH264BenchWidth / 2, picture.v.data(),
                           kH264BenchWidth / 2, out.data(), kH264BenchWidth * 2, kH264BenchWidth, kH264BenchHeight);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_LibyuvI420ToUYVYReference);

void BM_RawVideoYV12ToXRGB(benchmark::State& state)
{
    H264BenchPicture picture;
    std::vector<uint32_t> out(size_t(kH264BenchWidth * kH264BenchHeight));
    auto converter = YRawVideoConverter::create();
    // This converter takes one base pointer and byte offsets: U starts at 2,073,600 and V at
    // 2,592,000. They must follow the order in which the picture's constructor joined the planes,
    // Y, U, V.
    const int64_t uOffset = int64_t(picture.y.size());
    const int64_t vOffset = uOffset + int64_t(picture.u.size());
    for (auto _ : state) {
        converter->convertYV12ToXRGB(picture.planes.data(), kH264BenchWidth, kH264BenchHeight, 0, kH264BenchWidth,
                                     uOffset, vOffset, kH264BenchWidth / 2, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_RawVideoYV12ToXRGB);

void BM_LibyuvI420ToARGBReference(benchmark::State& state)
{
    H264BenchPicture picture;
    std::vector<uint32_t> out(size_t(kH264BenchWidth * kH264BenchHeight));
    for (auto _ : state) {
        // libyuv wants the output as bytes with a byte stride, 1920 * 4 = 7680, although the
        // buffer holds one 32-bit value per pixel.
        libyuv::I420ToARGB(picture.y.data(), kH264BenchWidth, picture.u.data(), kH264BenchWidth / 2, picture.v.data(),
                           kH264BenchWidth / 2, reinterpret_cast<uint8_t*>(out.data()), kH264BenchWidth * 4,
                           kH264BenchWidth, kH264BenchHeight);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_LibyuvI420ToARGBReference);

} // namespace
