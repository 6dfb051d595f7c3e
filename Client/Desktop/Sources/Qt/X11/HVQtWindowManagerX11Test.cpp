// Windows under a real window manager: openbox on Xvfb, and what xwininfo and xprop read of
// the X windows the program makes (placement in bottom-left points, titles, sheets as transient
// dialogs, full screen as the window manager's state).

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowInfo.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/ScreenshotFolder.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using halvane::test::qtX11WindowId;
using halvane::test::qtX11WindowInfo;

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
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xprop", "xwininfo", "xdotool", "import");
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    // Waits until xwininfo reads the window at that place and size.
    static bool placedAt(QWidget* widget, int x, int y, int width, int height)
    {
        return halvane::test::processQtUntil([&] {
            std::map<std::string, int> info = qtX11WindowInfo(widget);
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
    EXPECT_NE(property(widget, "_NET_WM_NAME").find("\"Halvane – placement\""), std::string::npos)
        << property(widget, "_NET_WM_NAME");
    // The frame that meets no screen comes onto it.
    window->setFrame(YRect{-2000, -2000, 300, 200});
    EXPECT_TRUE(placedAt(widget, 0, 400, 300, 200));
    window->close();
}

TEST_F(QtWindowManagerX11, SheetsAreTransientForTheirWindowAndFullScreenIsTheManagersState)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{50, 100, 500, 400});
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(window.get());
    ASSERT_TRUE(placedAt(widget, 50, 100, 500, 400));
    YSmartPtr<HVUIWindow> sheet = YMake<HVUIWindow>(YRect{0, 0, 300, 120});
    std::vector<int64_t> codes;
    window->beginSheet(sheet.get(), [&](int64_t code) { codes.push_back(code); });
    QWidget* sheetWidget = HVQtBackend::widgetOf(sheet.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return property(sheetWidget, "WM_TRANSIENT_FOR").find(qtX11WindowId(widget)) != std::string::npos;
    }, 10.0)) << property(sheetWidget, "WM_TRANSIENT_FOR") << " " << qtX11WindowId(widget);
    EXPECT_NE(property(sheetWidget, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos)
        << property(sheetWidget, "_NET_WM_STATE");
    // Hung centred from the window's top; a sheet that changes its size (another pane of the
    // settings sheet) stays there, also after the user moved the window, wherever the origin of
    // the frame the role asks for lies.
    const auto sheetOver = [&](QWidget* parent, int width, int height) {
        return halvane::test::processQtUntil([&] {
            std::map<std::string, int> over = qtX11WindowInfo(parent), info = qtX11WindowInfo(sheetWidget);
            return info["Width"] == width && info["Height"] == height &&
                   info["Absolute upper-left X"] == over["Absolute upper-left X"] + (over["Width"] - width) / 2 &&
                   info["Absolute upper-left Y"] == over["Absolute upper-left Y"];
        }, 10.0);
    };
    EXPECT_TRUE(sheetOver(widget, 300, 120)) << qtX11WindowInfo(sheetWidget)["Absolute upper-left X"];
    sheet->setFrame(YRect{0, 0, 360, 200});
    EXPECT_TRUE(sheetOver(widget, 360, 200)) << qtX11WindowInfo(sheetWidget)["Absolute upper-left X"] << ","
                                             << qtX11WindowInfo(sheetWidget)["Absolute upper-left Y"];
    std::string out;
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool windowmove " + qtX11WindowId(widget) + " 180 140", 10, &out), 0) << out;
    // Moved once the toolkit heard of it too.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return qtX11WindowInfo(widget)["Absolute upper-left X"] != 50 && widget->geometry().x() != 50;
    }, 10.0)) << widget->geometry().x();
    sheet->setFrame(YRect{0, 0, 340, 180});
    EXPECT_TRUE(sheetOver(widget, 340, 180)) << qtX11WindowInfo(sheetWidget)["Absolute upper-left X"] << ","
                                             << qtX11WindowInfo(sheetWidget)["Absolute upper-left Y"];
    halvane::test::qtX11Display()->run("import -window root png:'" + halvane::test::screenshotFolder() +
                                           "/window-manager-sheet-moved.png'", 20, &out);
    window->endSheet(sheet.get(), 1);
    EXPECT_EQ(codes, (std::vector<int64_t>{1}));

    window->toggleFullScreen();
    EXPECT_TRUE(halvane::test::processQtUntil([&] {
        return property(widget, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    }, 10.0)) << property(widget, "_NET_WM_STATE");
    EXPECT_TRUE(placedAt(widget, 0, 0, 800, 600));
    window->close();
}

// A window placed by center() lies wholly on the screen, its title bar included, and one larger
// than the screen shrinks to it (the 800 x 600 screen of the display).
TEST_F(QtWindowManagerX11, CentredWindowsLieWhollyOnTheScreen)
{
    YSmartPtr<HVUIWindow> main = YMake<HVUIWindow>(YRect{40, 40, 300, 200});
    main->makeKeyAndOrderFront();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return HVQtBackend::widgetOf(main.get())->isVisible(); }, 10.0));
    for (YSize size : {YSize{700, 520}, YSize{900, 700}}) {
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, size.width, size.height});
        window->center();
        window->makeKeyAndOrderFront();
        QWidget* widget = HVQtBackend::widgetOf(window.get());
        // Framed by the window manager: the frame holds a title bar above the window.
        ASSERT_TRUE(halvane::test::processQtUntil([&] {
            return widget->isVisible() && widget->frameGeometry().height() > widget->height();
        }, 10.0)) << size.width;
        const QRect frame = widget->frameGeometry();
        EXPECT_GE(frame.left(), 0) << size.width;
        EXPECT_GE(frame.top(), 0) << size.width;
        EXPECT_LE(frame.right(), 799) << size.width;
        EXPECT_LE(frame.bottom(), 599) << size.width;
        std::string out;
        halvane::test::qtX11Display()->run("import -window root png:'" + halvane::test::screenshotFolder() +
                                               "/window-manager-centred-" + std::to_string(int(size.width)) + ".png'", 20, &out);
        window->close();
    }
    main->close();
}
