#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLLayer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTVControlButtonEvent.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

class YGLSpriteTest : public RenderManagerFixture {
protected:
    YSmartPtr<YGLSprite> makeSprite(YRect frame)
    {
        YSmartPtr<YGLSprite> sprite = YGLSprite::create(manager.get());
        sprite->setFrame(frame);
        return sprite;
    }
    // A prepare pass of the sprite alone under a parent world matrix and a frame offset.
    static void prepare(YGLSceneObject* object, const YGLMatrix4& parent = YGLMatrix4(), YPoint offset = {0, 0},
                        bool picking = false)
    {
        YSmartPtr<YGLPrepareInfo> info = YGLPrepareInfo::create(picking, YRect{0, 0, 400, 300}, YRect{0, 0, 400, 300},
                                                                1, YGLMatrix4(), parent, YGLMatrix4(), 0, offset);
        object->prepare(info.get());
    }
    static YSmartPtr<YBitmap> bitmap(int64_t width, int64_t height, YBitmapPixelFormat format = kYBitmapFormatBGRA32)
    {
        return sizedBitmap(width, height, format);
    }
};

} // namespace

TEST_F(YGLSpriteTest, ASpriteDrawsTheFlippedQuadWithThePlainEffect)
{
    manager->shaderRepo()->addEffect(YGLEffect::createWithKey(3).get());
    YSmartPtr<YGLSprite> sprite = makeSprite({0, 0, 0, 0});
    EXPECT_EQ(sprite->effectKey(), 3);
    frame();
    EXPECT_EQ(sprite->appliedModel(), manager->vertexRepo()->modelForNumber(YGLVertexRepo::kFlippedQuad));
    EXPECT_EQ(sprite->alpha(), 1.0f);

    // 200 x 100 pixels at contents scale 2 are 100 x 50 points, which a zero frame lays out as.
    sprite->setBitmap(bitmap(200, 100).get());
    sprite->setContentsScale(2);
    EXPECT_EQ(sprite->bitmapSize(), (YIntSize{100, 50}));
    EXPECT_EQ(sprite->physicalBitmapSize(), (YIntSize{200, 100}));
    frame();
    YGLLayoutBox box = sprite->cachedLayoutBox();
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 50);
    sprite->setFrame({0, 0, 30, 0});
    frame();
    box = sprite->cachedLayoutBox();
    EXPECT_EQ(box.width, 30);
    EXPECT_EQ(box.height, 50);
}

TEST_F(YGLSpriteTest, OnlyANewSizeRequestsLayout)
{
    YSmartPtr<YGLSprite> sprite = makeSprite({0, 0, 10, 10});
    frame();
    manager->processPendingTransactions();
    sprite->layoutIfNeeded();
    ASSERT_FALSE(sprite->needsLayout());
    sprite->setFrame({5, 5, 10, 10});
    EXPECT_FALSE(sprite->needsLayout());
    EXPECT_EQ(sprite->frameBox().x, 5); // the newest frame
    EXPECT_EQ(sprite->appliedFrame().x, 0);
    sprite->setFrame({0, 0, 20, 10});
    EXPECT_TRUE(sprite->needsLayout());
    frame();
    EXPECT_EQ(sprite->appliedBoundingBox().width, 20);
    EXPECT_EQ(sprite->appliedBoundingBox().depth, 0);
}

TEST_F(YGLSpriteTest, HitTestsFollowTheFrameTheAlphaAndWhatWasPrepared)
{
    YSmartPtr<YGLSprite> sprite = makeSprite({10, 10, 20, 20});
    frame();
    prepare(sprite.get(), YGLMatrix4::makeTranslation(100, 0, 0), {5, 0});
    struct Case {
        YPoint point;
        bool hit;
    } cases[] = {{{116, 15}, true}, {{114, 15}, false}, {{135, 30}, true}, {{135.5, 30}, false}, {{120, 31}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(sprite->hitTestPoint(c.point), c.hit) << c.point.x << "," << c.point.y;
        EXPECT_EQ(sprite->hitTestAppliedPoint(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
    YSmartPtr<YGLMouseEvent> mouse = YMake<YGLMouseEvent>(YPoint{116, 15}, 0, 0.0f);
    EXPECT_TRUE(sprite->hitTestMouse(mouse.get()));
    YSmartPtr<YGLTVControlButtonEvent> button = YMake<YGLTVControlButtonEvent>();
    button->location = {0, 0};
    EXPECT_TRUE(sprite->hitTestEvent(button.get()));

    // Alpha 0 hits nowhere, even before it is applied.
    sprite->setAlpha(0);
    EXPECT_FALSE(sprite->hitTestPoint({116, 15}));
    EXPECT_TRUE(sprite->hitTestAppliedPoint({116, 15}));

    // A zero frame with a child hits everywhere, without one only at its origin.
    YSmartPtr<YGLSprite> empty = makeSprite({0, 0, 0, 0});
    frame();
    prepare(empty.get());
    EXPECT_TRUE(empty->hitTestPoint({0, 0}));
    EXPECT_FALSE(empty->hitTestPoint({1, 0}));
    empty->addChild(makeSprite({0, 0, 1, 1}).get());
    EXPECT_TRUE(empty->hitTestPoint({250, -3}));

    // A stopped manager answers no.
    manager->stop();
    EXPECT_FALSE(empty->hitTestPoint({0, 0}));
}

TEST_F(YGLSpriteTest, ThePublishedMatrixAndOffsetPlaceTheFrame)
{
    YSmartPtr<YGLSprite> sprite = makeSprite({10, 10, 20, 20});
    YSmartPtr<YGLSprite> other = makeSprite({3, 4, 1, 1});
    frame();
    prepare(sprite.get(), YGLMatrix4::makeTranslation(100, 0, 0), {5, 0});
    prepare(other.get(), YGLMatrix4::makeScale(2, 2, 1));
    YRect mapped = sprite->transformedFrame();
    EXPECT_EQ(mapped.x, 115);
    EXPECT_EQ(mapped.y, 10);
    EXPECT_EQ(mapped.width, 20);
    EXPECT_EQ(sprite->appliedTransformedFrame().x, 115);
    YGLBBox world = sprite->worldBoundingBox();
    EXPECT_EQ(world.x, 115);
    EXPECT_EQ(world.height, 20);
    YPoint point = sprite->convertPoint({1, 2}, nullptr);
    EXPECT_EQ(point.x, 116);
    EXPECT_EQ(point.y, 12);
    // Relative to the other sprite's frame origin, (6, 8) where its world matrix puts it.
    point = sprite->convertPoint({1, 2}, other.get());
    EXPECT_EQ(point.x, 110);
    EXPECT_EQ(point.y, 4);
    // The newest frame moves the transformed frame before it is applied.
    sprite->setFrame({0, 0, 20, 20});
    EXPECT_EQ(sprite->transformedFrame().x, 105);
    EXPECT_EQ(sprite->appliedTransformedFrame().x, 115);
}

TEST_F(YGLSpriteTest, TheMaskDecidesByOnePixelAndOnlyInsideItself)
{
    // 4 x 4 pixels over a frame of 2 x 2 points at contents scale 2: (0.5, 0.5) is column 1 and
    // row 4 - 1 = 3.
    YSmartPtr<YGLSprite> sprite = makeSprite({0, 0, 2, 2});
    sprite->setContentsScale(2);
    YSmartPtr<YBitmap> mask = bitmap(4, 4);
    std::fill(mask->pixels(), mask->pixels() + mask->dataSize(), 0xFF);
    mask->pixelsOfRow(3)[1 * 4 + 3] = 0;
    sprite->setMaskBitmap(mask.get());
    frame();
    prepare(sprite.get());
    EXPECT_FALSE(sprite->hitTestPoint({0.5, 0.5}));
    EXPECT_TRUE(sprite->hitTestPoint({0.75, 0.5})); // column 2 (1.5 rounds away from zero)
    // Column 4 lies past the mask: a hit without reading it, even when it is all transparent.
    std::fill(mask->pixels(), mask->pixels() + mask->dataSize(), 0);
    EXPECT_TRUE(sprite->hitTestPoint({2, 1}));
    EXPECT_FALSE(sprite->hitTestPoint({1.7, 1})); // column 3
    EXPECT_TRUE(sprite->hitTestPoint({1, 0})); // row 4
    // A mask of a 16-bit format cannot be read and is dropped.
    sprite->setMaskBitmap(bitmap(4, 4, kYBitmapFormatRGB555).get());
    frame();
    EXPECT_FALSE(sprite->valueForProperty(YGLSprite::kMaskBitmapKey));
    EXPECT_TRUE(sprite->hitTestPoint({0.5, 0.5}));
}

namespace {

class CountingLayer : public YGLLayer {
public:
    void drawContent(YRect rect, YBitmapCanvas* canvas) override
    {
        rects.push_back(rect);
        canvas->fillRect32(0xFF0000FFu, YIntRect{0, 0, int64_t(rect.width), int64_t(rect.height)});
    }
    std::vector<YRect> rects;
};

} // namespace

TEST_F(YGLSpriteTest, ALayerRedrawsItsBitmapOnlyWhenItsPixelsChange)
{
    YSmartPtr<CountingLayer> layer = YMake<CountingLayer>();
    layer->setDefaultsFromRenderManager(manager.get());
    layer->setContentsScale(2);
    layer->setFrame({1, 2, 10.5, 3});
    frame();
    ASSERT_TRUE(layer->appliedBitmap());
    EXPECT_EQ(layer->appliedBitmap()->size(), (YIntSize{21, 6}));
    EXPECT_EQ(layer->appliedBitmap()->pixelFormat(), kYBitmapFormatBGRA32);
    prepare(layer.get());
    ASSERT_EQ(layer->rects.size(), 1u);
    EXPECT_EQ(layer->rects[0].width, 21);
    EXPECT_EQ(layer->rects[0].height, 6);
    EXPECT_EQ(layer->appliedBitmap()->pixelsOfRow(5)[20 * 4 + 3], 0xFF);

    // The same frame, or a move, draws nothing; a picking pass never draws.
    layer->setFrame({1, 2, 10.5, 3});
    layer->setFrame({7, 2, 10.5, 3});
    frame();
    prepare(layer.get());
    layer->setNeedsDisplay();
    frame();
    prepare(layer.get(), YGLMatrix4(), {0, 0}, true);
    EXPECT_EQ(layer->rects.size(), 1u);
    prepare(layer.get());
    EXPECT_EQ(layer->rects.size(), 2u);

    // A new contents scale redraws at the new pixel size.
    layer->setContentsScale(1);
    frame();
    EXPECT_EQ(layer->appliedBitmap()->size(), (YIntSize{10, 3}));
    prepare(layer.get());
    ASSERT_EQ(layer->rects.size(), 3u);
    EXPECT_EQ(layer->rects[2].width, 10.5);

    // An empty frame drops the bitmap; the layer then passes the parent's world matrix through.
    layer->setTransform(YGLMatrix4::makeScale(3, 3, 1));
    layer->setFrame({0, 0, 0, 3});
    frame();
    EXPECT_FALSE(layer->appliedBitmap());
    YGLMatrix4 parent = YGLMatrix4::makeTranslation(4, 5, 0);
    prepare(layer.get(), parent);
    EXPECT_TRUE(YGLMatrix4::equals(layer->worldMatrix(), parent));
    EXPECT_TRUE(YGLMatrix4::equals(layer->worldTransform(), parent));
    EXPECT_EQ(layer->rects.size(), 3u);
}
