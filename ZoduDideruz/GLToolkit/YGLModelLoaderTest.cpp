/*
 * Feeds the model loader with files built in memory, files written by a Python script and the
 * serialised form of existing models, then compares settings, vertices, indices and boxes with
 * known values. The small byte builders nest: numbers go into chunks, chunks into a mesh, and the
 * mesh into a complete 3D Studio file, while Y3D files are written field by field. The fixture
 * gives every test of its own a fresh temporary folder, and for one pair of files the assimp tool
 * serves as a second reader whose triangles must match. Malformed variants are made by changing
 * one thing in a good file, so a refusal points at that change.
 */
#include "ZoduDideruz/GLToolkit/YGLModelLoader.h"

#include "ZoduDideruz/GLToolkit/YGLSphereModel.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace halvane::test;

namespace {

using Bytes = std::vector<uint8_t>;
using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// Takes the same entry point as callers do, so the format is picked from the leading bytes and not
// by the test. The result may be null, which is what the tests of bad input look for.
YSmartPtr<YGLModel> load(const Bytes& bytes)
{
    YSmartPtr<YData> data = YData::dataWithBytes(bytes.data(), bytes.size());
    return YGLModelLoader::loadModel(data.get());
}

YSmartPtr<YGLModel> load(const std::string& text) { return load(Bytes(text.begin(), text.end())); }

// Writes the low byte first and drops anything above 16 bits: 0x4110 becomes the bytes 10 41. The
// wider parameter lets counts and indices be passed without a cast.
void put16(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Low half first, so together with put16 the whole word is little-endian.
void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and lands in the file
// as 00 00 80 3F.
void putFloat(Bytes& out, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    put32(out, word);
}

// A 3D Studio chunk; a length of 0 means the real one.
Bytes chunk(uint16_t id, const Bytes& body, uint32_t length = 0)
{
    // The length field counts its own six header bytes (two of id, four of length) as well as the
    // body, so an empty chunk has length 6. Passing another length leaves the body as it is, which
    // gives a chunk whose header disagrees with its content.
    Bytes out;
    put16(out, id);
    put32(out, length ? length : uint32_t(6 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Lays finished chunks end to end, as siblings inside a parent; the order of the arguments is the
// order in the file.
Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The body is a 16-bit count and then three floats a point. With the header before it, the count
// starts at byte 6 of the result, and BadInputGivesNoModel relies on that position to falsify it.
Bytes vertexList(const std::vector<Point>& points)
{
    Bytes body;
    put16(body, uint32_t(points.size()));
    for (const Point& p : points)
        for (float f : p) putFloat(body, f);
    return chunk(0x4110, body);
}

Bytes faceList(const std::vector<std::array<uint16_t, 3>>& faces)
{
    Bytes body;
    put16(body, uint32_t(faces.size()));
    for (const auto& face : faces) {
        for (uint16_t index : face) put16(body, index);
        // Every face takes four 16-bit words: the three corners and one more, written as 0 here.
        // Without it the reader would take the next face's first index for this word and all later
        // faces would shift.
        put16(body, 0);
    }
    return chunk(0x4120, body);
}

// The object chunk starts with a zero-terminated name, and its child chunks begin right after the
// terminator. Hence the two bytes 'm', 0 must come before the mesh chunk.
Bytes studioFile(const Bytes& meshContent)
{
    Bytes named = Bytes{'m', 0};
    Bytes mesh = chunk(0x4100, meshContent);
    named.insert(named.end(), mesh.begin(), mesh.end());
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, named)));
}

// Counter-clockwise in the xy plane, so the normal of face 0, 1, 2 points along +z.
const std::vector<Point> kTriangle = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};

// A Y3D file: settings with one set of F position components (as given), V vertices of F
// floats and the indices, each of the index kind's size.
Bytes y3dFile(int32_t kind, int32_t floats, int32_t positions, uint32_t vertexCount, const std::vector<uint32_t>& indices,
              uint8_t sets = 1, uint32_t declaredVertices = UINT32_MAX)
{
    // The header takes 79 bytes: the magic at 0, the index kind at 3, the 64 bytes of
    // YGLModelSettings from 7 to 70, the vertex count at 71 and the index count at 75. Vertices
    // start at 79 and the indices follow them. Tests that cut or patch a file count on these
    // offsets, so a change to the settings struct moves them.
    Bytes out = {'Y', '3', 'D'};
    put32(out, uint32_t(kind));
    put32(out, 1);
    put32(out, uint32_t(floats));
    put32(out, uint32_t(positions));
    // The ten component counts after the position stay 0; the next word is the level-of-detail
    // threshold.
    for (int i = 1; i < 11; ++i) put32(out, 0);
    put32(out, 0);
    // The four single-byte fields of the settings, of which only the number of attribute sets can
    // be chosen.
    out.insert(out.end(), {0, 0, sets, 0});
    put32(out, 0);
    // UINT32_MAX stands for "declare what is really written". Another value lets the header claim
    // vertices that are not in the file, without the helper having to write them.
    put32(out, declaredVertices == UINT32_MAX ? vertexCount : declaredVertices);
    put32(out, uint32_t(indices.size()));
    // A negative float count would turn into a huge unsigned loop bound, so it is raised to 0 and
    // such a file has a header but no vertex data. The values count up from 0.
    for (uint32_t i = 0; i < vertexCount * uint32_t(std::max(floats, 0)); ++i) putFloat(out, float(i));
    // Kind 2 stores 16-bit indices; the other kind used here, 1, stores 32-bit ones.
    for (uint32_t index : indices) kind == 2 ? put16(out, index) : put32(out, index);
    return out;
}

// Ends exactly at the first body line, and its last 11 characters are "end_header" with the line
// end, which one bad case cuts off.
const char* const kPLYHead = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

// --- The generated files and the second reader.

class GeneratedModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/halvane-models-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Set only once the folder exists. If set-up stops earlier, the path is still empty and
        // TearDown removes nothing; gtest runs TearDown even after a fatal failure in SetUp.
        folder_ = pattern;
        std::string script = sourceFolder(__FILE__) / "model_files.py";
        // The script receives the folder as its argument, and the tests then open the files in it
        // by name. A nonzero exit status ends the set-up, so no test body runs on a half-filled
        // folder.
        ASSERT_EQ(std::system(("python3 " + script + " " + folder_.string()).c_str()), 0);
    }
    void TearDown() override
    {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    YSmartPtr<YData> file(const char* name) const
    {
        YSmartPtr<YString> path = YString::stringWithUTF8String((folder_ / name).c_str());
        return YData::dataWithContentsOfFile(path.get());
    }
    YSmartPtr<YGLModel> loaded(const char* name) const { return YGLModelLoader::loadModel(file(name).get()); }

    std::filesystem::path folder_;
};

// The triangles as position triples, each turned to start at its smallest corner (the winding
// kept) and sorted, so that two readers that number the vertices apart compare equal.
std::vector<Triangle> canonical(std::vector<Triangle> triangles)
{
    // Rotating keeps the cyclic order, so (b, c, a) becomes (a, b, c) while the mirrored (a, c, b)
    // stays different. A reader that flips the winding therefore fails the comparison.
    for (Triangle& t : triangles) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Resolves the indices into coordinates, because two readers may merge or order vertices
// differently. It takes the first three floats of each vertex as the position, so it suits only
// models with at least three floats a vertex.
std::vector<Triangle> trianglesOf(const YGLModel* model)
{
    std::vector<Triangle> out;
    size_t floats = size_t(model->settings().floatsPerVertex);
    const std::vector<uint32_t>& indices = model->indices();
    // Written as i + 2 < size so that an empty list does not wrap around below zero.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Triangle t;
        for (size_t c = 0; c < 3; ++c) std::copy_n(&model->vertices()[indices[i + c] * floats], 3, t[c].begin());
        out.push_back(t);
    }
    return canonical(out);
}

// What assimp reads, exported to Wavefront text: "v" positions and "f" corners.
std::vector<Triangle> assimpTriangles(const std::filesystem::path& input, bool zUp)
{
    std::filesystem::path output = input;
    output.replace_extension(".obj");
    std::string command = "assimp export " + input.string() + " " + output.string() + " >/dev/null 2>&1";
    // An empty result stands for a failed export; the caller's check for four triangles then
    // reports it.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream text(output);
    std::vector<Point> points;
    std::vector<Triangle> triangles;
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            Point p;
            words >> p[0] >> p[1] >> p[2];
            // Its 3D Studio reader turns the file's z-up axes into y-up: (x, y, z) -> (x, z, -y).
            if (zUp) p = {p[0], p[2] == 0 ? 0.0f : -p[2], p[1]};
            points.push_back(p);
        } else if (tag == "f") {
            Triangle t;
            for (Point& corner : t) {
                std::string token;
                words >> token;
                // A corner may be written as "7", "7/2" or "7//3"; the part before the first slash
                // is the position. Wavefront numbers from 1, so 7 means points[6], and at() throws
                // if no such point was read.
                corner = points.at(std::stoul(token.substr(0, token.find('/'))) - 1);
            }
            triangles.push_back(t);
        }
    }
    return canonical(triangles);
}

} // namespace

// Covers a plain model and a closed line strip, whose three attribute sets show that the rest of
// the settings survive the trip too.
TEST(YGLModelLoader, SerializedModelsReadBackEqual)
{
    YSmartPtr<YGLModel> sphere = YGLSphereModel::createWithSegments(6);
    const float points[] = {0, 0, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
    YGLModelSettings strip;
    strip.floatsPerVertex = 4;
    strip.componentCounts[YGLModelSettings::kVertex] = 4;
    YSmartPtr<YGLModel> line = YGLModel::createLineStrip(points, 12, nullptr, 0, true, strip);
    ASSERT_EQ(line->settings().attributeSets, 3);
    for (YGLModel* original : {static_cast<YGLModel*>(sphere.get()), line.get()}) {
        YSmartPtr<YMutableData> data = original->serializedData();
        YSmartPtr<YGLModel> read = YGLModelLoader::loadModel(data.get());
        ASSERT_TRUE(read);
        // Comparing raw memory is valid because the fields fill the 64 bytes of the struct without
        // gaps.
        EXPECT_EQ(std::memcmp(&read->settings(), &original->settings(), sizeof(YGLModelSettings)), 0);
        EXPECT_EQ(read->vertices(), original->vertices());
        EXPECT_EQ(read->indices(), original->indices());
        // The box is not stored: the reader rebuilds it from the positions (the strip was made
        // without one).
        const YGLBBox& a = read->boundingBox();
        // The strip's points are (0, 0, 0), (2, 0, 0) and (3, 1, 0), which gives an origin of 0
        // and a size of 3 by 1 by 0. The repeated end blocks add no new extremes.
        YGLBBox b = original == line.get() ? YGLBBox{0, 0, 0, 3, 1, 0} : original->boundingBox();
        EXPECT_EQ(std::tie(a.x, a.y, a.z, a.width, a.height, a.depth), std::tie(b.x, b.y, b.z, b.width, b.height, b.depth));
    }
}

// Large arrays are read in runs: the box and the index check must see every run, not the first.
TEST(YGLModelLoader, Y3DBoxAndIndexCheckCoverTheWholeModel)
{
    constexpr uint32_t kVertices = 5000;
    YGLModelSettings settings;
    settings.floatsPerVertex = 8;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kNormal] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    std::vector<float> vertices(kVertices * 8, 0.25f);
    // The extremes of each axis lie in the last vertex, the normals beside them stay larger.
    for (uint32_t v = 0; v < kVertices; ++v) {
        vertices[v * 8] = float(v);
        vertices[v * 8 + 1] = -float(v);
        vertices[v * 8 + 2] = float(v % 7);
        // A box that strayed from the position into the next attribute would pick up this million
        // and show it at once.
        vertices[v * 8 + 3] = 1e6f;
    }
    std::vector<uint32_t> indices(kVertices * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i % kVertices);
    // The arrays are passed as copies, since the originals are compared with the result further
    // down.
    YSmartPtr<YMutableData> data =
        YGLModel::createAdopting(std::vector<float>(vertices), std::vector<uint32_t>(indices), false, settings)
            ->serializedData();
    YSmartPtr<YGLModel> read = YGLModelLoader::loadModel(data.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->vertices(), vertices);
    // x runs from 0 to 4999 and y from -4999 to 0, so both sizes are 4999. z cycles through 0 to
    // 6, which gives a depth of 6.
    const YGLBBox& box = read->boundingBox();
    EXPECT_EQ(std::vector<double>({box.x, box.y, box.z, box.width, box.height, box.depth}),
              std::vector<double>({0, -double(kVertices - 1), 0, double(kVertices - 1), double(kVertices - 1), 6}));

    // One index equal to the vertex count, at the very end: no model.
    const uint32_t beyond = kVertices;
    // The indices are the last part of the file, so its last four bytes hold the end of the index
    // list. 5000 is one more than the highest valid index, 4999.
    std::memcpy(static_cast<uint8_t*>(data->mutableBytes()) + data->length() - 4, &beyond, 4);
    EXPECT_FALSE(YGLModelLoader::loadModel(data.get()));
}

// The two files hold the same model and differ in index size. Past the 79-byte header come 4
// vertices of 5 floats, 80 bytes, and then six indices: 12 bytes at two each, 24 at four each.
TEST_F(GeneratedModels, Y3DIndicesOfBothKindsAreWidened)
{
    YSmartPtr<YData> kind2 = file("kind2.y3d");
    YSmartPtr<YData> kind1 = file("kind1.y3d");
    ASSERT_TRUE(kind2 && kind1);
    EXPECT_EQ(kind2->length(), 79u + 80 + 12);
    EXPECT_EQ(kind1->length(), 79u + 80 + 24);
    for (const YData* data : {kind2.get(), kind1.get()}) {
        YSmartPtr<YGLModel> model = YGLModelLoader::loadModel(data);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->settings().floatsPerVertex, 5);
        EXPECT_EQ(model->indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
        ASSERT_EQ(model->vertices().size(), 20u);
        EXPECT_EQ(model->vertices()[19], 9.5f);
    }
    // Either file cut by one byte, or with one index more declared, is refused.
    for (const YData* data : {kind2.get(), kind1.get()}) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
        EXPECT_FALSE(load(Bytes(bytes, bytes + data->length() - 1)));
        Bytes more(bytes, bytes + data->length());
        // Byte 75 is the low byte of the index count; raising it from 6 to 7 asks for an index
        // that the data does not hold.
        more[75] = 7;
        EXPECT_FALSE(load(more));
    }
}

TEST_F(GeneratedModels, PLYPropertiesAndFaces)
{
    YSmartPtr<YGLModel> colour = loaded("colour.ply");
    ASSERT_TRUE(colour);
    const YGLModelSettings& settings = colour->settings();
    EXPECT_EQ(settings.floatsPerVertex, 6);
    EXPECT_EQ(settings.componentCounts[YGLModelSettings::kVertex], 3);
    EXPECT_EQ(settings.componentCounts[YGLModelSettings::kDiffuse], 3);
    EXPECT_EQ(settings.componentCounts[YGLModelSettings::kNormal], 0);
    // 18 floats are three vertices of six: three of position, then three of diffuse colour. So [3]
    // and [5] are the first vertex's first and last colour components, and [6] is the x of the
    // second vertex.
    ASSERT_EQ(colour->vertices().size(), 18u);
    EXPECT_EQ(colour->vertices()[3], 1.0f);
    EXPECT_FLOAT_EQ(colour->vertices()[5], 0.2f);
    EXPECT_EQ(colour->vertices()[6], 1.0f);
    EXPECT_EQ(colour->indices(), (std::vector<uint32_t>{0, 1, 2}));

    // A double property is skipped with a warning and adds nothing (its column of the vertex
    // lines is passed over); the face's leading count (9 here) is skipped whatever it says.
    ConsoleCapture capture;
    YSmartPtr<YGLModel> skipped = loaded("double.ply");
    // Flushed before the captured text is searched, so that the warning has been written out by
    // then.
    YConsoleFlush();
    ASSERT_TRUE(skipped);
    EXPECT_NE(capture.text().find("YGLModelLoader warning: unsupported property type, skipping"), std::string::npos);
    EXPECT_EQ(skipped->settings().floatsPerVertex, 2);
    EXPECT_EQ(skipped->settings().componentCounts[YGLModelSettings::kVertex], 2);
    EXPECT_EQ(skipped->vertices(), (std::vector<float>{1, 3, 4, 6, 7, 9}));
    EXPECT_EQ(skipped->indices(), (std::vector<uint32_t>{2, 1, 0}));
}

// A vertex holds at most twelve loaded properties. Here w is unknown and thirteen x follow, on a
// line with the numbers 1 to 14: column 1 is skipped for its name, columns 2 to 13 fill the twelve
// places and column 14 is left out. The file also declares no faces and still gives a model.
TEST(YGLModelLoader, PLYUnknownNameWarnsAndTheTwelfthPropertyIsTheLast)
{
    std::string head = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float w\n";
    for (int i = 0; i < 13; ++i) head += "property float x\n";
    head += "end_header\n";
    std::string body;
    for (int i = 0; i < 14; ++i) body += std::to_string(i + 1) + " ";
    ConsoleCapture capture;
    YSmartPtr<YGLModel> model = load(head + body + "\n");
    YConsoleFlush();
    ASSERT_TRUE(model);
    EXPECT_NE(capture.text().find("YGLModelLoader warning: unsupported property name, skipping"), std::string::npos);
    EXPECT_EQ(model->settings().floatsPerVertex, 12);
    // The first column (w) and the thirteenth x are passed over.
    EXPECT_EQ(model->vertices().front(), 2.0f);
    EXPECT_EQ(model->vertices().back(), 13.0f);
}

TEST_F(GeneratedModels, StudioUsesTheFirstFaceListAndSmoothsNormals)
{
    YSmartPtr<YGLModel> model = loaded("two-lists.3ds");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->settings().floatsPerVertex, 8);
    EXPECT_EQ(model->settings().componentCounts[YGLModelSettings::kNormal], 3);
    EXPECT_EQ(model->settings().componentCounts[YGLModelSettings::kTexCoord], 2);
    EXPECT_EQ(model->indices(), (std::vector<uint32_t>{0, 1, 2}));
    const std::vector<float>& v = model->vertices();
    // Four vertices of eight floats: position at 0 to 2, normal at 3 to 5, texture coordinate at 6
    // and 7. The normal of the fourth vertex therefore starts at 3 * 8 + 3 = 27.
    ASSERT_EQ(v.size(), 32u);
    for (size_t vertex = 0; vertex < 3; ++vertex)
        EXPECT_EQ((std::vector<float>(&v[vertex * 8 + 3], &v[vertex * 8 + 6])), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>(&v[27], &v[30])), (std::vector<float>{0, 0, 0})) << "a vertex of no used face";
}

TEST(YGLModelLoader, StudioNormalsAreAreaWeightedAndTextureCoordinatesNeedTheWholeList)
{
    // A large triangle in the xy plane and a small one in the xz plane share vertices 0 and 1,
    // whose normals lean towards the large one's: (0, 2, 4) made unit length.
    std::vector<Point> points = {{{0, 0, 0}}, {{2, 0, 0}}, {{0, 2, 0}}, {{0, 0, 1}}};
    // Declares one texture coordinate for four vertices, with nonzero bytes so that using it would
    // show.
    Bytes shortTexture = chunk(0x4140, joined({Bytes{1, 0}, Bytes(8, 0x3F)}));
    Bytes mesh = joined({vertexList(points), faceList({{0, 1, 2}, {0, 3, 1}}), shortTexture});
    YSmartPtr<YGLModel> model = load(studioFile(mesh));
    ASSERT_TRUE(model);
    const std::vector<float>& v = model->vertices();
    // The edge cross products are (0, 0, 4) for the large face and (0, 2, 0) for the small one.
    // Their lengths are twice the areas, so adding them unnormalised does the weighting: the sum
    // (0, 2, 4) has length sqrt(20). Normalising each face first would give equal y and z.
    const float lean[3] = {0, 2 / std::sqrt(20.0f), 4 / std::sqrt(20.0f)};
    for (size_t vertex : {0, 1})
        for (size_t axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(v[vertex * 8 + 3 + axis], lean[axis]) << vertex;
    // Vertex 2 belongs to the large face alone and vertex 3 to the small one, so each has the
    // plain normal of its face.
    EXPECT_EQ((std::vector<float>(&v[16 + 3], &v[16 + 6])), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>(&v[24 + 3], &v[24 + 6])), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(v[8 + 6], 0.0f) << "a texture list shorter than the vertices gives 0";

    Bytes body;
    put16(body, 3);
    for (float f : {0.25f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f}) putFloat(body, f);
    model = load(studioFile(joined({vertexList(kTriangle), faceList({{0, 1, 2}}), chunk(0x4140, body)})));
    ASSERT_TRUE(model);
    // [6] is the first coordinate of vertex 0, and [23] = 2 * 8 + 7 is the second coordinate of
    // vertex 2, so both ends of the list are checked.
    EXPECT_EQ(model->vertices()[6], 0.25f);
    EXPECT_EQ(model->vertices()[23], 1.0f);
}

TEST_F(GeneratedModels, AssimpReadsTheSameTriangles)
{
    HALVANE_REQUIRE_TOOL("assimp");
    for (const char* name : {"tetra.ply", "tetra.3ds"}) {
        YSmartPtr<YGLModel> ours = loaded(name);
        ASSERT_TRUE(ours) << name;
        // The axis change is undone for the 3D Studio file alone; the PLY positions are compared
        // as exported.
        std::vector<Triangle> theirs = assimpTriangles(folder_ / name, std::string(name).ends_with(".3ds"));
        EXPECT_EQ(theirs.size(), 4u) << name;
        EXPECT_EQ(trianglesOf(ours.get()), theirs) << name;
    }
}

// Each case is a small file with one defect, named by its label. The good files at the end matter
// as much: without them, a loader that refused everything would pass.
TEST(YGLModelLoader, BadInputGivesNoModel)
{
    std::string plyBody = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    std::string head(kPLYHead);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = head;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    Bytes triangleMesh = joined({vertexList(kTriangle), faceList({{0, 1, 2}})});
    Bytes goodStudio = studioFile(triangleMesh);
    // chunk() takes a length of 0 as "use the real one", so the zero has to be patched in
    // afterwards. Byte 8 follows the outer header of six bytes and the inner id of two. A reader
    // that steps by the length would stay at a zero-length chunk for ever.
    Bytes zeroLength = chunk(0x4D4D, chunk(0x1234, {}, 0));
    zeroLength[8] = 0; // the inner chunk's length: 0
    Bytes nameUnterminated = chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, Bytes(24, 'a'))));
    Bytes vertexCountBeyond = vertexList(kTriangle);
    // Declares four points where the chunk holds three; byte 6 is the low byte of the count.
    vertexCountBeyond[6] = 4;

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // In the overflow case 0x40000000 floats times 0x40 vertices is 2^36, which becomes 0 in 32
    // bits and would look like an empty model. The chunk length 5 is below the six bytes of a
    // header.
    const std::vector<Case> cases = {
        {"Y3D header cut", Bytes{'Y', '3', 'D', 2, 0, 0}},
        {"Y3D vertices cut", [] { Bytes b = y3dFile(1, 3, 3, 3, {0, 1, 2}); b.resize(79 + 30); return b; }()},
        {"Y3D V x F beyond 32 bits", y3dFile(1, 0x40000000, 3, 0, {}, 1, 0x40)},
        {"Y3D floats per vertex 0", y3dFile(1, 0, 0, 2, {})},
        {"Y3D floats per vertex negative", y3dFile(1, -3, 3, 0, {})},
        {"Y3D no attribute sets", y3dFile(1, 3, 3, 3, {0, 1, 2}, 0)},
        {"Y3D four attribute sets", y3dFile(1, 3, 3, 3, {0, 1, 2}, 4)},
        {"Y3D components beyond a vertex", y3dFile(1, 3, 4, 3, {0, 1, 2})},
        {"Y3D negative components", y3dFile(1, 3, -1, 3, {0, 1, 2})},
        {"Y3D index beyond the vertices", y3dFile(2, 3, 3, 3, {0, 1, 3})},
        {"PLY header without its end", Bytes(head.begin(), head.end() - 11)},
        {"PLY vertex count 10^12", [&] { std::string t = replaced("vertex 3", "vertex 1000000000000") + plyBody;
                                         return Bytes(t.begin(), t.end()); }()},
        {"PLY negative count", [&] { std::string t = replaced("face 1", "face -1") + plyBody;
                                     return Bytes(t.begin(), t.end()); }()},
        {"PLY short element line", [&] { std::string t = replaced("element face 1", "e") + plyBody;
                                         return Bytes(t.begin(), t.end()); }()},
        {"PLY short vertex line", [&] { std::string t = replaced("element vertex 3", "element vertex ") + plyBody;
                                        return Bytes(t.begin(), t.end()); }()},
        {"PLY short property line", [&] { std::string t = replaced("property float y", "prop") + plyBody;
                                          return Bytes(t.begin(), t.end()); }()},
        {"PLY body cut", [&] { std::string t = head + plyBody.substr(0, plyBody.size() - 3);
                               return Bytes(t.begin(), t.end()); }()},
        {"PLY index beyond the vertices", [&] { std::string t = head + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n";
                                                return Bytes(t.begin(), t.end()); }()},
        {"PLY negative index", [&] { std::string t = head + "0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n";
                                     return Bytes(t.begin(), t.end()); }()},
        {"3DS cut", Bytes(goodStudio.begin(), goodStudio.end() - 4)},
        {"3DS chunk length 0", zeroLength},
        {"3DS chunk length 5", chunk(0x4D4D, chunk(0x1234, {}, 5))},
        {"3DS chunk beyond its parent", chunk(0x4D4D, chunk(0x3D3D, {}, 100))},
        {"3DS name without its end", nameUnterminated},
        {"3DS vertex count beyond its chunk", studioFile(joined({vertexCountBeyond, faceList({{0, 1, 2}})}))},
        {"3DS index beyond the vertices", studioFile(joined({vertexList(kTriangle), faceList({{0, 1, 3}})}))},
        {"3DS without vertices", studioFile(faceList({}))},
    };
    for (const Case& c : cases) EXPECT_FALSE(load(c.bytes)) << c.what;
    // The good forms those were made from do load.
    EXPECT_TRUE(load(goodStudio));
    EXPECT_TRUE(load(head + plyBody));
    EXPECT_TRUE(load(y3dFile(2, 3, 3, 3, {0, 1, 2})));
    EXPECT_FALSE(YGLModelLoader::loadModel(nullptr));
    EXPECT_FALSE(load(Bytes{}));
}
