/*
 * Puts one button into a live GL scene and checks which of its images is shown for a mix of
 * states, how touches, mouse events and hovers change those states, and which callbacks fire in
 * which order. The fixture places the button at (10, 10) with a size of 20 by 20 and connects a
 * recorder to its callback lists, so a test sends events and then compares the logged names.
 * Touches and mouse events go through the manager's routing, while hovers and taps are handed
 * straight to the button. Applied values and pixels are read only after a frame, which shown()
 * runs by itself.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// Writes one word per callback into a log it does not own, so the vector has to outlive every
// callback that can still fire. It derives from YObject because the callback lists and the smart
// pointer work with such objects.
class Recorder : public YObject {
public:
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    void pressed(YGLControl*) { log->push_back("pressed"); }
    void clicked(YGLControl*) { log->push_back("clicked"); }
    void outside(YGLControl*) { log->push_back("outside"); }
    void buttonClicked(YGLButton*) { log->push_back("buttonClicked"); }
    void tapped(YGLButton*) { log->push_back("tapped"); }
    std::vector<std::string>* log;
};

// One stripe of 4 pixels in a picture of 4, so a 4 by 4 square of a single colour: the scaled
// image gives the same pixel wherever a test samples it.
YSmartPtr<YBitmap> solid(std::array<uint8_t, 4> color) { return stripedBitmap({color}, {4}, 4); }

class YGLButtonOpenGLTest : public ControlSceneFixture {
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        manager->addRenderer(tree.get());
        button = YGLButton::create(manager.get());
        button->setFrame({10, 10, 20, 20});
        tree->addChild(button.get());
        recorder = YMake<Recorder>(&log);
        button->pressedCallbacks.addSynchronous(recorder.get(), &Recorder::pressed);
        button->clickedCallbacks.addSynchronous(recorder.get(), &Recorder::clicked);
        button->releasedOutsideCallbacks.addSynchronous(recorder.get(), &Recorder::outside);
        button->buttonClickedCallbacks.addSynchronous(recorder.get(), &Recorder::buttonClicked);
        button->tappedCallbacks.addSynchronous(recorder.get(), &Recorder::tapped);
        // Runs a first frame so that a test starts with the button's place in the tree already
        // applied.
        frame();
    }
    void TearDown() override
    {
        // The fixture's own references go before the base class tears down its scene.
        button = nullptr;
        tree = nullptr;
        ControlSceneFixture::TearDown();
    }
    // One finger, kept from its beginning to its end as a view keeps it, so the routing follows
    // it to where it began.
    void touch(int32_t phase, double x, double y)
    {
        // Phase 0 begins a touch, 1 moves it and 2 ends it. A begin replaces the kept finger with
        // a new object; the null test covers a move or an end sent before any begin.
        if (phase == 0 || !finger) finger = YGLTouch::create(phase, x, y);
        finger->phase = phase;
        finger->location = {x, y};
        manager->dispatchEvent(YGLMultiTouchEvent::createWithTouch(finger.get(), 1).get());
    }
    YSmartPtr<YGLTouch> finger;
    // State 0 is enter, 1 is a move and 2 is exit. The point (15, 15) lies inside the button, and
    // the event bypasses the manager's routing.
    void hover(int32_t state) { button->handleEvent(YGLHoverEvent::create(state, 15, 15).get()); }
    // The image the next prepare pass shows.
    int shown()
    {
        frame();
        draw(button.get());
        // Textures are compared by identity, not by colour. Without the null test a missing image
        // would equal a null applied texture, and a button that shows nothing would be reported as
        // showing that image.
        for (int image = 0; image < YGLButton::kImageCount; ++image)
            if (button->imageTexture(image) && button->appliedTexture() == button->imageTexture(image)) return image;
        // Three kinds of result: an image index, kImageCount when no texture is applied, and -1
        // when the applied texture is none of the button's own images.
        return button->appliedTexture() ? -1 : YGLButton::kImageCount;
    }
    // Hands out the log and leaves it empty, so each comparison covers just the callbacks since
    // the one before.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<YGLButton> button;
    YSmartPtr<Recorder> recorder;
    std::vector<std::string> log;
};

// Each row gives the states, the images the button owns and the image expected. Highlighted wins
// over hovered. A selected, highlighted button falls back from kSelectedPressed to kPressed and
// then shows nothing, even if it has kNormal and kSelectedNormal. A selected, hovered one tries
// kSelectedHover, kHover and then kSelectedNormal.
TEST_F(YGLButtonOpenGLTest, TheShownImageFollowsTheTableAndFallsBackAlongItsRow)
{
    using B = YGLButton;
    // Image indexes run from 0 to kImageCount - 1, so the count itself is free to mean no image,
    // as in shown().
    const int none = B::kImageCount;
    struct Row {
        bool enabled, selected, highlighted, hovered;
        std::vector<int> images;
        int shown;
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<Row> rows = {
        {false, false, true, true, all, B::kDisabled},
        {false, false, false, false, {B::kNormal}, none},
        {false, true, false, false, all, B::kSelectedDisabled},
        {false, true, false, false, {B::kDisabled, B::kSelectedNormal}, B::kDisabled},
        {true, false, true, true, all, B::kPressed},
        {true, false, true, false, {B::kNormal}, B::kNormal},
        {true, false, false, true, all, B::kHover},
        {true, false, false, true, {B::kNormal}, B::kNormal},
        {true, false, false, false, all, B::kNormal},
        {true, true, true, false, all, B::kSelectedPressed},
        {true, true, true, false, {B::kPressed, B::kSelectedNormal}, B::kPressed},
        {true, true, true, false, {B::kNormal, B::kSelectedNormal}, none},
        {true, true, false, true, all, B::kSelectedHover},
        {true, true, false, true, {B::kHover, B::kSelectedNormal}, B::kHover},
        {true, true, false, true, {B::kSelectedNormal}, B::kSelectedNormal},
        {true, true, false, false, all, B::kSelectedNormal},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        // A new button for each row, because images set for an earlier row would otherwise take
        // part in the fallback. It is not added to the tree; shown() draws it directly.
        button = YGLButton::create(manager.get());
        button->setFrame({10, 10, 20, 20});
        // The image keys follow one another from kFirstImageKey. Image 7 gets the red level 210,
        // so the product still fits into a byte.
        for (int image : row.images)
            button->setValueForProperty(solid({uint8_t(30 * image), 0, 0, 255}).get(), B::kFirstImageKey + image);
        // The states are written directly and not through events, so a row can hold a mix such as
        // disabled with highlighted and hovered, which events do not produce.
        button->setEnabledDirect(row.enabled);
        button->setValueForProperty(YNumber::numberWithBool(row.selected).get(), B::kSelectedKey);
        button->setValueForProperty(YNumber::numberWithBool(row.highlighted).get(), B::kHighlightedKey);
        button->setValueForProperty(YNumber::numberWithBool(row.hovered).get(), B::kHoveredKey);
        EXPECT_EQ(shown(), row.shown);
    }
}

TEST_F(YGLButtonOpenGLTest, TheButtonDrawsThePressedImageWhileHighlighted)
{
    const std::array<uint8_t, 4> normal = {200, 40, 40, 255}, pressed = {40, 200, 40, 255};
    button->setImageBitmap(solid(normal).get(), false);
    // The second layer is the pressed image, and false picks the set for the unselected button.
    button->setSecondLayerBitmap(solid(pressed).get(), false);
    frame();
    EXPECT_EQ(button->imageBitmap(false)->size().width, 4);
    // (20, 20) is the button's centre: 10 plus half of its size of 20.
    EXPECT_EQ(pixelAt(draw(tree.get()), 20, 20), (Pixel{normal[0], normal[1], normal[2], 255}));
    button->setHighlighted(true);
    frame();
    std::vector<uint8_t> pixels = draw(tree.get());
    writeReadBack("button-highlighted", pixels, kWidth, kHeight);
    EXPECT_EQ(pixelAt(pixels, 20, 20), (Pixel{pressed[0], pressed[1], pressed[2], 255}));
    // The sprite's bitmap follows the unselected normal image, for the layout.
    EXPECT_EQ(button->bitmap().get(), button->imageBitmap(false).get());
}

TEST_F(YGLButtonOpenGLTest, ATouchDraggedOutAndReleasedIsNoClick)
{
    button->setTogglesSelection(true);
    touch(0, 15, 15);
    EXPECT_TRUE(button->isHighlighted());
    // The button covers 10 to 30 both ways, so this point is outside. The highlight goes but the
    // press stays, which is why coming back lights it again without a second "pressed".
    touch(1, 50, 40);
    EXPECT_FALSE(button->isHighlighted());
    touch(1, 16, 16);
    EXPECT_TRUE(button->isHighlighted());
    touch(1, 50, 40);
    touch(2, 50, 40);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "outside"}));
    EXPECT_FALSE(button->isHighlighted());
    // The selection flips on a click only, so a release outside leaves it alone.
    EXPECT_FALSE(button->isSelected());
    EXPECT_FALSE(button->isPressed());
    // A second began touch while pressed does nothing; a release inside clicks and toggles.
    touch(0, 15, 15);
    // This begin replaces the fixture's finger, so the end that follows carries the second touch;
    // it still completes the one press.
    touch(0, 16, 16);
    touch(2, 15, 15);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "clicked", "buttonClicked"}));
    EXPECT_TRUE(button->isSelected());
}

TEST_F(YGLButtonOpenGLTest, ThePointerLeavingTheViewCancelsAMousePress)
{
    manager->dispatchEvent(YGLMouseEvent::createLeftDown(15, 15).get());
    EXPECT_EQ(manager->pointerCapture(), button.get());
    EXPECT_TRUE(button->isHighlighted());
    // Leaving the view ends the press as a release outside would, and gives the capture back;
    // otherwise a button released beyond the view could leave the control pressed.
    manager->dispatchEvent(YGLMouseOverWindowEvent::createExited(70, 50).get());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "outside"}));
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    // The late release lies inside the button but must not count as a click, since the press is
    // already over.
    manager->dispatchEvent(YGLMouseEvent::createLeftUp(15, 15).get());
    EXPECT_EQ(takeLog(), std::vector<std::string>{});

    // A whole click through the routing: captured while down, released on the way up.
    manager->dispatchEvent(YGLMouseEvent::createLeftDown(15, 15).get());
    manager->dispatchEvent(YGLMouseEvent::createMove(60, 40).get());
    EXPECT_TRUE(button->isHighlighted()); // dragging does not change the highlight
    // The place of the release decides: (12, 12) is inside, so the way through (60, 40) does not
    // matter. The next pair shows the reverse.
    manager->dispatchEvent(YGLMouseEvent::createLeftUp(12, 12).get());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "clicked", "buttonClicked"}));
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    manager->dispatchEvent(YGLMouseEvent::createLeftDown(15, 15).get());
    manager->dispatchEvent(YGLMouseEvent::createLeftUp(60, 40).get());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "outside"}));
}

// Both sets have a normal image of their own, so the shown index tells which set is in use. The
// flag can be read right after the click, the image only after the frame in shown().
TEST_F(YGLButtonOpenGLTest, AToggleFlipsOnEachClickAndItsImageFollowsTheSet)
{
    button->setImageBitmap(solid({200, 0, 0, 255}).get(), false);
    button->setImageBitmap(solid({0, 0, 200, 255}).get(), true);
    button->setTogglesSelection(true);
    frame();
    auto click = [&] {
        manager->dispatchEvent(YGLMouseEvent::createLeftDown(15, 15).get());
        manager->dispatchEvent(YGLMouseEvent::createLeftUp(15, 15).get());
    };
    click();
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(shown(), YGLButton::kSelectedNormal);
    click();
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(shown(), YGLButton::kNormal);
}

TEST_F(YGLButtonOpenGLTest, HoverSetsTheFlagOnlyOnEnterAndExitAndDisablingClearsIt)
{
    button->setImageBitmap(solid({200, 0, 0, 255}).get(), false);
    button->setFourthLayerBitmap(solid({0, 200, 0, 255}).get(), false);
    frame();
    hover(0);
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(shown(), YGLButton::kHover);
    hover(1); // neither the highlight nor the hovered flag
    EXPECT_TRUE(button->isHovered());
    EXPECT_FALSE(button->isHighlighted());
    hover(2);
    EXPECT_FALSE(button->isHovered());
    // A move without an enter before it must not set the flag.
    hover(1);
    EXPECT_FALSE(button->isHovered());

    hover(0);
    frame();
    button->setEnabled(false);
    frame();
    EXPECT_FALSE(button->isHoveredApplied());
    button->setEnabled(true);
    EXPECT_EQ(shown(), YGLButton::kNormal); // until the next hover
    // While disabled nothing reaches the button's state.
    button->setEnabled(false);
    // The disabling is applied before the events are sent, so they meet a button that is already
    // disabled.
    frame();
    hover(0);
    touch(0, 15, 15);
    manager->dispatchEvent(YGLMouseEvent::createLeftDown(15, 15).get());
    EXPECT_FALSE(button->isHovered());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
}

TEST_F(YGLButtonOpenGLTest, AnEndedTapFiresTheTappedList)
{
    button->handleEvent(YGLTapEvent::create(1, 1, 15, 15).get());
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tapped"}));
    YSmartPtr<YGLTapEvent> began = YGLTapEvent::create(1, 1, 15, 15);
    // An event from create() counts as ended, as the first half shows; state 0 turns this one into
    // a tap that has only begun and must not fire.
    began->state = 0;
    button->handleEvent(began.get());
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
}

} // namespace
