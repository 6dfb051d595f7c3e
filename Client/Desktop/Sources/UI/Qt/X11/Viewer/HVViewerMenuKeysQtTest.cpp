// Escape that closes a viewer's menu stays local, on Qt under Xvfb with openbox: a menu of the
// session's toolbar and one of the window's menu bar, each opened with a click through xdotool,
// are closed by Escape held down as a user holds it (its press while the menu is open, its
// release after the menu went), and the session gets neither half of it, while the keyboard is
// the view's again at once (a letter typed next reaches the session), as it stays after Alt
// pressed alone; an Escape with no menu open afterwards reaches the session whole.

#include "Client/Desktop/Sources/UI/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/UI/HVApplication.h"
#include "Client/Desktop/Sources/UI/HVImage.h"
#include "Client/Desktop/Sources/UI/HVMenu.h"
#include "Client/Desktop/Sources/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/UI/HVTextField.h"
#include "Client/Desktop/Sources/UI/HVToolbar.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <string>
#include <vector>

using halvane::test::processQtUntil;
using halvane::test::qtX11Display;
using halvane::test::ViewerWindowQt;

namespace {

constexpr int64_t kMenuKeysWidth = 1024;
constexpr int64_t kMenuKeysHeight = 640;
constexpr double kMenuKeysBound = 20.0;

bool menuKeysXdotool(const std::string& arguments)
{
    std::string out;
    return qtX11Display()->run("xdotool " + arguments, 20, &out) == 0;
}

bool menuKeysClickAt(QPoint global)
{
    return menuKeysXdotool("mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y()) + " click 1");
}

std::string menuKeysJoined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += "[" + line + "]";
    return out;
}

} // namespace

class ViewerMenuKeysQt : public ViewerWindowQt {
protected:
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
        auto* bar = viewWidget()->window()->findChild<QMenuBar*>();
        if (!bar || !bar->isVisible() || bar->actions().isEmpty()) return false;
        const QRect title = bar->actionGeometry(bar->actions().first());
        *at = bar->mapToGlobal(title.center());
        return true;
    }
    // The viewer window active and its hidden field holding the keyboard, as after a click into it.
    void takeKeyboard()
    {
        std::ostringstream id;
        id << windowId();
        ASSERT_TRUE(menuKeysXdotool("windowactivate --sync " + id.str()));
        ASSERT_TRUE(processQtUntil([&] { return HVApplication::shared()->keyWindow() == window(); }, kMenuKeysBound))
            << "the viewer window never became the key window";
        ASSERT_TRUE(processQtUntil([&] {
            QWidget* field = HVQtBackend::widgetOf(view()->textField());
            return field && field->hasFocus();
        }, kMenuKeysBound)) << "the hidden field never took the keyboard";
    }
    void TearDown() override
    {
        HVApplication::shared()->setMainMenu(nullptr);
        ViewerWindowQt::TearDown();
    }
    // A letter typed after the keys under test: once its text reaches the session, every key
    // event the X server delivered before it has been handled.
    void flushWith(const char* letter)
    {
        ASSERT_TRUE(menuKeysXdotool(std::string("key ") + letter));
        const std::string text = std::string("text ") + letter;
        ASSERT_TRUE(processQtUntil([&] {
            return !delegate->keys.empty() && delegate->keys.back() == text;
        }, kMenuKeysBound)) << menuKeysJoined(delegate->keys) << "; the keyboard is with "
                             << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nobody");
        delegate->keys.pop_back();
    }
};

TEST_F(ViewerMenuKeysQt, EscapeThatClosesAMenuStaysLocalAndAnEscapeWithoutOneReachesTheSession)
{
    ASSERT_NO_FATAL_FAILURE(open(kMenuKeysWidth, kMenuKeysHeight));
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
    };
    const Case cases[] = {
        {"the toolbar's Other menu", [this](QPoint* at) { return otherButton(at); }},
        {"the menu bar's first menu", [this](QPoint* at) { return menuBarTitle(at); }},
    };
    const char* letters[] = {"a", "b"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(takeKeyboard());
        QPoint at;
        ASSERT_TRUE(c.place(&at)) << "not shown";
        delegate->keys.clear();
        ASSERT_TRUE(menuKeysClickAt(at));
        ASSERT_TRUE(processQtUntil([] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->isVisible() && qobject_cast<QMenu*>(popup);
        }, kMenuKeysBound)) << "the menu did not open";

        // Held as a user holds it: the press closes the menu, the release comes after.
        ASSERT_TRUE(menuKeysXdotool("keydown Escape"));
        ASSERT_TRUE(processQtUntil([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeysBound))
            << "Escape did not close the menu";
        ASSERT_TRUE(menuKeysXdotool("keyup Escape"));
        ASSERT_NO_FATAL_FAILURE(flushWith(letters[i]));
        EXPECT_EQ(menuKeysJoined(delegate->keys), "") << "the session got keys of the Escape that closed the menu";
    }

    // Alt pressed alone does not hand the keyboard to the menu bar either.
    ASSERT_NO_FATAL_FAILURE(takeKeyboard());
    ASSERT_TRUE(menuKeysXdotool("key alt"));
    ASSERT_NO_FATAL_FAILURE(flushWith("c"));

    // With no menu open, Escape is the remote computer's, press and release.
    delegate->keys.clear();
    ASSERT_TRUE(menuKeysXdotool("keydown Escape"));
    ASSERT_TRUE(processQtUntil([&] { return !delegate->keys.empty(); }, kMenuKeysBound)) << "no Escape reached the session";
    ASSERT_TRUE(menuKeysXdotool("keyup Escape"));
    ASSERT_NO_FATAL_FAILURE(flushWith("d"));
    EXPECT_EQ(menuKeysJoined(delegate->keys), "[key 0xff1b down][key 0xff1b up]");
}
