#include "ZoduDideruz/GLToolkit/YGLTexturedObject.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLLODObject.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

#include <thread>

using namespace halvane::test;

namespace {

// Notes the thread it dies on.
class RecordingTexture : public NullTexture {
public:
    explicit RecordingTexture(std::thread::id* diedOn) : diedOn_(diedOn) {}
    ~RecordingTexture() override { *diedOn_ = std::this_thread::get_id(); }

private:
    std::thread::id* diedOn_;
};

class Textured : public YGLTexturedObject {};

class YGLTexturedObjectTest : public RenderManagerFixture {
protected:
    YSmartPtr<Textured> makeTextured()
    {
        YSmartPtr<Textured> object = YMake<Textured>();
        object->setRenderManager(manager.get());
        return object;
    }
    static YSmartPtr<YBitmap> bitmap(int64_t width, int64_t height, YBitmapPixelFormat format = kYBitmapFormatRGBA32)
    {
        return sizedBitmap(width, height, format);
    }
};

} // namespace

TEST_F(YGLTexturedObjectTest, ResourcesOfAnObjectDestroyedElsewhereDieOnTheDrawingThread)
{
    std::thread::id diedOn;
    YSmartPtr<Textured> object = makeTextured();
    object->setTexture(YMake<RecordingTexture>(&diedOn).get());
    YSmartPtr<YGLModel> model = YGLVertexRepo::makeQuad();
    object->setModel(model.get());
    frame();
    ASSERT_TRUE(object->appliedTexture());
    // The last reference goes on another thread.
    std::thread([held = std::move(object)]() mutable { held = nullptr; }).join();
    EXPECT_EQ(diedOn, std::thread::id());
    EXPECT_GT(model->retainCount(), 1u); // queued for release, not released
    frame();
    EXPECT_EQ(diedOn, std::this_thread::get_id());
    EXPECT_EQ(model->retainCount(), 1u);

    // A stopped manager takes nothing: the texture goes with the object, at once.
    object = makeTextured();
    object->setTexture(YMake<RecordingTexture>(&diedOn).get());
    frame();
    diedOn = std::thread::id();
    manager->stop();
    std::thread([held = std::move(object)]() mutable { held = nullptr; }).join();
    EXPECT_NE(diedOn, std::thread::id());
    EXPECT_NE(diedOn, std::this_thread::get_id());
}

TEST_F(YGLTexturedObjectTest, LookupColoursGoBackWhenTheObjectDies)
{
    YSmartPtr<Textured> object = makeTextured();
    object->assignLookupColors(3);
    EXPECT_EQ(object->lookupColors(), (std::vector<uint32_t>{16777212, 16777213, 16777214}));
    frame();
    uint8_t pixel[3] = {0xFC, 0xFF, 0xFF};
    uint32_t id = 0;
    EXPECT_EQ(manager->objectForColorPixel(pixel, id), object.get());
    // A new assignment gives the old identifiers back first.
    object->assignLookupColors(2);
    EXPECT_EQ(object->lookupColors(), (std::vector<uint32_t>{16777213, 16777214}));
    frame();
    pixel[0] = 0xFD;
    ASSERT_EQ(manager->objectForColorPixel(pixel, id), object.get());
    object = nullptr;
    EXPECT_EQ(manager->freeColorIdRanges(), (std::vector<YGLColorIdRanges::Range>{{1, 16777214}}));
    // A pick before the next frame step must not find the dead object.
    EXPECT_EQ(manager->objectForColorPixel(pixel, id), nullptr);
    frame();
    EXPECT_EQ(manager->objectForColorPixel(pixel, id), nullptr);
}

TEST_F(YGLTexturedObjectTest, EffectsAndModelsByKey)
{
    manager->shaderRepo()->addEffect(YGLEffect::createWithKey(3).get());
    YSmartPtr<Textured> object = makeTextured();
    object->setEffectByKey(3);
    EXPECT_EQ(object->effectKey(), 3); // before the frame step
    EXPECT_EQ(object->appliedEffect(), nullptr);
    object->setPickingEffectByKey(3);
    frame();
    EXPECT_EQ(object->appliedEffect(), manager->shaderRepo()->effectForKey(3));
    EXPECT_EQ(object->pickingEffectKey(), 3);
    object->setEffect(nullptr);
    frame();
    EXPECT_EQ(object->effectKey(), 0);

    // The model's bounds become the bounding box; empty bounds leave it, no model clears it.
    object->setModelByKey(YGLVertexRepo::kCube);
    EXPECT_EQ(object->vertexCount(), 24);
    EXPECT_EQ(object->triangleCount(), 12);
    frame();
    EXPECT_EQ(object->appliedBoundingBox().depth, 1);
    YGLModelSettings bare;
    bare.floatsPerVertex = 3;
    object->setModel(YGLModel::createWithSettings(bare).get());
    frame();
    EXPECT_EQ(object->appliedBoundingBox().depth, 1);
    object->setModelByKey(6); // no such model
    frame();
    EXPECT_TRUE(object->appliedBoundingBox().isZero());
    EXPECT_EQ(object->vertexCount(), 0);
}

TEST_F(YGLTexturedObjectTest, BitmapSizeInPoints)
{
    YSmartPtr<Textured> object = makeTextured();
    EXPECT_EQ(object->bitmapSize(), (YIntSize{0, 0}));
    object->setBitmap(bitmap(200, 100).get());
    object->setContentsScale(2);
    EXPECT_EQ(object->bitmapSize(), (YIntSize{100, 50}));
    EXPECT_EQ(object->scaledBitmapSize(), (YIntSize{0, 0})); // nothing applied yet
    frame();
    EXPECT_EQ(object->scaledBitmapSize(), (YIntSize{100, 50}));
    // 15 x 1.5 / 2 = 11.25, 5 x 1.5 / 2 = 3.75: rounded to the nearest whole point.
    object->setBitmap(bitmap(15, 5).get());
    object->setBitmapScale(1.5f);
    EXPECT_EQ(object->bitmapSize(), (YIntSize{11, 4}));
    object->setContentsScale(0);
    EXPECT_EQ(object->bitmapSize(), (YIntSize{0, 0}));

    // Without a state manager there is no texture to make; a value of another class clears the
    // bitmap; the filtering mode is stored for the texture to come.
    object->setFilteringMode(0);
    EXPECT_EQ(object->filteringMode(), 0);
    manager->setProperty(object.get(), YNumber::numberWithInt(4).get(), YGLTexturedObject::kBitmapKey);
    frame();
    EXPECT_FALSE(object->appliedBitmap());
    EXPECT_FALSE(object->appliedTexture());
    EXPECT_EQ(object->appliedFilteringMode(), 0);
}

namespace {

// A level whose bounds are the unit segment on x, so that its projected size is the scale.
YSmartPtr<YGLModel> level(float threshold)
{
    YGLModelSettings settings;
    settings.floatsPerVertex = 3;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.lodThreshold = threshold;
    const float points[] = {0, 0, 0, 1, 0, 0};
    return YGLModel::createWithData(points, 6, nullptr, 0, true, settings);
}

} // namespace

TEST_F(YGLTexturedObjectTest, TheLevelOfDetailChangesAtItsThresholds)
{
    YSmartPtr<YMutableArray> levels = YMutableArray::array();
    for (float threshold : {0.0f, 200.0f, 100.0f, 50.0f}) levels->addObject(level(threshold).get());
    YSmartPtr<YGLLODObject> object = YMake<YGLLODObject>();
    object->setRenderManager(manager.get());
    object->setLevels(levels.get());
    frame();
    ASSERT_EQ(object->appliedModel(), levels->objectAtIndex(0));
    EXPECT_EQ(object->appliedBoundingBox().width, 1);

    // Pixels of a 400 x 300 viewport; the object's transform scales the segment to the size. The
    // scan from the coarsest level stops at the first threshold above the size and draws the
    // level after it, so level 1 (whose finer neighbour has threshold 0) is never drawn.
    YGLMatrix4 projection = YGLMatrix4::makeOrtho(0, 400, 0, 300, -1, 1);
    struct Case {
        float size;
        uint64_t level;
    } cases[] = {{120, 2}, {30, 3}, {250, 0}, {50, 3}, {49, 3}, {100, 2}, {99.5f, 3}, {200, 0}, {199, 2}};
    for (const Case& c : cases) {
        object->setTransform(YGLMatrix4::makeScale(c.size, c.size, 1));
        frame();
        YSmartPtr<YGLPrepareInfo> info = YGLPrepareInfo::create(false, YRect{0, 0, 400, 300}, YRect{0, 0, 400, 300},
                                                                1, YGLMatrix4(), YGLMatrix4(), projection, 0, {0, 0});
        EXPECT_NEAR(object->projectedSize(info.get()), c.size, 1e-3);
        object->prepare(info.get());
        EXPECT_EQ(object->appliedModel(), levels->objectAtIndex(c.level)) << "size " << c.size;
        // The box stays the one of the level set by the transaction.
        EXPECT_EQ(object->appliedBoundingBox().width, 1);
    }
    EXPECT_EQ(YGLLODObject::levelIndexForSize(nullptr, 10), 0u);
    YSmartPtr<YMutableArray> one = YMutableArray::array();
    one->addObject(level(500).get());
    EXPECT_EQ(YGLLODObject::levelIndexForSize(one.get(), 10), 0u);
}
