// Model loading speed: an ASCII PLY file of 1,000,000 vertices against a plain strtod loop over
// the same text, and a Y3D load against memcpy of its bytes. Compare each pair's bytes per
// second as a ratio.

#include "ZoduDideruz/GLToolkit/YGLModelLoader.h"

#include "RizuDuvadudova/YData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kVertices = 1000000;

const std::string& plyText()
{
    static const std::string text = [] {
        std::string out = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(kVertices) +
                          "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
                          "property float ny\nproperty float nz\nelement face 0\nend_header\n";
        char line[128];
        for (size_t i = 0; i < kVertices; ++i) {
            float f = float(i % 1000) * 0.001f;
            std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.4f %.4f %.4f\n", f, 1 - f, f * 2, f, -f, 0.5f);
            out += line;
        }
        return out;
    }();
    return text;
}

YSmartPtr<YData> y3dData()
{
    std::vector<float> vertices(kVertices * 8);
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = float(i % 977);
    std::vector<uint32_t> indices(kVertices * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i % kVertices);
    YGLModelSettings settings;
    settings.floatsPerVertex = 8;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kNormal] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    YSmartPtr<YGLModel> model = YGLModel::createAdopting(std::move(vertices), std::move(indices), false, settings);
    return model->serializedData();
}

void BM_LoadPLYMillionVertices(benchmark::State& state)
{
    const std::string& text = plyText();
    YSmartPtr<YData> data = YData::dataWithBytesNoCopy(const_cast<char*>(text.data()), text.size(), false);
    for (auto _ : state) {
        YSmartPtr<YGLModel> model = YGLModelLoader::loadModel(data.get());
        if (!model) state.SkipWithError("no model");
        benchmark::DoNotOptimize(model.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadPLYMillionVertices)->Unit(benchmark::kMillisecond);

// The baseline: strtod over the same text, every number once.
void BM_StrtodOverPLYText(benchmark::State& state)
{
    const std::string& text = plyText();
    const char* body = text.c_str() + text.find("end_header\n") + 11;
    std::vector<float> out(kVertices * 6);
    for (auto _ : state) {
        char* cursor = const_cast<char*>(body);
        for (float& value : out) value = float(std::strtod(cursor, &cursor));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StrtodOverPLYText)->Unit(benchmark::kMillisecond);

void BM_LoadY3D(benchmark::State& state)
{
    YSmartPtr<YData> data = y3dData();
    for (auto _ : state) {
        YSmartPtr<YGLModel> model = YGLModelLoader::loadModel(data.get());
        if (!model) state.SkipWithError("no model");
        benchmark::DoNotOptimize(model.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->length()));
}
BENCHMARK(BM_LoadY3D)->Unit(benchmark::kMillisecond);

void BM_MemcpyY3DBytes(benchmark::State& state)
{
    YSmartPtr<YData> data = y3dData();
    std::vector<uint8_t> copy(data->length());
    for (auto _ : state) {
        std::memcpy(copy.data(), data->bytes(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->length()));
}
BENCHMARK(BM_MemcpyY3DBytes)->Unit(benchmark::kMillisecond);

// The same into fresh memory each time, as a load must: the page faults of the new pages count.
void BM_MemcpyY3DBytesIntoNewMemory(benchmark::State& state)
{
    YSmartPtr<YData> data = y3dData();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[data->length()]);
        std::memcpy(copy.get(), data->bytes(), data->length());
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data->length()));
}
BENCHMARK(BM_MemcpyY3DBytesIntoNewMemory)->Unit(benchmark::kMillisecond);

} // namespace
