// Menus, sheets and alerts as the X server shows them: each window that opens over another is found
// on the screen (read as a VNC server reads it, one GetImage of the root) as the window drew itself,
// under openbox without a compositor and with one (xcompmgr). The screen of each state is written
// for review.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowInfo.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::qtX11WindowId;
using halvane::test::qtX11WindowInfo;

using halvane::test::RGBImage;

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }


// The windows a property of the root names (xprop's "window id # 0x..., 0x...").
std::vector<std::string> rootWindows(const std::string& property)
{
    std::string out;
    halvane::test::qtX11Display()->run("xprop -root " + property, 5, &out);
    std::vector<std::string> windows;
    size_t mark = out.find('#');
    std::istringstream words(mark == std::string::npos ? std::string() : out.substr(mark + 1));
    for (std::string word; words >> word;) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        windows.push_back(word);
    }
    return windows;
}

bool activeForTheManager(QWidget* widget)
{
    return rootWindows("_NET_ACTIVE_WINDOW") == std::vector<std::string>{qtX11WindowId(widget)};
}

bool managed(const std::string& id)
{
    std::vector<std::string> clients = rootWindows("_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), id) != clients.end();
}

// Where the X server has the window: xwininfo's absolute corner and size.
QRect placeOnScreen(QWidget* widget)
{
    std::map<std::string, int> values = qtX11WindowInfo(widget);
    return QRect(values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]);
}

struct Comparison {
    double shownAsDrawn = 0;
    double black = 0;
};

// How much of the window the screen shows as the window drew it (each channel within a few
// levels), and how much of it is black there.
Comparison compare(const RGBImage& screen, const QRect& place, const QImage& drawn)
{
    Comparison result;
    if (screen.empty() || place.isEmpty() || drawn.size() != place.size()) return result;
    int64_t same = 0, black = 0, counted = 0;
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x) {
            const int64_t sx = place.x() + x, sy = place.y() + y;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
            const uint32_t shown = screen.at(sx, sy);
            const QRgb expected = drawn.pixel(x, y);
            const int dr = std::abs(int(shown >> 16 & 0xff) - qRed(expected));
            const int dg = std::abs(int(shown >> 8 & 0xff) - qGreen(expected));
            const int db = std::abs(int(shown & 0xff) - qBlue(expected));
            ++counted;
            if (dr <= 8 && dg <= 8 && db <= 8) ++same;
            if (shown == 0) ++black;
        }
    }
    if (counted == 0) return result;
    result.shownAsDrawn = double(same) / double(counted);
    result.black = double(black) / double(counted);
    return result;
}

void writeScreen(const RGBImage& screen, const std::string& name)
{
    if (screen.empty()) return;
    QImage image(screen.rgb.data(), int(screen.width), int(screen.height), int(screen.width * 3),
                 QImage::Format_RGB888);
    image.save(QString::fromStdString(halvane::test::screenshotFolder() + "/" + name + ".png"), "PNG");
}

// Waits (at most 10 s) until the window's first direct child of that kind shows; false if none did.
template <class Child> bool waitForShownChild(QWidget* window, QPointer<Child>* child)
{
    return halvane::test::processQtUntil([&] {
        QList<Child*> children = window->findChildren<Child*>(QString(), Qt::FindDirectChildrenOnly);
        *child = children.isEmpty() ? nullptr : children.front();
        return *child && (*child)->isVisible();
    }, 10.0);
}

// The owner of the screen's compositing-manager selection, 0 while no compositor runs.
uint32_t compositorWindow()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return 0;
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) return 0;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    free(atom);
    uint32_t window = owner ? owner->owner : 0;
    free(owner);
    return window;
}

class QtPopupWindowsX11 : public testing::Test {
protected:
    void SetUp() override { HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xwininfo", "xprop"); }
    void TearDown() override
    {
        if (compositor_) {
            compositor_->stop();
            halvane::test::processQtUntil([] { return compositorWindow() == 0; }, 10.0);
        }
        HVUIBackend::setShared(nullptr);
    }

    // xcompmgr on the display until the test ends; true once it owns the compositing selection.
    bool startCompositor()
    {
        compositor_ = std::make_unique<halvane::test::TestDaemon>("xcompmgr");
        // xcompmgr opens no port: the announced 0 only says it has started.
        std::string failure = compositor_->start({"sh", "-c", "echo 0 > port; exec xcompmgr"}, 0, 20.0);
        EXPECT_EQ(failure, "");
        return failure.empty() && halvane::test::processQtUntil([] { return compositorWindow() != 0; }, 20.0);
    }

    // What the screen showed of a window when last looked at.
    struct Sight {
        Comparison comparison;
        RGBImage screen;
        QRect place;
    };

    // Waits until the screen shows the window as it drew itself; false when it does not within
    // the time-out or the window closes first. Qt's events are served between the X tools' runs:
    // stalled for long, Qt's wait for the focus that a pop-up's grab moves runs out, and the
    // application, counted inactive, closes its pop-ups.
    static bool showsAsDrawn(QWidget* shownWidget, Sight* sight)
    {
        QPointer<QWidget> widget(shownWidget);
        auto open = [&] {
            halvane::test::processQtPending();
            return widget && widget->isVisible();
        };
        halvane::test::processQtUntil([&] {
            if (!open()) return true;
            if (!widget->windowHandle() || !widget->windowHandle()->isExposed()) return false;
            const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (!open()) return true;
            sight->place = placeOnScreen(widget);
            if (!open()) return true;
            sight->screen = halvane::test::qtX11Display()->screenshot();
            sight->comparison = compare(sight->screen, sight->place, drawn);
            return sight->comparison.shownAsDrawn >= 0.97;
        }, 20.0);
        return sight->comparison.shownAsDrawn >= 0.97 && open();
    }

    // Writes the screen as <name>.png; fails with how much of the window it showed otherwise.
    static void expectShown(bool shown, const Sight& sight, const std::string& name)
    {
        writeScreen(sight.screen, name);
        EXPECT_TRUE(shown) << name << ": " << sight.comparison.shownAsDrawn * 100 << "% as drawn, "
                           << sight.comparison.black * 100 << "% black at " << sight.place.x() << ","
                           << sight.place.y() << " " << sight.place.width() << "x" << sight.place.height();
    }

    static void expectShownAsDrawn(QWidget* widget, const std::string& name)
    {
        Sight sight;
        expectShown(showsAsDrawn(widget, &sight), sight, name);
    }

    // A window with a label; a context menu, a sheet and an alert sheet over it, one after the
    // other, each found on the screen as it drew itself.
    void showEachOverAWindow(const std::string& prefix)
    {
        // The pointer over the window's lower right, as after the click that opens a menu, and
        // away from where the menu opens, so that no item is highlighted after the menu drew itself.
        QCursor::setPos(540, 420);
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 150, 480, 320});
        window->setTitle(text("Computers").get());
        YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{20, 260, 300, 24});
        label->setStringValue(text("Office, Studio and the Lab"));
        label->setEditable(false);
        label->setBezeled(false);
        window->contentView()->addSubview(label.get());
        window->makeKeyAndOrderFront();
        QWidget* windowWidget = HVQtBackend::widgetOf(window.get());
        expectShownAsDrawn(windowWidget, prefix + "-window");
        // A pop-up closes when the application loses the focus: it opens once the window manager
        // has made this window the active one.
        ASSERT_TRUE(halvane::test::processQtUntil(
            [&] { return windowWidget->isActiveWindow() && activeForTheManager(windowWidget); }, 10.0))
            << "the window never became active";

        YSmartPtr<HVMenu> menu = YMake<HVMenu>(text("Context").get());
        menu->addItem(YMake<HVMenuItem>(text("Connect").get(), "connect:", "").get());
        menu->addItem(YMake<HVMenuItem>(text("Edit…").get(), "edit:", "e").get());
        menu->addItem(HVMenuItem::separatorItem().get());
        menu->addItem(YMake<HVMenuItem>(text("Remove").get(), "remove:", "").get());
        HVEvent click;
        click.type = kHVEventRightMouseDown;
        click.locationInWindow = YPoint{40, 280};
        // A pop-up also closes when the window manager moves the focus while it settles: it is
        // opened again then, a few times.
        Sight menuSight;
        bool menuShown = false;
        for (int attempt = 0; attempt < 3 && !menuShown; ++attempt) {
            HVMenu::popUpContextMenu(menu.get(), click, window->contentView());
            QPointer<QMenu> popup;
            ASSERT_TRUE(waitForShownChild(windowWidget, &popup));
            menuShown = showsAsDrawn(popup, &menuSight);
            if (popup) popup->close();
            halvane::test::processQtPending();
        }
        expectShown(menuShown, menuSight, prefix + "-menu");

        YSmartPtr<HVUIWindow> sheet = YMake<HVUIWindow>(YRect{0, 0, 320, 140});
        YSmartPtr<HVTextField> question = YMake<HVTextField>(YRect{20, 80, 280, 24});
        question->setStringValue(text("Name of the new group:"));
        question->setEditable(false);
        question->setBezeled(false);
        sheet->contentView()->addSubview(question.get());
        YSmartPtr<HVButton> ok = YMake<HVButton>(YRect{220, 20, 80, 30});
        ok->setTitle(text("OK").get());
        sheet->contentView()->addSubview(ok.get());
        std::vector<int64_t> sheetCodes;
        window->beginSheet(sheet.get(), [&](int64_t code) { sheetCodes.push_back(code); });
        expectShownAsDrawn(HVQtBackend::widgetOf(sheet.get()), prefix + "-sheet");
        window->endSheet(sheet.get(), 1);
        EXPECT_EQ(sheetCodes, (std::vector<int64_t>{1}));

        YSmartPtr<HVAlert> alert = YMake<HVAlert>();
        alert->setMessageText(text("Remove “Office”?"));
        alert->setInformativeText(text("The computer is removed from the list."));
        alert->addButtonWithTitle(text("Remove").get());
        alert->addButtonWithTitle(text("Cancel").get());
        alert->setEscapeButtonIndex(1);
        std::vector<int64_t> answers;
        alert->beginSheetModalForWindow(window.get(), [&](int64_t answer) { answers.push_back(answer); });
        QPointer<QMessageBox> box;
        ASSERT_TRUE(waitForShownChild(windowWidget, &box));
        expectShownAsDrawn(box, prefix + "-alert");
        ASSERT_TRUE(box) << "the alert closed before it was answered";
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return !answers.empty(); }, 10.0));
        EXPECT_EQ(answers, (std::vector<int64_t>{kHVAlertSecondButtonReturn}));
        // Gone from the window manager's clients before the next test: its moving the focus away
        // from a closed window would close that test's pop-up.
        const std::string id = qtX11WindowId(windowWidget);
        window->close();
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return !managed(id); }, 10.0)) << "openbox kept " << id;
    }

private:
    std::unique_ptr<halvane::test::TestDaemon> compositor_;
};

} // namespace

TEST_F(QtPopupWindowsX11, MenusSheetsAndAlertsShowAsDrawnWithoutACompositor)
{
    ASSERT_EQ(compositorWindow(), 0u) << "a compositor runs on the test's display";
    showEachOverAWindow("popup-windows");
}

TEST_F(QtPopupWindowsX11, MenusSheetsAndAlertsShowAsDrawnUnderACompositor)
{
    HALVANE_REQUIRE_TOOL("xcompmgr");
    ASSERT_TRUE(startCompositor()) << "xcompmgr did not take the screen";
    showEachOverAWindow("popup-windows-composited");
}
