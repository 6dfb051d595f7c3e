/*
 * Checks that the headless layer can be reached through its interface and its class names, and
 * that its mutex blocks another thread's read until each lock is undone.
 */
#include "Engine/ViewerScene/Headless/HVGLFrameBufferLayer.h"

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(HVGLFrameBufferLayer, ShowsItsFramebufferThroughTheInterface)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    framebuffer->setPhysicalSize(64, 48);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    // The caller's reference must be the only one, or the layer would outlive its last user.
    EXPECT_EQ(layer->retainCount(), 1);

    MHVPFrameBufferLayer* part = YCastPtr<MHVPFrameBufferLayer>(layer.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->framebuffer().get(), framebuffer.get());
    // part can differ from layer as an address, so object() has to lead back to the layer itself.
    EXPECT_EQ(part->object(), layer.get());
    EXPECT_EQ(layer->size(), (YIntSize{64, 48}));
    for (YClassName name : {HVGLFrameBufferLayer::kClassName, HVGLLayer::kClassName, HVPLayer::kClassName})
        EXPECT_EQ(layer->cast(name), static_cast<void*>(layer.get())) << name;

    layer->setFrameRect({10, 20, 64, 48});
    EXPECT_EQ(layer->frameRect(), (YIntRect{10, 20, 64, 48}));
}

TEST(HVGLFrameBufferLayer, TheLockKeepsOtherThreadsOut)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    MHVPFrameBufferLayer* part = YCastPtr<MHVPFrameBufferLayer>(layer.get());
    part->lock();
    part->lock(); // recursive
    auto other = std::async(std::launch::async, [&] { return layer->frameRect(); });
    // frameRect takes the same mutex, so the read cannot finish while this thread holds it.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    part->unlock();
    part->unlock();
    // Two locks need two unlocks; after the first the reader would still be blocked.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
