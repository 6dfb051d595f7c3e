// Fuzzes the model loader with the raw input and with the input laid over one of three good
// files (Y3D, PLY, 3D Studio), so that mutations start near every format's valid layout. No
// crash, no read outside the bytes, no hang; every model it answers is one the back end can bind.

#include "ZoduDideruz/GLToolkit/YGLModelLoader.h"

#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

void add16(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void add32(Bytes& out, uint32_t v) { add16(out, v & 0xFFFF), add16(out, v >> 16); }

Bytes chunk(uint16_t id, const Bytes& body)
{
    Bytes out;
    add16(out, id);
    add32(out, uint32_t(6 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes studioSeed()
{
    Bytes vertices, faces, texture;
    add16(vertices, 3);
    for (uint32_t word : {0u, 0u, 0u, 0x3F800000u, 0u, 0u, 0u, 0x3F800000u, 0u}) add32(vertices, word);
    add16(faces, 1);
    for (uint32_t index : {0u, 1u, 2u, 0u}) add16(faces, index);
    add16(texture, 3);
    for (int i = 0; i < 6; ++i) add32(texture, 0x3F000000u);
    Bytes mesh = chunk(0x4100, [&] {
        Bytes body = chunk(0x4110, vertices);
        for (const Bytes& part : {chunk(0x4120, faces), chunk(0x4140, texture), chunk(0x4120, faces)})
            body.insert(body.end(), part.begin(), part.end());
        return body;
    }());
    Bytes named = {'o', 0};
    named.insert(named.end(), mesh.begin(), mesh.end());
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, named)));
}

const std::vector<Bytes>& seeds()
{
    static const std::vector<Bytes> all = [] {
        YSmartPtr<YMutableData> y3d = YGLVertexRepo::makeFlippedQuad()->serializedData();
        const uint8_t* bytes = static_cast<const uint8_t*>(y3d->bytes());
        std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nproperty uchar red\nproperty double q\nelement face 1\n"
                          "property list uchar int vertex_indices\nend_header\n"
                          "0 0 0 255 1\n1 0 0 0 2\n0 1 0 9 3\n3 0 1 2\n";
        return std::vector<Bytes>{Bytes(bytes, bytes + y3d->length()), Bytes(ply.begin(), ply.end()), studioSeed()};
    }();
    return all;
}

void loadAndCheck(const Bytes& bytes)
{
    YSmartPtr<YData> data = YData::dataWithBytesNoCopy(const_cast<uint8_t*>(bytes.data()), bytes.size(), false);
    YSmartPtr<YGLModel> model = YGLModelLoader::loadModel(data.get());
    if (!model) return;
    check(YGLModelLoader::isUsableLayout(model->settings()));
    size_t vertexCount = model->vertices().size() / size_t(model->settings().floatsPerVertex);
    for (uint32_t index : model->indices()) check(index < vertexCount);
}

// The first byte picks a seed; pairs of bytes after it overwrite (position, value); an odd last
// byte cuts the file to that share of its length.
Bytes overlaid(const uint8_t* data, size_t size)
{
    Bytes file = seeds()[data[0] % seeds().size()];
    size_t i = 1;
    for (; i + 1 < size; i += 2) file[data[i] * 7u % file.size()] = data[i + 1];
    if (i < size) file.resize(file.size() * data[i] / 255);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    loadAndCheck(Bytes(data, data + size));
    if (size > 0) loadAndCheck(overlaid(data, size));
    return 0;
}
