// The renderer view's pointer without a view: the scene's buttons in the session's mask, the
// pointer leaving with its buttons, and focus and autofocus changes reported only when they are.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLPointer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HVViewerRendererViewOpenGLPointer, TheScenesButtonsMakeTheSessionsMask)
{
    // One call to setButton with what it must return and the whole mask expected afterwards, so a
    // step also proves that the other bits were left alone.
    struct Step {
        int32_t button;
        bool pressed;
        bool taken;
        uint8_t mask;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The masks build up within a case. In the third, 1, then 1 | 4 = 5, then 5 | 2 = 7; releasing
    // left leaves 6, and releasing right leaves 2.
    const Case cases[] = {
        {"left", {{1, true, true, 1}, {1, false, true, 0}}},
        // The scene's 4 is the other button, its 2 the right one: the session's 2 and 4.
        {"other and right swap places", {{4, true, true, 2}, {2, true, true, 6}, {4, false, true, 4}}},
        {"all three, released in another order", {{1, true, true, 1}, {2, true, true, 5}, {4, true, true, 7},
                                                  {1, false, true, 6}, {2, false, true, 2}}},
        {"another button leaves the mask", {{1, true, true, 1}, {3, true, false, 1}, {0, false, false, 1}, {8, true, false, 1}}},
        {"a release of a button not held", {{2, false, true, 0}, {1, true, true, 1}, {4, false, true, 1}}},
    };
    for (const Case& c : cases) {
        // A new pointer for each case, so that buttons still held at the end of one can't leak
        // into the next.
        HVViewerRendererViewOpenGLPointer pointer;
        for (const Step& s : c.steps) {
            EXPECT_EQ(pointer.setButton(s.button, s.pressed), s.taken) << c.what << ": button " << s.button;
            EXPECT_EQ(int(pointer.buttons()), int(s.mask)) << c.what << ": button " << s.button;
        }
    }
}

TEST(HVViewerRendererViewOpenGLPointer, LeavingDropsTheButtonsAndKeepsTheLastPlace)
{
    HVViewerRendererViewOpenGLPointer pointer;
    EXPECT_FALSE(pointer.isIn());
    pointer.entered();
    pointer.setLastViewPoint({12.5, 40});
    // Two buttons are held on leaving, which shows that gone clears the whole mask and not just
    // one bit.
    pointer.setButton(1, true);
    pointer.setButton(2, true);
    EXPECT_TRUE(pointer.isIn());
    pointer.gone();
    EXPECT_FALSE(pointer.isIn());
    EXPECT_EQ(pointer.buttons(), 0);
    // The last place must outlive the leaving, because focus requests and entries without an event
    // fall back on it.
    EXPECT_EQ(pointer.lastViewPoint().x, 12.5);
    EXPECT_EQ(pointer.lastViewPoint().y, 40);
}

TEST(HVViewerRendererViewOpenGLPointer, FocusAndAutofocusChangesAreReportedOnce)
{
    HVViewerRendererViewOpenGLPointer pointer;
    // Focus starts out false, so setting it to false is no change and must not be reported.
    EXPECT_FALSE(pointer.changeFocus(false));
    EXPECT_TRUE(pointer.changeFocus(true));
    EXPECT_TRUE(pointer.isFocused());
    EXPECT_FALSE(pointer.changeFocus(true));
    EXPECT_TRUE(pointer.changeFocus(false));
    EXPECT_FALSE(pointer.isFocused());

    // Autofocus is checked after focus on the same object, which shows that each keeps its own
    // state.
    EXPECT_FALSE(pointer.changeAutofocus(false));
    EXPECT_TRUE(pointer.changeAutofocus(true));
    EXPECT_TRUE(pointer.isAutofocus());
    EXPECT_FALSE(pointer.changeAutofocus(true));
    // The pointer's leaving changes neither.
    pointer.gone();
    EXPECT_TRUE(pointer.isAutofocus());
}
