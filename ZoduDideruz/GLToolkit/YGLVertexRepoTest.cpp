#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/GLToolkit/YGLModelKey.h"
#include "ZoduDideruz/GLToolkit/YGLSphereModel.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace halvane::test;

namespace {

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec position(const YGLModel* model, uint32_t vertex, int32_t offset = 0)
{
    const float* v = model->vertices().data() + size_t(vertex) * size_t(model->settings().floatsPerVertex) + offset;
    return {v[0], v[1], v[2]};
}

// The face normal of each triangle dotted with an outward direction (the vertex normal, or the
// direction from the centre): positive when the triangle is wound counter-clockwise seen from
// outside.
std::vector<double> outwardness(const YGLModel* model, bool useNormal, Vec centre)
{
    std::vector<double> result;
    const std::vector<uint32_t>& indices = model->indices();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec a = position(model, indices[i]), b = position(model, indices[i + 1]), c = position(model, indices[i + 2]);
        Vec face = cross(sub(b, a), sub(c, a));
        Vec out = useNormal ? position(model, indices[i], 3)
                            : sub(Vec{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3}, centre);
        result.push_back(dot(face, out));
    }
    return result;
}

} // namespace

TEST(YGLVertexRepo, BuiltInModelsByNumber)
{
    YSmartPtr<YGLVertexRepo> repo = YMake<YGLVertexRepo>();
    YSmartPtr<YGLModel> flipped = repo->modelForNumber(2);
    ASSERT_TRUE(flipped);
    // Texture rows upside down: the bottom-left corner samples the top of the texture.
    EXPECT_EQ(flipped->vertices(), (std::vector<float>{0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(flipped->indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(flipped->settings().key, 2);
    EXPECT_EQ(flipped->settings().componentCounts[YGLModelSettings::kTexCoord], 2);
    EXPECT_EQ(flipped->boundingBox().width, 1);
    EXPECT_EQ(flipped->boundingBox().height, 1);
    YSmartPtr<YGLModel> quad = repo->modelForNumber(3);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->vertices()[4], 0);  // (0, 0) samples (0, 0)
    EXPECT_EQ(quad->vertices()[14], 1); // (1, 1) samples (1, 1)
    EXPECT_FALSE(repo->modelForNumber(6));
    EXPECT_FALSE(repo->modelForNumber(1));

    YSmartPtr<YGLModel> cube = repo->modelForNumber(4);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->vertices().size(), 24u * 6);
    EXPECT_EQ(cube->indices().size(), 36u);
    // Faces +z, +x, -z, -x, -y, +y, two triangles each, wound counter-clockwise seen from
    // outside, except the bottom one: its corners as the model defines them run clockwise (a
    // culled cube would lose it).
    std::vector<double> winding = outwardness(cube.get(), true, {0.5, 0.5, 0.5});
    ASSERT_EQ(winding.size(), 12u);
    for (size_t t = 0; t < 12; ++t)
        EXPECT_EQ(winding[t] > 0, t / 2 != 4) << "triangle " << t;
    EXPECT_EQ(position(cube.get(), 16, 3).y, -1);
    YSmartPtr<YGLModel> sphere = repo->modelForNumber(5);
    ASSERT_TRUE(YCastPtr<YGLSphereModel>(sphere.get()));
    EXPECT_EQ(sphere->vertices().size(), size_t(8 * (33 * 30 + 64)));

    // A model stored under a taken number replaces it; emptying drops the built-in ones too.
    YSmartPtr<YGLModel> other = YGLVertexRepo::makeQuad();
    repo->addModel(other.get());
    EXPECT_EQ(repo->modelForNumber(3), other);
    repo->removeAllModels();
    EXPECT_FALSE(repo->modelForNumber(2));
}

TEST(YGLVertexRepo, VariantsAreBuiltOnceFromTheirBaseModel)
{
    YSmartPtr<YGLVertexRepo> repo = YMake<YGLVertexRepo>();
    YSmartPtr<YGLModelKey> key = YGLModelKey::create(5, YNumber::numberWithInt(8).get());
    YSmartPtr<YGLModel> sphere = repo->modelForKey(key.get());
    ASSERT_TRUE(YCastPtr<YGLSphereModel>(sphere.get()));
    // 6 inner rings of 9 vertices and 2 x 8 pole vertices; 6 triangles per slice and inner ring.
    EXPECT_EQ(sphere->vertices().size(), size_t(8 * (6 * 9 + 16)));
    EXPECT_EQ(sphere->indices().size(), size_t(6 * 8 * 6));
    // An equal key made anew finds the same object.
    EXPECT_EQ(repo->modelForKey(YGLModelKey::create(5, YNumber::numberWithInt(8).get()).get()), sphere);
    EXPECT_EQ(repo->lookupModel(key.get()), sphere);
    EXPECT_NE(repo->modelForNumber(5), sphere);

    // Any other base model copies itself, whatever the parameter.
    YSmartPtr<YGLModelKey> quadKey = YGLModelKey::create(2, YString::stringWithUTF8String("wide").get());
    YSmartPtr<YGLModel> copy = repo->modelForKey(quadKey.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, repo->modelForNumber(2));
    EXPECT_EQ(copy->vertices(), repo->modelForNumber(2)->vertices());
    EXPECT_EQ(repo->modelForKey(quadKey.get()), copy);
    // A sphere key whose parameter is no number builds the default sphere.
    YSmartPtr<YGLModel> fallback = repo->modelForKey(YGLModelKey::create(5, YString::stringWithUTF8String("x").get()).get());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->vertices().size(), repo->modelForNumber(5)->vertices().size());

    // Nothing to build from: no key, no parameter, no base model.
    EXPECT_FALSE(repo->modelForKey(nullptr));
    EXPECT_FALSE(repo->modelForKey(YGLModelKey::create(5, nullptr).get()));
    EXPECT_FALSE(repo->modelForKey(YGLModelKey::create(6, YNumber::numberWithInt(8).get()).get()));
}

TEST(YGLSphereModel, FourByFourIsTwoRingsAndEightPoleVertices)
{
    YSmartPtr<YGLSphereModel> sphere = YGLSphereModel::create(4, 4);
    ASSERT_EQ(sphere->vertices().size(), 144u);
    ASSERT_EQ(sphere->indices().size(), 48u);
    for (uint32_t index : sphere->indices()) EXPECT_LT(index, 18u);
    for (uint32_t v = 0; v < 18; ++v) {
        Vec p = position(sphere.get(), v), n = position(sphere.get(), v, 3);
        EXPECT_NEAR(dot(p, p), 1, 1e-6) << v;
        EXPECT_NEAR(dot(sub(p, n), sub(p, n)), 0, 1e-12) << v;
    }
    const float* v = sphere->vertices().data();
    // Ring 1 at theta = 60 degrees: y = 0.5; its fifth vertex is the seam (the first again, u 1).
    EXPECT_NEAR(v[1], 0.5, 1e-6);
    EXPECT_NEAR(v[4 * 8 + 0], v[0], 1e-6);
    EXPECT_EQ(v[4 * 8 + 6], 1.0f);
    // The first north pole vertex: (0, 1, 0), v 1, u halfway between ring vertices 0 and 1.
    const float* pole = v + 10 * 8;
    EXPECT_EQ(pole[1], 1.0f);
    EXPECT_EQ(pole[7], 1.0f);
    EXPECT_NEAR(pole[6], (v[6] + v[8 + 6]) / 2, 1e-6);
    // The south poles follow the north ones.
    EXPECT_EQ(v[14 * 8 + 1], -1.0f);
    EXPECT_EQ(v[14 * 8 + 7], 0.0f);
    EXPECT_EQ(sphere->settings().key, 5);
    EXPECT_EQ(sphere->settings().floatsPerVertex, 8);
    // Every triangle is wound the same way around the centre, none degenerate.
    std::vector<double> winding = outwardness(sphere.get(), false, {0, 0, 0});
    for (double d : winding) EXPECT_GT(d * winding[0], 1e-6);
    EXPECT_NEAR(sphere->boundingBox().height, 2, 1e-6);
    EXPECT_NEAR(sphere->boundingBox().width, 2 * std::sqrt(0.75), 1e-6);

    // Counts below three would leave caps without a ring: they are raised to three.
    YSmartPtr<YGLSphereModel> smallest = YGLSphereModel::create(0, -4);
    EXPECT_EQ(smallest->vertices().size(), size_t(8 * (4 + 6)));
    for (uint32_t index : smallest->indices()) EXPECT_LT(index, 10u);
}

namespace {

// A reader of the model file form, written from its table alone: prints the fields in order,
// the vertex floats and indices, and the box of the positions it rebuilds.
const char* const kY3DReader = R"(
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:3] == b"Y3D", "magic"
(index_size,) = struct.unpack_from("<i", data, 3)
key, floats = struct.unpack_from("<ii", data, 7)
counts = struct.unpack_from("<11i", data, 15)
(lod,) = struct.unpack_from("<f", data, 59)
reserved0, reserved1, sets, reserved2 = struct.unpack_from("<4B", data, 63)
(extra,) = struct.unpack_from("<i", data, 67)
vertex_count, index_count = struct.unpack_from("<ii", data, 71)
vertices = struct.unpack_from("<%df" % (vertex_count * floats), data, 79)
offset = 79 + 4 * len(vertices)
index_format = "<%dH" % index_count if index_size == 2 else "<%dI" % index_count
indices = struct.unpack_from(index_format, data, offset)
end = offset + struct.calcsize(index_format)
assert end == len(data), "trailing bytes"
low = [min(vertices[a::floats]) for a in range(counts[0])]
high = [max(vertices[a::floats]) for a in range(counts[0])]
print(len(data), index_size, key, floats, " ".join(map(str, counts)), lod, sets, extra, vertex_count, index_count)
print(" ".join("%g" % f for f in vertices))
print(" ".join(map(str, indices)))
print(" ".join("%g" % b for b in low + [h - l for h, l in zip(high, low)]))
)";

std::string joined(const std::vector<float>& values)
{
    std::ostringstream out;
    for (size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
    return out.str();
}

} // namespace

TEST(YGLModel, TheFileFormIsReadBackByAnIndependentReader)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YGLModel> quad = YGLVertexRepo::makeFlippedQuad();
    YSmartPtr<YMutableData> data = quad->serializedData();
    ASSERT_EQ(data->length(), 79u + 80 + 24);
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    std::vector<uint8_t> file(bytes, bytes + data->length());
    std::string read = runPython(kY3DReader, file);
    std::istringstream lines(read);
    std::string header, vertices, indices, box;
    std::getline(lines, header);
    std::getline(lines, vertices);
    std::getline(lines, indices);
    std::getline(lines, box);
    EXPECT_EQ(header, "183 4 2 5 3 0 2 0 0 0 0 0 0 0 0 0.0 1 0 4 6") << read;
    EXPECT_EQ(vertices, joined(quad->vertices()));
    EXPECT_EQ(indices, "0 1 2 2 3 0");
    EXPECT_EQ(box, "0 0 0 1 1 0");

    // A threshold, set count and extra words go through as they are; a float count that is not
    // a whole number of vertices writes the whole vertices only.
    YGLModelSettings settings;
    settings.key = 9;
    settings.floatsPerVertex = 3;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.lodThreshold = 12.5f;
    settings.attributeSets = 2;
    settings.setPadding = 7;
    const float points[] = {-1, 2, 3, 4, -5, 6, 9};
    const uint32_t pairs[] = {1, 0};
    YSmartPtr<YGLModel> odd = YGLModel::createWithData(points, 7, pairs, 2, true, settings);
    data = odd->serializedData();
    bytes = static_cast<const uint8_t*>(data->bytes());
    read = runPython(kY3DReader, std::vector<uint8_t>(bytes, bytes + data->length()));
    lines = std::istringstream(read);
    std::getline(lines, header);
    std::getline(lines, vertices);
    std::getline(lines, indices);
    std::getline(lines, box);
    EXPECT_EQ(header, "111 4 9 3 3 0 0 0 0 0 0 0 0 0 0 12.5 2 7 2 2") << read;
    EXPECT_EQ(vertices, "-1 2 3 4 -5 6");
    EXPECT_EQ(indices, "1 0");
    EXPECT_EQ(box, "-1 -5 3 5 7 3");
}
