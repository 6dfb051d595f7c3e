// Escape that closes a viewer's menu stays local, on Qt under Xvfb with openbox: the viewer of a
// session behind its real server connection (the session records what it is asked to send), a
// menu of its toolbar and one of its window's menu bar, each opened with a click through xdotool,
// closed by Escape held down as a user holds it (its press while the menu is open, its release
// after the menu went). The session gets neither half of that Escape, and the keyboard is the
// view's again at once (a letter typed next reaches the session), as it stays after Alt pressed
// alone; an Escape with no menu open afterwards reaches the session whole. The same viewer's
// Actions menu, drawn by Qt, offers to turn auto sync off while the session has it on.

#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using halvane::test::processQtUntil;
using halvane::test::qtX11Display;
using halvane::test::input::InputFakeSession;
using halvane::test::shell::RecordingConnectionDelegate;

namespace {

constexpr double kMenuKeysBound = 20.0;

bool menuKeysXdotool(const std::string& arguments)
{
    std::string out;
    return qtX11Display()->run("xdotool " + arguments, 20, &out) == 0;
}

// Takes the viewer menus' numbered items as the main menu's controller does.
class NumberedItemsTaker : public HVResponder {
public:
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "menuAction:") return HVResponder::validateAction(selector, enabled);
        *enabled = true;
        return true;
    }
};

std::string menuKeysJoined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += "[" + line + "]";
    return out;
}

} // namespace

class ViewerMenuKeysQt : public testing::Test {
protected:
    void SetUp() override
    {
        qtX11Display(1600, 1200);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");
        // Mesa's software renderer without a shader cache on disk.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        halvane::test::testHome();
        InputFakeSession::install();
        connection = YMake<HVServerConnection>(delegate.get(), delegate.get(), halvane::test::input::inputEntry().get(),
                                               nullptr);
        connection->establish(false, false);
        session = YCastPtr<InputFakeSession>(connection->remoteConnection());
        ASSERT_TRUE(session) << "the stand-in session was not made";
        auto* renderer = YCastPtr<HVGLRenderer>(session->rendererObject().get());
        ASSERT_TRUE(renderer);
        renderer->setDesktopRect({0, 0, 1024, 640});
        session->reachFramebuffer();
        ASSERT_TRUE(processQtUntil([&] {
            return connection->state() == HVServerConnection::kHVServerConnectionFramebufferFetched;
        }, kMenuKeysBound));
        viewer = HVCocoaViewer::create(connection.get());
        viewer->initViewer(false);
        ASSERT_TRUE(viewer->rendererView()) << "the viewer made no renderer view";
        viewer->activate();
        ASSERT_TRUE(processQtUntil([&] { return renderer->isAttached(); }, 30.0)) << "Qt made no OpenGL context";
        // As the dispatcher does for the key window's session.
        connection->setFocused(true);
        viewer->rendererView()->setFocused(true);
        session->take();
    }
    void TearDown() override
    {
        HVApplication::shared()->setMainMenu(nullptr);
        if (viewer) {
            if (HVViewerWindowController* controller = viewer->windowController())
                if (HVUIWindow* window = controller->window()) window->close();
            viewer->cleanup();
        }
        viewer = nullptr;
        if (connection) connection->drop();
        halvane::test::processQtPending();
        HVUIBackend::setShared(nullptr);
    }

    HVUIWindow* window() const { return viewer->windowController()->window(); }
    QWidget* topLevel() const { return HVQtBackend::widgetOf(viewer->rendererView())->window(); }

    // The toolbar's pull-down button of the Other menu, in global coordinates of its middle.
    bool otherButton(QPoint* at) const
    {
        HVToolbar* toolbar = window()->toolbar();
        if (!toolbar) return false;
        for (const YSmartPtr<HVToolbarItem>& item : toolbar->items()) {
            auto* control = YCastPtr<HVSegmentedControl>(item->view());
            HVImage* image = control && control->segmentCount() == 1 ? control->imageForSegment(0) : nullptr;
            if (!image || std::string(YUTF8OrEmpty(image->name())) != "VTOtherTemplate") continue;
            QWidget* widget = HVQtBackend::widgetOf(control);
            if (!widget || !widget->isVisible()) return false;
            *at = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
            return true;
        }
        return false;
    }
    // The first menu of the window's menu bar, in global coordinates of its title's middle.
    bool menuBarTitle(QPoint* at) const
    {
        auto* bar = topLevel()->findChild<QMenuBar*>();
        if (!bar || !bar->isVisible() || bar->actions().isEmpty()) return false;
        *at = bar->mapToGlobal(bar->actionGeometry(bar->actions().first()).center());
        return true;
    }
    // The viewer window active and its hidden field holding the keyboard, as after a click into it.
    void takeKeyboard()
    {
        std::ostringstream id;
        id << topLevel()->winId();
        ASSERT_TRUE(menuKeysXdotool("windowactivate --sync " + id.str()));
        ASSERT_TRUE(processQtUntil([&] { return HVApplication::shared()->keyWindow() == window(); }, kMenuKeysBound))
            << "the viewer window never became the key window";
        ASSERT_TRUE(processQtUntil([&] {
            QWidget* field = HVQtBackend::widgetOf(viewer->rendererView()->textField());
            return field && field->hasFocus();
        }, kMenuKeysBound)) << "the hidden field never took the keyboard";
    }
    // The keys the session got since the last call, added to sent (the pointer's moves left out);
    // whether the text came among them.
    bool takeKeys(const std::string& text = std::string())
    {
        bool found = false;
        for (const std::string& line : session->take()) {
            if (!text.empty() && line == text) found = true;
            else if (line.rfind("key ", 0) == 0 || line.rfind("text ", 0) == 0) sent.push_back(line);
        }
        return found;
    }
    // A letter typed after the keys under test: once its text reaches the session, every key
    // event the X server delivered before it has been handled.
    void flushWith(const char* letter)
    {
        ASSERT_TRUE(menuKeysXdotool(std::string("key ") + letter));
        const std::string text = std::string("text ") + letter;
        ASSERT_TRUE(processQtUntil([&] { return takeKeys(text); }, kMenuKeysBound)) << menuKeysJoined(sent) << "; the keyboard is with "
                             << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                             : "nobody");
    }

    YSmartPtr<RecordingConnectionDelegate> delegate = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerConnection> connection;
    InputFakeSession* session = nullptr;
    YSmartPtr<HVCocoaViewer> viewer;
    std::vector<std::string> sent;
};

TEST_F(ViewerMenuKeysQt, EscapeThatClosesAMenuStaysLocalAndAnEscapeWithoutOneReachesTheSession)
{
    if (IsSkipped()) return;
    // The application's menu, drawn in the window's own menu bar.
    YSmartPtr<HVMenu> main = YMake<HVMenu>(YStr("Main").get());
    YSmartPtr<HVMenuItem> title = YMake<HVMenuItem>(YStr("View").get(), "", "");
    YSmartPtr<HVMenu> viewMenu = YMake<HVMenu>(YStr("View").get());
    viewMenu->addItem(YMake<HVMenuItem>(YStr("Actual Size").get(), "performZoomActualSize:", "").get());
    title->setSubmenu(viewMenu.get());
    main->addItem(title.get());
    HVApplication::shared()->setMainMenu(main.get());
    struct Case {
        const char* name;
        std::function<bool(QPoint*)> place;
        const char* letter;
    };
    const Case cases[] = {
        {"the toolbar's Other menu", [this](QPoint* at) { return otherButton(at); }, "a"},
        {"the menu bar's first menu", [this](QPoint* at) { return menuBarTitle(at); }, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(takeKeyboard());
        QPoint at;
        ASSERT_TRUE(c.place(&at)) << "not shown";
        ASSERT_TRUE(menuKeysXdotool("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                                    " click 1"));
        ASSERT_TRUE(processQtUntil([] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->isVisible() && qobject_cast<QMenu*>(popup);
        }, kMenuKeysBound)) << "the menu did not open";
        // It hangs below what opened it: over it, the click's release chose its first item.
        EXPECT_GT(QApplication::activePopupWidget()->geometry().top(), at.y());
        sent.clear();
        // Held as a user holds it: the press closes the menu, the release comes after.
        ASSERT_TRUE(menuKeysXdotool("keydown Escape"));
        ASSERT_TRUE(processQtUntil([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeysBound))
            << "Escape did not close the menu";
        ASSERT_TRUE(menuKeysXdotool("keyup Escape"));
        ASSERT_NO_FATAL_FAILURE(flushWith(c.letter));
        EXPECT_EQ(menuKeysJoined(sent), "") << "the session got keys of the Escape that closed the menu";
    }

    // Alt pressed alone does not hand the keyboard to the menu bar either.
    ASSERT_NO_FATAL_FAILURE(takeKeyboard());
    ASSERT_TRUE(menuKeysXdotool("key alt"));
    ASSERT_NO_FATAL_FAILURE(flushWith("c"));

    // With no menu open, Escape is the remote computer's, press and release.
    sent.clear();
    ASSERT_TRUE(menuKeysXdotool("keydown Escape"));
    ASSERT_TRUE(processQtUntil([&] {
        takeKeys();
        return !sent.empty();
    }, kMenuKeysBound)) << "no Escape reached the session";
    ASSERT_TRUE(menuKeysXdotool("keyup Escape"));
    ASSERT_NO_FATAL_FAILURE(flushWith("d"));
    EXPECT_EQ(menuKeysJoined(sent), "[key 0xff1b down][key 0xff1b up]");
}

// A session with auto sync on clears the user's send and request flags; the Actions menu, drawn by
// Qt, then offers to turn auto sync off (as the toolbar's ticked item does) and greys only the
// manual Send and Get.
TEST_F(ViewerMenuKeysQt, TheActionsMenuTurnsAutoSyncOffWhileTheManualItemsAreGrey)
{
    if (IsSkipped()) return;
    // The flags as the session sets them on its settings (the viewer reads a copy of them).
    RFBServerSettings* settings = session->sessionSettings();
    ASSERT_TRUE(settings);
    settings->setBool(true, YStr("clipboard.isAutoSyncAvailable").get());
    settings->setBool(true, YStr("clipboard.isAutoSyncEnabled").get());
    settings->setBool(false, YStr("clipboard.canUserSend").get());
    settings->setBool(false, YStr("clipboard.canUserRequest").get());
    HVViewerMenus::Menus menus = HVViewerMenus::build(viewer.get());
    YSmartPtr<NumberedItemsTaker> taker = YMake<NumberedItemsTaker>();
    QMenu popup;
    HVQtMenuRenderer rendering(menus.actions.get(), &popup, [&] { return static_cast<HVResponder*>(taker.get()); });
    popup.popup(topLevel()->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(processQtUntil([&] { return popup.isVisible(); }, kMenuKeysBound)) << "the menu did not open";
    auto enabled = [&](const char* title, bool* found) {
        for (QAction* action : popup.actions())
            if (action->text() == title) {
                *found = true;
                return action->isEnabled();
            }
        *found = false;
        return false;
    };
    struct Row {
        const char* title;
        bool enabled;
    } rows[] = {{"Disable Auto Clipboard Sync", true}, {"Send Clipboard", false}, {"Get Clipboard", false}};
    for (const Row& row : rows) {
        bool found = false;
        EXPECT_EQ(enabled(row.title, &found), row.enabled) << row.title;
        std::string titles;
        for (QAction* action : popup.actions()) titles += "[" + action->text().toStdString() + "]";
        EXPECT_TRUE(found) << row.title << " is not in the menu: " << titles;
    }
    EXPECT_TRUE(popup.grab().save(
        QString::fromStdString(halvane::test::screenshotFolder() + "/viewer-actions-menu-auto-sync.png")));
    popup.hide();
}

// Every shortcut a viewer window's menus show (the application's, and the session's View and
// Actions menus the viewer in front hands to its own bar) is the one enabled action of that window
// that takes it.
TEST_F(ViewerMenuKeysQt, EveryShortcutTheMenusShowIsTakenByOneAction)
{
    if (IsSkipped()) return;
    HVCocoaMenuController::shared();
    ASSERT_NO_FATAL_FAILURE(takeKeyboard());
    viewer->updateModels();
    halvane::test::processQtPending();
    const std::vector<std::string> shortcuts = halvane::test::menuBarShortcuts(topLevel());
    EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(),
                            [](const std::string& line) { return line.rfind("View > ", 0) == 0; }))
        << menuKeysJoined(shortcuts);
    EXPECT_EQ(halvane::test::menuBarShortcutFaults(topLevel()), std::vector<std::string>{}) << menuKeysJoined(shortcuts);
}
