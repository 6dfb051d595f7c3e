// A tile's pictures: one for each framebuffer layer it shows and none for a layer that shows
// another one's framebuffer, the same picture kept while the layer stays, and the framebuffer
// itself shown again for a layer that leaves the tile or once the scaling thread changes.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemPictures.h"

#include "Engine/ViewerScene/Layers/HVGLSharedFrameBufferLayer.h"

#include <gtest/gtest.h>

namespace {

class HVGLMultiViewerItemPicturesTest : public ::testing::Test {
protected:
    // A complete 1280 x 800 desktop drawn at a quarter of its size.
    YSmartPtr<HVGLFrameBufferLayer> desktopLayer()
    {
        YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        framebuffer->setPhysicalSize(1280, 800);
        framebuffer->setComplete(true);
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, 1280, 800});
        layer->setFrameRect({0, 0, 1280, 800});
        return layer;
    }
    // Feeds the list and waits for the passes it queued.
    void feedAndScale(const YMutableArray* layers)
    {
        pictures.feed(layers);
        ASSERT_TRUE(scaler->waitUntilIdle(10)) << "the pictures were not scaled within 10 s";
    }

    YSmartPtr<HVGLMultiViewerScaler> scaler = YMake<HVGLMultiViewerScaler>();
    HVGLMultiViewerItemPictures pictures;
};

TEST_F(HVGLMultiViewerItemPicturesTest, EachOwnLayerGetsAPictureOfTheDrawnSizeKeptWhileItStays)
{
    pictures.setScaler(scaler.get());
    pictures.setDrawnScale(0.25);
    YSmartPtr<HVGLFrameBufferLayer> desktop = desktopLayer();
    YSmartPtr<HVGLSharedFrameBufferLayer> window = HVGLSharedFrameBufferLayer::create(desktop.get());
    ASSERT_TRUE(window);
    YSmartPtr<YMutableArray> layers = YMutableArray::array();
    layers->addObject(desktop.get());
    layers->addObject(window.get());

    ASSERT_NO_FATAL_FAILURE(feedAndScale(layers.get()));
    EXPECT_EQ(pictures.count(), 1u) << "the shared layer leaves its framebuffer to its source";
    YSmartPtr<RFBFramebuffer> picture = desktop->picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (YIntSize{320, 200}));
    EXPECT_FALSE(window->picture());

    // A change of the desktop is scaled into the same picture.
    picture->takeDirtyRect();
    desktop->framebuffer()->addDirtyRect({0, 0, 16, 16});
    ASSERT_NO_FATAL_FAILURE(feedAndScale(layers.get()));
    EXPECT_EQ(desktop->picture(), picture);
    EXPECT_TRUE(picture->hasDirtyRect());
    EXPECT_EQ(pictures.count(), 1u);
}

TEST_F(HVGLMultiViewerItemPicturesTest, ALayerGoneOrAnotherScalerShowsTheFramebufferAgain)
{
    pictures.setScaler(scaler.get());
    pictures.setDrawnScale(0.25);
    YSmartPtr<HVGLFrameBufferLayer> first = desktopLayer(), second = desktopLayer();
    YSmartPtr<YMutableArray> layers = YMutableArray::array();
    layers->addObject(first.get());
    layers->addObject(second.get());
    ASSERT_NO_FATAL_FAILURE(feedAndScale(layers.get()));
    ASSERT_TRUE(first->picture() && second->picture());

    layers->removeObject(first.get());
    ASSERT_NO_FATAL_FAILURE(feedAndScale(layers.get()));
    EXPECT_FALSE(first->picture()) << "a layer gone from the tile shows its framebuffer";
    EXPECT_TRUE(second->picture());
    EXPECT_EQ(pictures.count(), 1u);

    pictures.setScaler(nullptr);
    EXPECT_FALSE(second->picture()) << "without a scaling thread no picture is kept";
    EXPECT_EQ(pictures.count(), 0u);
    pictures.feed(layers.get());
    EXPECT_EQ(pictures.count(), 0u);
}

} // namespace
