// Escape that closes a viewer's menu stays local, on Qt under Xvfb with openbox: a menu of the
// session's toolbar, opened with a click through xdotool, is closed by Escape held down as a user
// holds it (its press while the menu is open, its release after the menu went), and the session
// gets neither half of it, while the keyboard is the view's again at once (a letter typed next
// reaches the session); an Escape with no menu open afterwards reaches the session whole.

#include "Client/Desktop/Sources/UI/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/UI/HVApplication.h"
#include "Client/Desktop/Sources/UI/HVImage.h"
#include "Client/Desktop/Sources/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/UI/HVTextField.h"
#include "Client/Desktop/Sources/UI/HVToolbar.h"

#include <QApplication>
#include <QMenu>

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
    struct Case {
        const char* name;
        std::function<bool(QPoint*)> place;
    };
    const Case cases[] = {
        {"the toolbar's Other menu", [this](QPoint* at) { return otherButton(at); }},
    };
    const char* letters[] = {"a"};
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

    // With no menu open, Escape is the remote computer's, press and release.
    ASSERT_NO_FATAL_FAILURE(takeKeyboard());
    delegate->keys.clear();
    ASSERT_TRUE(menuKeysXdotool("keydown Escape"));
    ASSERT_TRUE(processQtUntil([&] { return !delegate->keys.empty(); }, kMenuKeysBound)) << "no Escape reached the session";
    ASSERT_TRUE(menuKeysXdotool("keyup Escape"));
    ASSERT_NO_FATAL_FAILURE(flushWith("c"));
    EXPECT_EQ(menuKeysJoined(delegate->keys), "[key 0xff1b down][key 0xff1b up]");
}
