/*
 * Sends Qt key and mouse events to a small widget and compares the HVEvents its translator makes
 * of them. The widget stores results in arrival order, so the tests check by index and clear the
 * list between cases. Its translator lives as long as the widget, which means modifier state
 * carries over from one case to the next within a test. The key tests cover both ways in: events
 * built with native codes, and QTest's events without them.
 */
#include "Client/Desktop/Sources/Qt/HVQtEventTranslator.h"

#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A widget that keeps what its key and mouse events became.
class RecordingWidget : public QWidget {
public:
    std::vector<HVEvent> events;

protected:
    void keyPressEvent(QKeyEvent* event) override { events.push_back(translator_.keyEvent(*event)); }
    void keyReleaseEvent(QKeyEvent* event) override { events.push_back(translator_.keyEvent(*event)); }
    // A double click would land here too, since QWidget's default handler for it calls
    // mousePressEvent.
    void mousePressEvent(QMouseEvent* event) override { mouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { mouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { mouse(event); }

private:
    // Event positions are relative to this widget, so its own height is the one to flip them with.
    void mouse(QMouseEvent* event) { events.push_back(translator_.mouseEvent(*event, height())); }
    HVQtEventTranslator translator_;
};

} // namespace

// One widget serves the whole table, so a modifier left on by one row would show up in the flags
// of a later one.
TEST(HVQtEventTranslator, EveryRowOfTheKeyTableThroughQtKeyEvents)
{
    halvane::test::ensureQtApplication();
    RecordingWidget widget;
    size_t count = 0;
    const HVKeyTableRow* rows = HVKeyTable::rows(&count);
    for (size_t i = 0; i < count; ++i) {
        const HVKeyTableRow& row = rows[i];
        widget.events.clear();
        // As the X platform delivers them: the X key code (scan code + 8) and the keysym.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, row.scanCode + 8, row.keysym, 0);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, row.scanCode + 8, row.keysym, 0);
        QApplication::sendEvent(&widget, &press);
        QApplication::sendEvent(&widget, &release);
        // Stops the test here if an event was lost, because the checks below index both entries.
        ASSERT_EQ(widget.events.size(), 2u);
        EXPECT_EQ(widget.events[0].keyCode, row.macKeyCode) << row.scanCode;
        if (row.modifierFlag) {
            EXPECT_EQ(widget.events[0].type, kHVEventFlagsChanged);
            // Compared for equality, not as a bit test: no other modifier may still be on.
            EXPECT_EQ(widget.events[0].modifierFlags, row.modifierFlag) << row.scanCode;
            EXPECT_EQ(widget.events[1].type, kHVEventFlagsChanged);
            // Caps Lock stays on until its next press: press it again to leave the state clean.
            if (row.modifierFlag == kHVEventModifierCapsLock) QApplication::sendEvent(&widget, &press);
        } else {
            EXPECT_EQ(widget.events[0].type, kHVEventKeyDown);
            EXPECT_EQ(widget.events[1].type, kHVEventKeyUp);
            EXPECT_EQ(widget.events[0].modifierFlags, 0u);
        }
    }
}

// QTest's key events have neither scan code nor native keysym, so these cases run through
// keysymForQtKey. Return and the keypad's Enter must stay apart, 36 against 76.
TEST(HVQtEventTranslator, QTestKeysWithoutNativeCodesGoByTheirQtKey)
{
    halvane::test::ensureQtApplication();
    RecordingWidget widget;
    struct Case {
        Qt::Key key;
        int expected;
    } cases[] = {{Qt::Key_Return, 36}, {Qt::Key_Tab, 48},  {Qt::Key_Escape, 53}, {Qt::Key_Backspace, 51},
                 {Qt::Key_Delete, 117}, {Qt::Key_Enter, 76}, {Qt::Key_Left, 123}, {Qt::Key_Right, 124},
                 {Qt::Key_Down, 125},  {Qt::Key_Up, 126},   {Qt::Key_A, 0},      {Qt::Key_Q, 12}};
    for (const Case& c : cases) {
        widget.events.clear();
        // A click is a press and a release, hence two events per key.
        QTest::keyClick(&widget, c.key);
        ASSERT_EQ(widget.events.size(), 2u);
        EXPECT_EQ(widget.events[0].type, kHVEventKeyDown);
        EXPECT_EQ(widget.events[0].keyCode, c.expected) << c.key;
    }
    widget.events.clear();
    // Pressed without a release, a modifier gives a single event, with its flag already set.
    QTest::keyPress(&widget, Qt::Key_Meta);
    ASSERT_EQ(widget.events.size(), 1u);
    EXPECT_EQ(widget.events[0].type, kHVEventFlagsChanged);
    EXPECT_EQ(widget.events[0].keyCode, 0x37);
    EXPECT_EQ(widget.events[0].modifierFlags, kHVEventModifierCommand);
    QTest::keyRelease(&widget, Qt::Key_Meta);
}

TEST(HVQtEventTranslator, ButtonsBecomeMouseEventTypesInBottomLeftPoints)
{
    halvane::test::ensureQtApplication();
    RecordingWidget widget;
    widget.resize(200, 100);
    // Without tracking, a widget gets moves only while a button is held.
    widget.setMouseTracking(true);
    widget.show();
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    QTest::mouseMove(&widget, QPoint(20, 30));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    std::vector<int32_t> types;
    for (const HVEvent& event : widget.events) types.push_back(event.type);
    // The move comes while the left button is down, so it is a left drag (6) between left down (1)
    // and left up (2). Then follow right down and up (3, 4) and the middle button as the other
    // kind (25, 26).
    EXPECT_EQ(types, (std::vector<int32_t>{1, 6, 2, 3, 4, 25, 26}));
    ASSERT_FALSE(widget.events.empty());
    EXPECT_EQ(widget.events[0].locationInWindow, (YPoint{10, 70}));
    // Index 5 is the middle button's press, the sixth of the seven events.
    EXPECT_EQ(widget.events[5].buttonNumber, 2);
}
