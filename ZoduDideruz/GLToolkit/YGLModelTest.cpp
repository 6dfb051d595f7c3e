/*
 * Builds models from small arrays of points and checks the boxes, the expanded line geometry and
 * who owns the arrays, then tests the equality and hash of model keys and the defaults of the
 * context parameters. The line tests spell out the order of the generated blocks, because the
 * attribute sets of one vertex read the blocks after it and depend on that order. No graphics
 * context is created in these tests.
 */
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLModelKey.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

namespace {

// Describes vertices with positions alone; the other settings keep their defaults, among them one
// attribute set and no padding. Floats beyond the position components are carried but not
// described, which is how the line tests leave room for the side.
YGLModelSettings positions(int32_t floats, int32_t count)
{
    YGLModelSettings settings;
    settings.floatsPerVertex = floats;
    settings.componentCounts[YGLModelSettings::kVertex] = count;
    return settings;
}

TEST(YGLModel, TheBoxSpansThePositions)
{
    // Two vertices, (1, 5, 0) and (-2, 3, 4). The box keeps the smallest corner and a size: x from
    // -2 to 1 gives 3, y from 3 to 5 gives 2, z from 0 to 4 gives 4.
    const float vertices[] = {1, 5, 0, -2, 3, 4};
    YSmartPtr<YGLModel> model = YGLModel::createWithData(vertices, 6, nullptr, 0, true, positions(3, 3));
    const YGLBBox& box = model->boundingBox();
    EXPECT_EQ(std::vector<double>({box.x, box.y, box.z, box.width, box.height, box.depth}),
              std::vector<double>({-2, 3, 0, 3, 2, 4}));
    // Two floats a vertex, or no positions: no box.
    EXPECT_TRUE(YGLModel::createWithData(vertices, 6, nullptr, 0, true, positions(2, 2))->boundingBox().isZero());
    EXPECT_TRUE(YGLModel::createWithData(vertices, 6, nullptr, 0, true, positions(3, 0))->boundingBox().isZero());
    // Positions of two components leave z alone.
    YSmartPtr<YGLModel> planar = YGLModel::createWithData(vertices, 6, nullptr, 0, true, positions(3, 2));
    const YGLBBox& flat = planar->boundingBox();
    EXPECT_EQ(std::vector<double>({flat.x, flat.y, flat.width, flat.height, flat.depth}),
              std::vector<double>({-2, 3, 3, 2, 0}));
}

// A segment from a to b becomes the blocks a, b, a, b, a, with the sides 1, 1, -1, -1, 1 in the
// fourth float, where they replace the 9 of the input. The second attribute set of a vertex reads
// the next block, which is its other end. No index names the fifth block; it is there so that the
// fourth one also finds an a behind it.
TEST(YGLModel, LineSegmentsMakeFiveBlocksAndSixIndicesEach)
{
    const float points[] = {0, 0, 0, 9, 1, 1, 0, 9, 2, 2, 0, 9, 3, 3, 0, 9};
    YSmartPtr<YGLModel> model = YGLModel::createLineSegments(points, 16, nullptr, 0, positions(4, 4));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->settings().attributeSets, 2);
    ASSERT_EQ(model->vertices().size(), 40u);
    std::vector<float> firstX, sides;
    for (size_t b = 0; b < 10; ++b) {
        firstX.push_back(model->vertices()[b * 4]);
        sides.push_back(model->vertices()[b * 4 + 3]);
    }
    EXPECT_EQ(firstX, std::vector<float>({0, 1, 0, 1, 0, 2, 3, 2, 3, 2}));
    EXPECT_EQ(sides, std::vector<float>({1, 1, -1, -1, 1, 1, 1, -1, -1, 1}));
    // Two triangles for each segment. The second segment's indices are the first one's plus 5, the
    // number of blocks a segment takes.
    EXPECT_EQ(model->indices(), std::vector<uint32_t>({0, 2, 1, 2, 3, 1, 5, 7, 6, 7, 8, 6}));
    EXPECT_TRUE(model->boundingBox().isZero());
    // By index pairs.
    const uint32_t pairs[] = {3, 0};
    YSmartPtr<YGLModel> paired = YGLModel::createLineSegments(points, 16, pairs, 2, positions(4, 4));
    EXPECT_EQ(paired->vertices()[0], 3);
    EXPECT_EQ(paired->vertices()[4], 0);
}

// Each point gives two blocks, one for each side, and an open strip repeats its first and last
// point once more. The three sets of a vertex are two blocks apart and give the previous, current
// and next point: vertex 0 reads blocks 0, 2 and 4, with x 0, 0 and 1, and vertex 5 reads blocks
// 5, 7 and 9, with x 1, 2 and 2.
TEST(YGLModel, StripsRepeatTheirEndsAndAlternateSides)
{
    const float points[] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    YSmartPtr<YGLModel> open = YGLModel::createLineStrip(points, 12, nullptr, 0, false, positions(4, 4));
    ASSERT_TRUE(open);
    std::vector<float> x, sides;
    for (size_t b = 0; b * 4 < open->vertices().size(); ++b) {
        x.push_back(open->vertices()[b * 4]);
        sides.push_back(open->vertices()[b * 4 + 3]);
    }
    EXPECT_EQ(x, std::vector<float>({0, 0, 0, 0, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(sides, std::vector<float>({1, -1, 1, -1, 1, -1, 1, -1, 1, -1}));
    // Two strip vertices for each of the three points. The last four blocks are read only as
    // neighbours.
    EXPECT_EQ(open->indices(), std::vector<uint32_t>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(open->settings().attributeSets, 3);
    // One block of four floats is left out after each set, which passes over the block of the
    // opposite side.
    EXPECT_EQ(open->settings().setPadding, 4);

    YSmartPtr<YGLModel> closed = YGLModel::createLineStrip(points, 12, nullptr, 0, true, positions(4, 4));
    x.clear();
    for (size_t b = 0; b * 4 < closed->vertices().size(); ++b) x.push_back(closed->vertices()[b * 4]);
    // A closed strip takes its outer neighbours from the other end: the last point comes first,
    // and the first two points follow the last. A vertex at block 6 reads x 2, 0 and 1, so the
    // line can return to its first point.
    EXPECT_EQ(x, std::vector<float>({2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1}));
}

// The side is stored in the fourth float of a block, so a layout of three floats has no place for
// it.
TEST(YGLModel, LineLayoutsWithoutAFourthFloatGiveNoModel)
{
    const float points[] = {0, 0, 0, 1, 1, 1};
    EXPECT_FALSE(YGLModel::createLineSegments(points, 6, nullptr, 0, positions(3, 3)));
    EXPECT_FALSE(YGLModel::createLineStrip(points, 6, nullptr, 0, false, positions(3, 3)));
    // An index naming no point, or a single point.
    const uint32_t wrong[] = {0, 7};
    const float four[] = {0, 0, 0, 1, 1, 1, 0, 1};
    EXPECT_FALSE(YGLModel::createLineSegments(four, 8, wrong, 2, positions(4, 4)));
    EXPECT_FALSE(YGLModel::createLineStrip(four, 4, nullptr, 0, false, positions(4, 4)));
}

TEST(YGLModel, ADuplicateOwnsCopiesAndItsOwnBox)
{
    const float vertices[] = {1, 5, 0, -2, 3, 4};
    const uint32_t indices[] = {0, 1};
    YSmartPtr<YGLModel> model = YGLModel::createWithData(vertices, 6, indices, 2, true, positions(3, 3));
    YSmartPtr<YGLModel> copy = model->duplicate();
    EXPECT_EQ(copy->vertices(), model->vertices());
    // Separate storage, so that changing one model's vertices leaves the other's alone.
    EXPECT_NE(copy->vertices().data(), model->vertices().data());
    EXPECT_EQ(copy->indices(), model->indices());
    EXPECT_EQ(copy->boundingBox().depth, 4);
    EXPECT_FALSE(copy->vertexBuffer());
}

TEST(YGLModel, AdoptedArraysAreKeptAsTheyAre)
{
    std::vector<float> vertices = {1, 5, 0, -2, 3, 4};
    std::vector<uint32_t> indices = {1, 0};
    // The addresses are taken before the move. Moving a vector hands its storage over, so equal
    // addresses afterwards prove that no element was copied on the way in.
    const float* vertexStorage = vertices.data();
    const uint32_t* indexStorage = indices.data();
    YSmartPtr<YGLModel> model =
        YGLModel::createAdopting(std::move(vertices), std::move(indices), true, positions(3, 3));
    EXPECT_EQ(model->vertices().data(), vertexStorage);
    EXPECT_EQ(model->indices().data(), indexStorage);
    EXPECT_EQ(model->indices(), std::vector<uint32_t>({1, 0}));
    EXPECT_EQ(model->boundingBox().x, -2);
    EXPECT_EQ(model->boundingBox().depth, 4);

    // The setters replace the model's own arrays, the box only when asked.
    std::vector<float> wider = {0, 0, 0, 10, 1, 1};
    const float* widerStorage = wider.data();
    model->setVertices(std::move(wider), false);
    EXPECT_EQ(model->vertices().data(), widerStorage);
    // The box still belongs to the earlier vertices here; passing false leaves it to the caller to
    // keep the two in step.
    EXPECT_EQ(model->boundingBox().x, -2);
    model->setVertices(std::vector<float>{0, 0, 0, 10, 1, 1}, true);
    EXPECT_EQ(model->boundingBox().width, 10);
    model->setIndices({});
    EXPECT_TRUE(model->indices().empty());
}

// A key without an object is compared with one that has it from both sides, since equality must
// not depend on which key is asked. Equal keys must also hash alike, here with numbers created
// separately.
TEST(YGLModelKey, KindsAndObjectsDecideEitherWay)
{
    YSmartPtr<YGLModelKey> plain = YGLModelKey::create(2, nullptr);
    EXPECT_TRUE(plain->isEqual(YGLModelKey::create(2, nullptr).get()));
    EXPECT_EQ(plain->hash(), 2u);
    YSmartPtr<YGLModelKey> withObject = YGLModelKey::create(2, YNumber::numberWithInt(7).get());
    EXPECT_FALSE(plain->isEqual(withObject.get()));
    EXPECT_FALSE(withObject->isEqual(plain.get()));
    EXPECT_TRUE(withObject->isEqual(YGLModelKey::create(2, YNumber::numberWithInt(7).get()).get()));
    EXPECT_EQ(withObject->hash(), YGLModelKey::create(2, YNumber::numberWithInt(7).get())->hash());
    EXPECT_FALSE(withObject->isEqual(YGLModelKey::create(6, YNumber::numberWithInt(7).get()).get()));
    // The kind is sign-extended to 64 bits, so -1 hashes to the highest value.
    EXPECT_EQ(YGLModelKey::create(-1, nullptr)->hash(), uint64_t(-1));
}

TEST(YGLContextParams, DefaultsAreZerosAndOneWithScalesOfOne)
{
    YGLContextParams params;
    // Every argument differs from its default, so a field that initDefaults did not reset would
    // keep a visible value.
    params.init(3, 9, 9, 9, 9, true, true, true, true, 2, 2, 2);
    params.initDefaults();
    EXPECT_EQ(params.graphicsAPI, 0);
    EXPECT_EQ(std::vector<int32_t>(params.integers, params.integers + 4), std::vector<int32_t>({0, 0, 0, 1}));
    EXPECT_FALSE(params.depthBuffer || params.flags[0] || params.flags[1] || params.flags[2]);
    EXPECT_EQ(std::vector<float>({params.contentsScale, params.bitmapScale, params.textScale}),
              std::vector<float>({1, 1, 1}));
}

} // namespace
