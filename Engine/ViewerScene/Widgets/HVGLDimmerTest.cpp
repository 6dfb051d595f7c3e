/*
 * Compares the dimmer's pixels with colours computed separately in numpy, and checks when events
 * get past it. The drawing test uses one dimmer in three states: plain, dimmed at half alpha, and
 * without a colour. The gesture test calls handleEvent() directly, so neither a frame nor a colour
 * is needed there. Colour, alpha and frame are properties that need step(), whereas the dimmed and
 * blocking switches work at once.
 */
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

class HVGLDimmerTest : public WidgetSceneFixture {
protected:
    YSmartPtr<HVGLDimmer> dimmer(YColor* color)
    {
        YSmartPtr<HVGLDimmer> object = HVGLDimmer::create(manager.get());
        object->setColor(color);
        // Covers x 8 to 47 and y 4 to 33; the tests sample just inside and just outside these
        // edges.
        object->setFrame({8, 4, 40, 30});
        tree->addChild(object.get());
        manager->stateManager()->setBlend(0);
        step();
        return object;
    }
    // What numpy makes of the colour: premultiplied, times the fraction and the alpha, in bytes.
    Pixel expectedColour(Rgba colour, double fraction, double alpha)
    {
        // For (200, 100, 40, 160) with fraction and alpha 1 the script prints 125 63 25 160: 200 *
        // 160 / 255 is 125.49. With 0.7 and 0.5 it prints 44 22 9 56.
        std::string script = "import numpy as np\n"
                             "c = np.array([" +
                             std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " +
                             std::to_string(colour[2]) + ", " + std::to_string(colour[3]) +
                             "]) / 255.0\n"
                             "c[:3] *= c[3]\n"
                             "c *= " +
                             std::to_string(fraction * alpha) +
                             "\n"
                             "print(\" \".join(str(int(round(v * 255))) for v in c))\n";
        std::string out = trimmed(runPython(script, {}));
        // Starts at zero, so a channel missing from the script's output compares as 0 and not as a
        // random byte.
        Pixel p{};
        sscanf(out.c_str(), "%hhu %hhu %hhu %hhu", &p[0], &p[1], &p[2], &p[3]);
        return p;
    }
    static void expectNear(Pixel got, Pixel expected)
    {
        // One step of tolerance per channel, because the shader's floats and numpy may round a
        // value near a half differently.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], expected[i], 1) << "channel " << i;
    }
};

TEST_F(HVGLDimmerTest, DrawsItsPremultipliedColourOverItsFrameAtSeventyPercentWhenDimmed)
{
    const Rgba colour = {200, 100, 40, 160};
    YSmartPtr<HVGLDimmer> object = dimmer(YColor::colorWithRGBA(200, 100, 40, 160).get());
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    expectNear(pixelAt(pixels, 20, 20), expectedColour(colour, 1.0, 1.0));
    // x 7 is the last column before the frame, and y 34 below is the first row past it.
    EXPECT_EQ(pixelAt(pixels, 7, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(pixels, 20, 34), (Pixel{0, 0, 0, 0}));

    object->setDimmed(true);
    object->setAlpha(0.5f);
    step();
    ASSERT_TRUE(frame());
    pixels = sceneReadBack();
    writeReadBack("dimmer-dimmed", pixels, kWidth, kHeight);
    // Opposite corner pixels of the frame: if both have the colour, the quad reaches its full
    // extent.
    expectNear(pixelAt(pixels, 8, 4), expectedColour(colour, 0.7, 0.5));
    expectNear(pixelAt(pixels, 47, 33), expectedColour(colour, 0.7, 0.5));

    // No colour: transparent.
    object->setColor(nullptr);
    step();
    ASSERT_TRUE(frame());
    EXPECT_EQ(pixelAt(sceneReadBack(), 20, 20), (Pixel{0, 0, 0, 0}));
}

TEST_F(HVGLDimmerTest, GesturesStopAtTheDimmerOnlyWhileItBlocksThem)
{
    std::vector<std::string> log;
    YSmartPtr<EventBox> parent = YMake<EventBox>("parent", &log, 0, 0, 64, 48);
    tree->addChild(parent.get());
    YSmartPtr<HVGLDimmer> object = HVGLDimmer::create(manager.get());
    // The dimmer must be a child of the box, since an event it does not take goes on to its
    // parent, where the box logs it.
    parent->addChild(object.get());
    step();
    YSmartPtr<YGLTapEvent> tap = YGLTapEvent::create(1, 1, 10, 10);
    object->handleEvent(tap.get());
    EXPECT_EQ(log.size(), 1u) << "passed on to the parent";
    object->setBlocksGestures(true);
    // The same tap again: the log staying at one entry shows that the box was not reached a second
    // time.
    object->handleEvent(tap.get());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(tap->passOn);
}

} // namespace
