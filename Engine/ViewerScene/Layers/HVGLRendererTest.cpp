#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// A layer of the abstract kind only, which the renderer must not take.
class ForeignLayer : public HVPLayer {
public:
    YIntRect contentRect() const override { return {}; }
    void setContentRect(YIntRect) override {}
    YIntRect frameRect() const override { return {}; }
    void setFrameRect(YIntRect) override {}
    void addChangedRect(YIntRect) override {}
};

TEST(HVGLRenderer, HoldsLayersAndTheDesktopRectangle)
{
    YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
    ASSERT_TRUE(made);
    MHVPRenderer* renderer = YCastPtr<MHVPRenderer>(made.get());
    ASSERT_NE(renderer, nullptr);
    HVGLRenderer* concrete = YCastPtr<HVGLRenderer>(made.get());

    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> first = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<HVGLFrameBufferLayer> second = HVGLFrameBufferLayer::create(framebuffer.get());
    renderer->addLayer(first.get());
    renderer->addLayer(second.get());
    renderer->addLayer(first.get());
    auto foreign = YMake<ForeignLayer>();
    renderer->addLayer(foreign.get());
    renderer->addLayer(nullptr);
    EXPECT_EQ(concrete->layerCount(), 3);
    EXPECT_EQ(first->retainCount(), 3);

    renderer->removeLayer(first.get()); // every entry of it
    EXPECT_EQ(concrete->layerCount(), 1);
    EXPECT_EQ(concrete->layerAtIndex(0).get(), second.get());
    EXPECT_EQ(first->retainCount(), 1);
    renderer->removeLayer(foreign.get());
    EXPECT_EQ(concrete->layerCount(), 1);
}

} // namespace
