// Windows under a real window manager: openbox on Xvfb, and what xwininfo and xprop read of
// the X windows the program makes (placement in bottom-left points, titles, sheets as transient
// dialogs, full screen as the window manager's state).

#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"
#include "Client/Desktop/Sources/UI/Qt/X11/HVQtX11WindowInfo.h"
#include "Client/Desktop/Sources/UI/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ExternalTool.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using halvane::test::qtX11WindowId;
using halvane::test::qtX11WindowInfo;

// Returns what xprop prints for one property of the widget's X window. With an empty name xprop
// prints all of them, which serves as a failure message.
std::string property(QWidget* widget, const std::string& name)
{
    std::string out;
    halvane::test::qtX11Display()->run("xprop -id " + qtX11WindowId(widget) + " " + name, 5, &out);
    return out;
}

class QtWindowManagerX11 : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xprop", "xwininfo");
    }
    // The backend is shared by the process, so it is cleared for the next test.
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    // Waits until xwininfo reads the window at that place and size.
    static bool placedAt(QWidget* widget, int x, int y, int width, int height)
    {
        // The window manager moves and sizes windows in its own time, so the values are read again
        // until they match or 10 seconds pass.
        return halvane::test::processQtUntil([&] {
            std::map<std::string, int> info = qtX11WindowInfo(widget);
            // A value missing from the output reads as 0 through the map's operator[], so a failed
            // read cannot match a window with a real size.
            return info["Absolute upper-left X"] == x && info["Absolute upper-left Y"] == y && info["Width"] == width &&
                   info["Height"] == height;
        }, 10.0);
    }
};

} // namespace

TEST_F(QtWindowManagerX11, FramesInBottomLeftPointsAndTitlesReachTheWindowManager)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 400, 300});
    window->setTitle(YString::stringWithUTF8String("Halvane – placement").get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(window.get());
    // 600 - 200 - 300 from the top of the 800 x 600 screen; the content, without decorations.
    EXPECT_TRUE(placedAt(widget, 100, 100, 400, 300)) << property(widget, "");
    // The quotes are part of what xprop prints, so the match covers the whole title, including its
    // non-ASCII dash.
    EXPECT_NE(property(widget, "_NET_WM_NAME").find("\"Halvane – placement\""), std::string::npos)
        << property(widget, "_NET_WM_NAME");
    // The frame that meets no screen comes onto it.
    window->setFrame(YRect{-2000, -2000, 300, 200});
    // The frame lies wholly to the lower left, so it lands in that corner: x is 0, and y from the
    // top is 600 - 0 - 200 = 400.
    EXPECT_TRUE(placedAt(widget, 0, 400, 300, 200));
    window->close();
}

TEST_F(QtWindowManagerX11, SheetsAreTransientForTheirWindowAndFullScreenIsTheManagersState)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{50, 100, 500, 400});
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(window.get());
    // From the top, y is 600 - 100 - 400 = 100. The sheet begins once the window manager has
    // placed its parent.
    ASSERT_TRUE(placedAt(widget, 50, 100, 500, 400));
    YSmartPtr<HVUIWindow> sheet = YMake<HVUIWindow>(YRect{0, 0, 300, 120});
    std::vector<int64_t> codes;
    window->beginSheet(sheet.get(), [&](int64_t code) { codes.push_back(code); });
    QWidget* sheetWidget = HVQtBackend::widgetOf(sheet.get());
    // The property holds the X id of the parent window, so finding that id proves which window the
    // sheet belongs to.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return property(sheetWidget, "WM_TRANSIENT_FOR").find(qtX11WindowId(widget)) != std::string::npos;
    }, 10.0)) << property(sheetWidget, "WM_TRANSIENT_FOR") << " " << qtX11WindowId(widget);
    EXPECT_NE(property(sheetWidget, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos)
        << property(sheetWidget, "_NET_WM_STATE");
    window->endSheet(sheet.get(), 1);
    // Checked without waiting: the handler must have run once, with the code given to endSheet, by
    // the time that call returns.
    EXPECT_EQ(codes, (std::vector<int64_t>{1}));

    window->toggleFullScreen();
    // Full screen is a request to the window manager, so the state shows up in the property some
    // time after the toggle.
    EXPECT_TRUE(halvane::test::processQtUntil([&] {
        return property(widget, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    }, 10.0)) << property(widget, "_NET_WM_STATE");
    // The state alone does not prove the size; the content must also cover the whole 800 x 600
    // screen from its upper left corner.
    EXPECT_TRUE(placedAt(widget, 0, 0, 800, 600));
    window->close();
}
