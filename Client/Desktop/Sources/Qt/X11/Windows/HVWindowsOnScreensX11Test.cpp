// The program's windows on an X server with two screens side by side (1024 x 768 on the left,
// the primary one, 800 x 600 to its right) under openbox: with the main window on the right-hand
// screen, each new window the user opens there (About, Preferences, the advanced settings, the
// master password, the connection dialog, the file transfers, an alert and a save panel without a
// parent) lies wholly on that screen, its frame included, and its title names what it shows, as
// the X server reads them, as do the preferences' sheets, framed windows of their own here; each
// window's screen is written for review.

#include "Client/Desktop/Sources/Shell/HVAboutWindowController.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFTWindowController.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVGSEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordRequesterControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVModMapEditor.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowInfo.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/InitDialogTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace halvane::test;

const QRect kLeftScreen(0, 0, 1024, 768);
const QRect kRightScreen(1024, 0, 800, 600);

YSmartPtr<YString> screensText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string titleOf(QWidget* widget)
{
    std::string out;
    qtX11Display()->run("xprop -id " + qtX11WindowId(widget) + " _NET_WM_NAME", 5, &out);
    const size_t quote = out.find('"');
    return quote == std::string::npos ? out : out.substr(quote + 1, out.rfind('"') - quote - 1);
}

std::string rectText(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           "x" + std::to_string(rect.height());
}

// The window's frame as the X server holds it: the window's place and size with the borders that
// openbox says it drew (_NET_FRAME_EXTENTS); empty until it has framed the window. Qt's own frame
// geometry can miss the borders of a window framed while it was busy.
QRect frameOnX(QWidget* widget)
{
    std::string out;
    qtX11Display()->run("xprop -id " + qtX11WindowId(widget) + " _NET_FRAME_EXTENTS", 5, &out);
    const size_t equals = out.find('=');
    int left = 0, right = 0, top = 0, bottom = 0;
    if (equals == std::string::npos ||
        std::sscanf(out.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) != 4 ||
        top <= 0)
        return QRect();
    std::map<std::string, int> info = qtX11WindowInfo(widget);
    return QRect(info["Absolute upper-left X"] - left, info["Absolute upper-left Y"] - top,
                 info["Width"] + left + right, info["Height"] + top + bottom);
}

class WindowsOnScreens : public testing::Test {
protected:
    void SetUp() override
    {
        qtX11Screens() = {{0, 0, 1024, 768}, {1024, 0, 800, 600}};
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("Xvnc", "xrandr", "xprop", "import");
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "Qt sees other screens than the two asked for";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kLeftScreen);
        // The main window on the right-hand screen (bottom-left points of the 768-point main screen).
        main = YMake<HVUIWindow>(YRect{1124, 768 - 100 - 300, 400, 300});
        main->setTitle(screensText("Computer List").get());
        main->makeKeyAndOrderFront();
        QWidget* widget = HVQtBackend::widgetOf(main.get());
        ASSERT_TRUE(framed(widget)) << qtX11WindowManagerReport();
        ASSERT_TRUE(kRightScreen.contains(frameOnX(widget))) << rectText(frameOnX(widget));
    }
    void TearDown() override
    {
        if (main) main->close();
        main = nullptr;
        processQtPending();
        HVUIBackend::setShared(nullptr);
    }
    // Shown and framed by the window manager (a title bar above the window).
    static bool framed(QWidget* widget)
    {
        return widget &&
               processQtUntil([&] { return widget->isVisible() && !frameOnX(widget).isEmpty(); }, 10.0);
    }
    // The main window is key again, as when the user comes back to it.
    void backToMain()
    {
        main->makeKeyAndOrderFront();
        processQtPending();
    }
    // The window lies wholly on the right-hand screen, frame included, and says what it shows.
    void expectPlaced(QWidget* widget, const std::string& name, const std::string& title)
    {
        ASSERT_TRUE(framed(widget)) << name << ": " << rectText(widget->geometry())
                                    << qtX11WindowManagerReport();
        // The window manager's frame settles a moment after the map.
        processQtUntil([&] { return kRightScreen.contains(frameOnX(widget)); }, 5.0);
        EXPECT_TRUE(kRightScreen.contains(frameOnX(widget))) << name << ": " << rectText(frameOnX(widget));
        EXPECT_EQ(titleOf(widget), title) << name;
        shoot(name);
    }
    // The screen for review, once what was shown has been drawn.
    static void shoot(const std::string& name)
    {
        for (int turn = 0; turn < 3; ++turn)
            processQtPending();
        qtX11Display()->run("xdotool sync >/dev/null 2>&1; import -window root png:'" + screenshotFolder() +
                                "/windows-on-screens-" + name + ".png'",
                            20);
    }

    YSmartPtr<HVUIWindow> main;
};

// The sheets over the preferences: a framed window of their own on this desktop, whose title says
// what each asks for.
TEST_F(WindowsOnScreens, SheetsSayWhatTheyAskFor)
{
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs = YMake<HVAppSettingsWindowControllerCocoa>();
    prefs->showWithKeyMapperProfile(nullptr);
    ASSERT_TRUE(framed(HVQtBackend::widgetOf(prefs->window())));
    struct Case {
        const char* name;
        std::function<HVUIWindow*()> open;
        std::function<void()> cancel;
        const char* title;
    } cases[] = {
        {"shortcut-editor",
         [&] {
             prefs->editKeyMappingAtIndex(-1);
             return prefs->keyMapEditor() ? (HVUIWindow*)prefs->keyMapEditor()->window() : nullptr;
         },
         [&] { prefs->keyMapEditor()->cancelAction(); }, "Keyboard Shortcut"},
        {"modifier-editor",
         [&] {
             prefs->modMappingsAction();
             return prefs->modMapEditor() ? prefs->modMapEditor()->window() : nullptr;
         },
         [&] { prefs->modMapEditor()->cancelAction(); }, "Modifier Keys"},
        {"master-password-editor",
         [&] {
             prefs->changeMasterPasswordAction();
             return prefs->masterPasswordEditor() ? prefs->masterPasswordEditor()->window() : nullptr;
         },
         [&] { prefs->masterPasswordEditor()->cancelAction(); }, "Master Password"},
        {"cloud-server-editor",
         [&] {
             prefs->gsSetAction();
             return prefs->gsEditor() ? prefs->gsEditor()->window() : nullptr;
         },
         [&] { prefs->gsEditor()->cancelAction(); }, "Cloud Server"},
    };
    for (const Case& item : cases) {
        HVUIWindow* sheet = item.open();
        ASSERT_NE(sheet, nullptr) << item.name;
        QWidget* widget = HVQtBackend::widgetOf(sheet);
        ASSERT_TRUE(framed(widget)) << item.name;
        EXPECT_EQ(titleOf(widget), item.title) << item.name;
        shoot(item.name);
        item.cancel();
        processQtPending();
        EXPECT_EQ(prefs->window()->attachedSheet(), nullptr) << item.name;
    }
    prefs->cleanup();
    prefs->window()->close();
}

// A modal window that the program runs in its own loop: checked and answered with Escape from a
// timer of that loop.
void answerModal(const std::function<void(QWidget*)>& check, bool* seen)
{
    QTimer::singleShot(50, [check, seen] {
        if (!processQtUntil([] { return QApplication::activeModalWidget() != nullptr; }, 10.0)) return;
        QWidget* modal = QApplication::activeModalWidget();
        // Drawn before it is read.
        modal->repaint();
        check(modal);
        *seen = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
}

} // namespace

TEST_F(WindowsOnScreens, NewWindowsOpenWhollyOnTheMainWindowsScreen)
{
    const std::string folder = testHome();
    YSmartPtr<HVAboutWindowController> about = YMake<HVAboutWindowController>(folder);
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs = YMake<HVAppSettingsWindowControllerCocoa>();
    YSmartPtr<HVAdvancedSettingsWindowControllerCocoa> advanced =
        YMake<HVAdvancedSettingsWindowControllerCocoa>();
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> masterPassword =
        YMake<HVMasterPasswordRequesterControllerCocoa>();
    YSmartPtr<HVFTWindowController> transfers = YMake<HVFTWindowController>(nullptr);
    YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
    settings->setValueForKey(screensText("Office Mac").get(), screensText("name").get());
    YSmartPtr<initdialog::RecordingDialogDelegate> recorder = YMake<initdialog::RecordingDialogDelegate>();
    YSmartPtr<HVInitDialogController> dialog = YMake<HVInitDialogController>(settings.get(), recorder.get());
    struct Case {
        const char* name;
        std::function<HVUIWindow*()> open;
        const char* title;
    } cases[] = {
        {"about",
         [&] {
             about->showWindow();
             return about->window();
         },
         "About Halvane"},
        {"preferences",
         [&] {
             prefs->showWithKeyMapperProfile(nullptr);
             return prefs->window();
         },
         "Preferences"},
        {"advanced-settings",
         [&] {
             advanced->showCentred();
             return advanced->window();
         },
         "Advanced Settings"},
        {"master-password",
         [&] {
             masterPassword->showCentred();
             return masterPassword->window();
         },
         "Halvane Master Password"},
        {"connection-dialog",
         [&]() -> HVUIWindow* {
             dialog->showConnectingMessage();
             auto* controller = YCastPtr<HVRolesInitDialogWindowController>(dialog->window());
             return controller ? controller->window() : nullptr;
         },
         "Office Mac"},
        {"file-transfers",
         [&] {
             transfers->showWindow();
             return transfers->window();
         },
         "File Transfers"},
    };
    for (const Case& item : cases) {
        HVUIWindow* window = item.open();
        ASSERT_NE(window, nullptr) << item.name;
        expectPlaced(HVQtBackend::widgetOf(window), item.name, item.title);
        window->close();
        backToMain();
    }
    prefs->cleanup();
    dialog->closeWindow();
}

// An alert and a save panel without a parent window open over the main window, on its screen
// (Qt alone would put them on the screen under the pointer).
TEST_F(WindowsOnScreens, AlertsAndPanelsWithoutAParentOpenOverTheMainWindow)
{
    // The pointer on the other screen.
    qtX11Display()->run("xdotool mousemove 200 200", 5);
    bool seen = false;
    answerModal([&](QWidget* box) { expectPlaced(box, "alert", "The file could not be saved"); }, &seen);
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(screensText("The file could not be saved").get());
    alert->addButtonWithTitle(screensText("Close").get());
    alert->setEscapeButtonIndex(0);
    alert->runModal();
    EXPECT_TRUE(seen);

    seen = false;
    answerModal([&](QWidget* panel) { expectPlaced(panel, "save-panel", "Save Screenshot"); }, &seen);
    YSmartPtr<YSavePanel> save = YSavePanel::savePanel();
    ASSERT_NE(save, nullptr);
    save->setTitle(screensText("Save Screenshot").get());
    save->runModal();
    EXPECT_TRUE(seen);
}
