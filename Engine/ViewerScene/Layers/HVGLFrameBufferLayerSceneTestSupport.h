#pragma once
// What the drawn tests of a framebuffer layer share: a framebuffer of the scene's size, its layer
// in a holder, a render tree, and an object that runs the layer's update in the prepare pass, as
// the scroll renderer does. A test puts what it needs under the layer, then adds the layer's
// sprite.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include <gtest/gtest.h>

namespace halvane::test {

// Runs the layer's update in the prepare pass, where the scroll renderer runs it.
class LayerDriver : public YGLSceneObject {
public:
    YGLMatrix4 prepare(YGLPrepareInfo* info) override
    {
        uint32_t flags = 0;
        if (layer->needsUpdate()) layer->updateForFrame(&flags);
        return YGLSceneObject::prepare(info);
    }
    HVGLLayer* layer = nullptr;
};

class FrameBufferLayerSceneFixture : public SceneFixture {
protected:
    // The framebuffer (RGBA, complete, filled with the colour when one is given), its layer and
    // holder, and the render tree, empty.
    void makeLayerScene(const uint32_t* fillRGBA = nullptr)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        ASSERT_EQ(framebuffer->setPhysicalSize(kWidth, kHeight), 0);
        if (fillRGBA) framebuffer->fillRectRGBA(*fillRGBA, {0, 0, kWidth, kHeight});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, kWidth, kHeight});
        layer->setFrameRect({0, 0, kWidth, kHeight});
        holder = HVGLLayerHolder::create(manager.get());
        holder->setDesktopRect({0, 0, kWidth, kHeight});
        layer->setHolder(holder.get());
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        manager->addRenderer(tree.get());
    }
    // The driver, then the layer's sprite in 16-pixel tiles, unfiltered, over what is already in
    // the tree.
    void addLayerSprite()
    {
        driver = YMake<LayerDriver>();
        driver->setDefaultsFromRenderManager(manager.get());
        driver->layer = layer.get();
        tree->addChild(driver.get());
        YSmartPtr<YGLSprite> sprite = layer->createSprite(manager.get());
        layer->tiledSprite()->setTileSize({16, 16});
        layer->setSmoothFiltering(false);
        tree->addChild(sprite.get());
    }
    void TearDown() override
    {
        if (layer) layer->setHolder(nullptr);
        SceneFixture::TearDown();
    }

    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLLayerHolder> holder;
    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<LayerDriver> driver;
};

} // namespace halvane::test
