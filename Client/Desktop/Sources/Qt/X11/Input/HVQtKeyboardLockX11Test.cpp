// The keyboard lock on Qt under Xvfb with openbox, whose configuration binds Super+F9 to a
// command that writes a file: unlocked, openbox takes the key and runs the command; locked, the
// key window grabs the keyboard, the key reaches the view with the keyboard in that window (as
// every other key does) and openbox never sees it; unlocked again, the binding fires again.

#include "Client/Desktop/Sources/Shell/HVApplicationEvents.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// F9's Mac virtual key code.
constexpr int32_t kQtKeyboardLockF9 = 0x65;

class QtKeyboardLockView : public HVView {
public:
    using HVView::HVView;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const HVEvent& event) override { keys.push_back(event); }
    std::vector<HVEvent> keys;
};

bool qtKeyboardLockFileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int qtKeyboardLockXdotool(const std::string& arguments)
{
    std::string out;
    return halvane::test::qtX11Display()->run("xdotool " + arguments, 20, &out);
}

} // namespace

TEST(QtKeyboardLockX11, TheLockedKeyWindowTakesTheWindowManagersKeyBinding)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool"})
        HALVANE_REQUIRE_TOOL(tool);
    const std::string folder = halvane::test::testHome(), config = folder + "/openbox-rc.xml",
                      fired = folder + "/binding-fired";
    std::ofstream(config) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                             "  <keyboard>\n"
                             "    <keybind key=\"W-F9\">\n"
                             "      <action name=\"Execute\"><command>touch '"
                          << fired
                          << "'</command></action>\n"
                             "    </keybind>\n"
                             "  </keyboard>\n"
                             "</openbox_config>\n";
    ASSERT_TRUE(halvane::test::qtX11Display()) << "Xvfb did not start";
    ASSERT_TRUE(halvane::test::qtX11WindowManagerRunning(config)) << "openbox did not take the screen";
    HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 300, 200});
    YSmartPtr<QtKeyboardLockView> view = YMake<QtKeyboardLockView>(YRect{0, 0, 300, 200});
    window->contentView()->addSubview(view.get());
    window->makeFirstResponder(view.get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(view.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return widget && widget->isVisible(); }, 10.0));
    std::ostringstream id;
    id << widget->window()->winId();
    ASSERT_EQ(qtKeyboardLockXdotool("windowactivate --sync " + id.str()), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return HVApplication::shared()->keyWindow() == window.get(); }, 10.0));

    // Unlocked: openbox runs the binding's command, and the window gets no F9.
    auto f9Keys = [&] {
        size_t count = 0;
        for (const HVEvent& key : view->keys) count += key.keyCode == kQtKeyboardLockF9;
        return count;
    };
    ASSERT_EQ(qtKeyboardLockXdotool("key super+F9"), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return qtKeyboardLockFileExists(fired); }, 20.0))
        << "openbox's binding did not fire";
    unlink(fired.c_str());
    // A key that openbox does not bind comes through, and after it the F9 would have.
    ASSERT_EQ(qtKeyboardLockXdotool("key a"), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !view->keys.empty(); }, 10.0));
    EXPECT_EQ(f9Keys(), 0u);

    // Locked: the window holds the keyboard; Super+F9 reaches the view with its flags.
    halvane::test::LogCapture log;
    HVApplicationEvents::shared()->setKeyboardLockActive(true);
    HVApplicationEvents::shared()->setKeyboardLockActive(true);
    size_t activations = 0;
    for (const auto& record : log.records()) activations += record.message == "kbdLock activated.";
    EXPECT_EQ(activations, 1u);
    ASSERT_EQ(qtKeyboardLockXdotool("key super+F9"), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return f9Keys() == 1; }, 10.0)) << "the locked window got no F9";
    const HVEvent& f9 = view->keys.back();
    EXPECT_TRUE(f9.modifierFlags & kHVEventModifierCommand);
    EXPECT_FALSE(qtKeyboardLockFileExists(fired));

    // Unlocked again: the binding is openbox's once more (once Qt has sent the release, which
    // waits for no answer, to the X server).
    HVApplicationEvents::shared()->setKeyboardLockActive(false);
    halvane::test::processQtPending();
    ASSERT_EQ(qtKeyboardLockXdotool("key super+F9"), 0);
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return qtKeyboardLockFileExists(fired); }, 20.0));
    EXPECT_EQ(f9Keys(), 1u);
    window->close();
    HVUIBackend::setShared(nullptr);
}
