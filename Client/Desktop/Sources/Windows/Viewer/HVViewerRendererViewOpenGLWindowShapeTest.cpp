// The renderer view's window shape without a view: when the window keeps the framebuffer's
// aspect, which zoom buttons the toolbar enables, and the framebuffer size seen changing once.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLWindowShape.h"

#include <gtest/gtest.h>

TEST(HVViewerRendererViewOpenGLWindowShape, KeepsTheAspectOnlyInAWindowOfItsOwnInAspectMode)
{
    struct Case {
        bool fullscreen, autofitted, tabbed, aspectMode, expected;
    };
    // One row where everything allows the aspect, then four that each change a single flag from
    // it, so every condition is shown to be enough on its own to stop it.
    const Case cases[] = {
        {false, false, false, true, true},  {true, false, false, true, false}, {false, true, false, true, false},
        {false, false, true, true, false},  {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        HVViewerRendererViewOpenGLWindowShape shape;
        shape.setFullscreen(c.fullscreen);
        // Autofitted has no way back, as its setter takes no argument, so it's called only for the
        // cases that want it.
        if (c.autofitted) shape.setAutofitted();
        shape.setTabbed(c.tabbed);
        shape.setAspectResizeMode(c.aspectMode);
        EXPECT_EQ(shape.isAspectResizing(), c.expected)
            << c.fullscreen << c.autofitted << c.tabbed << c.aspectMode;
    }
    // A fresh view keeps the aspect; leaving the tabs gives it back.
    HVViewerRendererViewOpenGLWindowShape shape;
    // Holds without any setter being called because aspect-resize mode starts out true and the
    // three flags against it start out false.
    EXPECT_TRUE(shape.isAspectResizing());
    shape.setTabbed(true);
    shape.setTabbed(false);
    EXPECT_TRUE(shape.isAspectResizing());
}

TEST(HVViewerRendererViewOpenGLWindowShape, ZoomButtonsFollowTheZoomTheFrameAndTheLastChoice)
{
    struct Case {
        const char* what;
        bool fullscreen;
        float current, optimal;
        bool oneToOneFrame;
        bool actual, fit;
    };
    // The full-screen and windowed rows differ in what counts as one to one. At zoom 1 in a window
    // whose frame isn't the framebuffer's size the button stays enabled, while at zoom 1 in full
    // screen it's off; in the last row the matching frame is ignored because the zoom is 0.8.
    const Case cases[] = {
        {"scaled down in a window", false, 0.5f, 0.5f, false, true, false},
        {"off the fit", false, 0.75f, 0.5f, false, true, true},
        {"within a thousandth of the fit", false, 0.5005f, 0.5f, false, true, false},
        {"a window of the framebuffer's size", false, 1.0f, 1.25f, true, false, true},
        {"one to one by the zoom in a window", false, 1.0f, 0.5f, false, true, true},
        {"full screen at one", true, 1.0f, 0.8f, false, false, true},
        {"full screen with the frame's size but zoomed", true, 0.8f, 0.8f, true, true, false},
    };
    for (const Case& c : cases) {
        // A fresh shape has neither a live resize nor a just-made one-to-one zoom, so only the
        // case's own values decide.
        HVViewerRendererViewOpenGLWindowShape shape;
        shape.setFullscreen(c.fullscreen);
        const HVViewerRendererViewOpenGLWindowShape::ZoomControls controls =
            shape.zoomControls(c.current, c.optimal, c.oneToOneFrame);
        EXPECT_EQ(controls.actual, c.actual) << c.what;
        EXPECT_EQ(controls.fit, c.fit) << c.what;
    }

    HVViewerRendererViewOpenGLWindowShape shape;
    // Right after one to one was chosen its button stays off, once.
    shape.setJustZoomedActual();
    // The zoom is 0.5 and the frame doesn't match, so the button would be enabled but for the
    // flag; clearing it below brings the button back with the same arguments.
    EXPECT_FALSE(shape.zoomControls(0.5f, 0.25f, false).actual);
    shape.clearJustZoomedActual();
    EXPECT_TRUE(shape.zoomControls(0.5f, 0.25f, false).actual);
    // Nothing is offered during a live resize.
    shape.setLiveResize(true);
    // The same arguments enabled the one-to-one button a moment ago, so both answers being false
    // comes from the live resize alone.
    const HVViewerRendererViewOpenGLWindowShape::ZoomControls live = shape.zoomControls(0.5f, 0.25f, false);
    EXPECT_FALSE(live.actual);
    EXPECT_FALSE(live.fit);
    shape.setLiveResize(false);
    EXPECT_TRUE(shape.zoomControls(0.5f, 0.25f, false).fit);
}

TEST(HVViewerRendererViewOpenGLWindowShape, SeesEachFramebufferSizeChangeOnceAndComparesInputs)
{
    HVViewerRendererViewOpenGLWindowShape shape;
    // The remembered size starts at 0 x 0, so an empty framebuffer is no change for a fresh shape.
    EXPECT_FALSE(shape.logicalSizeChanged({0, 0}));
    EXPECT_TRUE(shape.logicalSizeChanged({1280, 800}));
    EXPECT_FALSE(shape.logicalSizeChanged({1280, 800}));
    EXPECT_TRUE(shape.logicalSizeChanged({1280, 1024}));
    // Only the latest size is remembered: going back to 1280 x 800 after 1280 x 1024 is a change
    // again.
    EXPECT_TRUE(shape.logicalSizeChanged({1280, 800}));

    HVViewerRendererViewOpenGLWindowShape::Inputs inputs;
    inputs.viewSize = {640, 400};
    inputs.framebuffer = {1280, 800};
    // inputsChanged only compares and remembers nothing; it goes on answering true until setInputs
    // stores the same values.
    EXPECT_TRUE(shape.inputsChanged(inputs));
    shape.setInputs(inputs);
    EXPECT_FALSE(shape.inputsChanged(inputs));
    // A single differing flag is enough, since the comparison covers every member.
    inputs.followsView = true;
    EXPECT_TRUE(shape.inputsChanged(inputs));
}
