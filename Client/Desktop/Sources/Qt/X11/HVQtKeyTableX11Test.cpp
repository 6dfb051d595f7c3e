// The key table driven row by row from a real X server: xdotool presses each row's physical key
// in a focused view of a window under openbox, and the view gets AppKit's event for it: key down 10
// and up 11 with the row's Mac key code, a modifier key as 12 with its flag while it is down.

#include "Client/Desktop/Sources/Models/UI/HVKeyTable.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ExternalTool.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class KeyRecorder : public HVView {
public:
    using HVView::HVView;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const HVEvent& event) override { events.push_back(event); }
    void keyUp(const HVEvent& event) override { events.push_back(event); }
    void flagsChanged(const HVEvent& event) override { events.push_back(event); }
    std::vector<HVEvent> events;
};

std::string keysymName(uint32_t keysym)
{
    char name[16];
    std::snprintf(name, sizeof name, "0x%x", keysym);
    return name;
}

// What xdotool is given for the row: the X key code (scan code + 8) of the physical key, as a
// number xdotool takes for a key code when it names no keysym; the keysym for a row without a
// scan code, and for the key codes below 10, which read as the digits' keysyms.
std::string xdotoolKey(const HVKeyTableRow& row)
{
    int xKeyCode = row.scanCode + 8;
    if (row.scanCode == 0 || xKeyCode < 10) return keysymName(row.keysym);
    return std::to_string(xKeyCode);
}

// What is wrong with the events one row's presses gave (empty when they are right): down and up
// with the row's Mac key code, or for a modifier key two flag changes, its flag set while down.
std::string mismatch(const HVKeyTableRow& row, const std::vector<HVEvent>& events, size_t wanted)
{
    std::string seen;
    for (const HVEvent& event : events)
        seen += " (type " + std::to_string(event.type) + " key " + std::to_string(event.keyCode) + " flags " +
                keysymName(event.modifierFlags) + ")";
    if (events.size() < wanted)
        return std::to_string(events.size()) + " of " + std::to_string(wanted) + " events:" + seen;
    const HVEvent& down = events[0];
    const HVEvent& up = events[1];
    bool right = down.keyCode == row.macKeyCode && up.keyCode == row.macKeyCode;
    if (row.modifierFlag) {
        right = right && down.type == kHVEventFlagsChanged && up.type == kHVEventFlagsChanged &&
                (down.modifierFlags & row.modifierFlag) != 0;
        // Caps Lock is pressed twice, so its first release leaves the lock on.
        if (wanted == 2) right = right && (up.modifierFlags & row.modifierFlag) == 0;
    } else {
        right = right && down.type == kHVEventKeyDown && up.type == kHVEventKeyUp;
    }
    return right ? std::string() : "expected Mac key " + std::to_string(row.macKeyCode) + ", got" + seen;
}

} // namespace

TEST(QtKeyTableX11, EveryRowTypedByXdotoolArrivesAsItsMacKey)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool"})
        HALVANE_REQUIRE_TOOL(tool);
    ASSERT_TRUE(halvane::test::qtX11Display()) << "Xvfb did not start";
    halvane::test::ensureQtApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(halvane::test::qtX11WindowManagerRunning()) << "openbox did not take the screen";
    HVUIBackend::setShared(nullptr);

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 300, 200});
    YSmartPtr<KeyRecorder> recorder = YMake<KeyRecorder>(YRect{0, 0, 300, 200});
    window->contentView()->addSubview(recorder.get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(recorder.get());
    // Before every row: a window of an earlier test that goes away late can take the focus for a
    // moment, and keys typed then would land there.
    // The window manager may refuse the program's own activation while another window holds the
    // focus (its focus-stealing rule); a pager's request, as xdotool makes it, it follows. On a
    // loaded machine one request can be lost too, so it is repeated each second until it holds.
    auto activate = [&] {
        std::string out;
        halvane::test::qtX11Display()->run("xdotool windowactivate " + std::to_string(widget->window()->winId()), 10,
                                           &out);
    };
    auto focus = [&] {
        auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(2);
        return halvane::test::processQtUntil(
            [&] {
                if (widget->window()->isActiveWindow() && widget->hasFocus()) return true;
                if (!widget->window()->isActiveWindow() &&
                    std::chrono::steady_clock::now() - asked >= std::chrono::seconds(1)) {
                    activate();
                    asked = std::chrono::steady_clock::now();
                }
                widget->activateWindow();
                widget->setFocus(Qt::OtherFocusReason);
                return false;
            },
            30.0);
    };
    ASSERT_TRUE(focus());

    size_t count = 0;
    const HVKeyTableRow* rows = HVKeyTable::rows(&count);
    ASSERT_GT(count, 0u);
    std::string mismatches;
    for (size_t i = 0; i < count; ++i) {
        const HVKeyTableRow& row = rows[i];
        ASSERT_TRUE(focus()) << "the view lost the focus before scan code " << row.scanCode;
        recorder->events.clear();
        // Caps Lock locks: a second press lets it go, so the next rows start without it.
        int presses = row.modifierFlag == kHVEventModifierCapsLock ? 2 : 1;
        std::string keys;
        for (int n = 0; n < presses; ++n)
            keys += " " + xdotoolKey(row);
        std::string out;
        ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key" + keys, 10, &out), 0) << out;
        size_t wanted = 2 * static_cast<size_t>(presses);
        halvane::test::processQtUntil([&] { return recorder->events.size() >= wanted; }, 5.0);
        std::string wrong = mismatch(row, recorder->events, wanted);
        if (!wrong.empty())
            mismatches += "\n  scan code " + std::to_string(row.scanCode) + " keysym " +
                          keysymName(row.keysym) + ": " + wrong;
    }
    // All rows at once, so one run shows every wrong row (and whether they share a cause).
    EXPECT_TRUE(mismatches.empty()) << "rows that did not arrive as their Mac key:" << mismatches;
    window->close();
}
