/*
 * Plays the user against the Qt back end, so that tests written for the neutral UI classes run on
 * real widgets. A call finds the Qt widget behind the given object, through HVQtBackend::widgetOf
 * or, for a segmented control, its peer, sends it input or calls the widget directly, then settles
 * so that the effects can be checked on return. The reading calls turn menus, tool bars and
 * segments into plain strings. install() has to come first, as it supplies the application and the
 * back end.
 */
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentedControlPeer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QComboBox>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

namespace {

// Takes Mac virtual key codes, which name key positions rather than characters. A code outside the
// table becomes Key_unknown, and the callers still send that event.
Qt::Key qtKey(int32_t macKeyCode)
{
    switch (macKeyCode) {
    case 36: return Qt::Key_Return;
    case 76: return Qt::Key_Enter;
    case 53: return Qt::Key_Escape;
    case 48: return Qt::Key_Tab;
    // 51 is the Mac key that erases backwards, 117 the one that erases forwards.
    case 51: return Qt::Key_Backspace;
    case 117: return Qt::Key_Delete;
    case 123: return Qt::Key_Left;
    case 124: return Qt::Key_Right;
    case 125: return Qt::Key_Down;
    case 126: return Qt::Key_Up;
    default: return Qt::Key_unknown;
    }
}

// Command is the Super key (Qt's Meta), Option is Alt.
Qt::KeyboardModifiers qtModifiers(uint32_t flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & kHVEventModifierShift) modifiers |= Qt::ShiftModifier;
    if (flags & kHVEventModifierControl) modifiers |= Qt::ControlModifier;
    if (flags & kHVEventModifierOption) modifiers |= Qt::AltModifier;
    if (flags & kHVEventModifierCommand) modifiers |= Qt::MetaModifier;
    return modifiers;
}

// Keeps no state of its own: what it changes lives in the widgets, the clipboard and the shared
// back end.
class QtRoleDriver : public HVRoleDriver {
public:
    const char* name() const override { return "qt"; }
    void install() override
    {
        // Qt widgets can't be built before the application exists, so it is made ahead of the back
        // end that creates them.
        halvane::test::ensureQtApplication();
        HVUIBackend::setShared(YMake<HVQtBackend>());
    }
    void type(HVTextField* field, const std::string& text) override
    {
        QLineEdit* edit = lineEdit(field);
        edit->setFocus();
        // Drops any selection and puts the cursor last, so typing appends: "ab" with "cd" typed
        // becomes "abcd".
        edit->end(false);
        QTest::keyClicks(edit, QString::fromStdString(text));
        settle();
    }
    void paste(HVTextField* field, const std::string& text) override
    {
        QLineEdit* edit = lineEdit(field);
        edit->setFocus();
        QApplication::clipboard()->setText(QString::fromStdString(text));
        // With everything selected, the paste replaces the old text instead of joining it. The
        // clipboard keeps the text afterwards.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        settle();
    }
    void pressKey(HVTextField* field, int32_t macKeyCode, uint32_t flags) override
    {
        QTest::keyClick(lineEdit(field), qtKey(macKeyCode), qtModifiers(flags));
        settle();
    }
    void click(HVButton* button) override
    {
        // The cast is unchecked: the view behind the button has to be a QAbstractButton.
        auto* widget = static_cast<QAbstractButton*>(HVQtBackend::widgetOf(static_cast<HVView*>(button)));
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void clickSegment(HVSegmentedControl* control, int64_t segment) override
    {
        // With another kind of peer, or no button for that segment, nothing is clicked.
        auto* peer = dynamic_cast<HVQtSegmentedControlPeer*>(control->peer());
        if (QToolButton* button = peer ? peer->segmentButton(segment) : nullptr) QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    std::vector<std::string> segments(HVSegmentedControl* control) override
    {
        std::vector<std::string> shown;
        auto* peer = dynamic_cast<HVQtSegmentedControlPeer*>(control->peer());
        // The first index without a button ends the list. A chosen segment gets "*" and a disabled
        // one " (disabled)", so "List" being both reads "List* (disabled)". A segment with an icon
        // is named by its tool tip.
        for (int64_t i = 0; peer && peer->segmentButton(i); ++i) {
            QToolButton* button = peer->segmentButton(i);
            QString name = button->icon().isNull() ? button->text() : button->toolTip();
            shown.push_back(name.toStdString() + (button->isChecked() ? "*" : "") + (button->isEnabled() ? "" : " (disabled)"));
        }
        return shown;
    }
    void clickCloseBox(HVUIWindow* window) override
    {
        // close() sends a close event, which the window may refuse, so it can still be open
        // afterwards.
        HVQtBackend::widgetOf(window)->close();
        settle();
    }
    void resizeByUser(HVUIWindow* window, YSize size) override
    {
        QWidget* widget = HVQtBackend::widgetOf(window);
        // Fractions are cut off (640.9 becomes 640), and resize() keeps within the widget's
        // minimum and maximum sizes.
        QSize target(static_cast<int>(size.width), static_cast<int>(size.height));
        widget->resize(target);
        settle();
    }
    // Serves only events that are ready now. For something that comes later, a test has to wait
    // with processQtUntil.
    void settle() override { halvane::test::processQtPending(); }
    std::vector<std::string> menuBar(HVUIWindow* window) override
    {
        std::vector<std::string> lines;
        // The window needs a menu bar as its direct child. Unlike chooseMenuItem, this sends no
        // aboutToShow, so items are listed in their present state.
        auto* main = HVQtBackend::widgetOf(window)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        for (QAction* top : main->actions()) {
            lines.push_back(top->text().toStdString());
            if (top->menu()) describe(top->menu(), "  ", &lines);
        }
        return lines;
    }
    void chooseMenuItem(HVUIWindow* window, const std::string& menu, HVMenuItem* item) override
    {
        auto* main = HVQtBackend::widgetOf(window)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        for (QAction* top : main->actions()) {
            if (!top->menu() || top->text().toStdString() != menu) continue;
            // As when the menu opens: its items are validated first.
            emit top->menu()->aboutToShow();
            // Items are matched by title, not identity, and submenus aren't searched. A disabled
            // item is passed over silently.
            for (QAction* action : top->menu()->actions())
                if (action->text() == qString(item->title()) && action->isEnabled()) action->trigger();
        }
        settle();
    }
    bool isShown(HVUIWindow* window) override { return HVQtBackend::widgetOf(window)->isVisible(); }
    std::vector<std::string> toolbar(HVUIWindow* window) override
    {
        std::vector<std::string> shown;
        // A hidden tool bar, or one in a window not shown, gives an empty list.
        auto* tools = HVQtBackend::widgetOf(window)->findChild<QToolBar*>();
        if (!tools || !tools->isVisible()) return shown;
        for (QAction* action : tools->actions()) {
            QWidget* holder = tools->widgetForAction(action);
            QWidget* control = holder ? holder->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
            // The tool tip is read from the control inside the action's widget; an action without
            // such a control counts as a space.
            shown.push_back(control ? control->toolTip().toStdString() : "<space>");
        }
        return shown;
    }
    void pressKeyInView(HVView* view, int32_t macKeyCode, uint32_t flags, int autoRepeats) override
    {
        QWidget* widget = HVQtBackend::widgetOf(view);
        widget->setFocus(Qt::OtherFocusReason);
        Qt::Key key = qtKey(macKeyCode);
        Qt::KeyboardModifiers modifiers = qtModifiers(flags);
        // As X delivers a held key: each repeat is a release and a press, both marked as repeats.
        sendKey(widget, QEvent::KeyPress, key, modifiers, false);
        for (int i = 0; i < autoRepeats; ++i) {
            sendKey(widget, QEvent::KeyRelease, key, modifiers, true);
            sendKey(widget, QEvent::KeyPress, key, modifiers, true);
        }
        // The final release is the real one. With autoRepeats 2 the widget gets six events, the
        // middle four marked as repeats.
        sendKey(widget, QEvent::KeyRelease, key, modifiers, false);
        settle();
    }
    void clickInView(HVView* view, YPoint point, uint32_t flags, int clickCount) override
    {
        QWidget* widget = HVQtBackend::widgetOf(view);
        // The point counts up from the bottom edge and Qt counts down from the top: in a widget
        // 100 high, y 30 becomes 70.
        QPoint position(static_cast<int>(point.x), static_cast<int>(widget->height() - point.y));
        QWidget* target = widget->childAt(position);
        if (!target) target = widget;
        // The click goes straight to the child under the point, so the position has to be in that
        // child's coordinates.
        QPoint inTarget = target->mapFrom(widget, position);
        if (clickCount >= 2) QTest::mouseDClick(target, Qt::LeftButton, qtModifiers(flags), inTarget);
        else QTest::mouseClick(target, Qt::LeftButton, qtModifiers(flags), inTarget);
        settle();
    }
    void scrollInView(HVView* view, double deltaY) override
    {
        QWidget* widget = HVQtBackend::widgetOf(view);
        QPoint middle(widget->width() / 2, widget->height() / 2);
        QWidget* target = widget->childAt(middle);
        if (!target) target = widget;
        QPointF position = target->mapFrom(widget, middle);
        // In wheel notches: 40 points each.
        QPoint angle(0, static_cast<int>(deltaY / 40 * 120));
        // Qt gives 120 angle units to a notch, so deltaY 40 sends 120 and 10 sends 30. The pixel
        // delta stays empty, as with a plain wheel.
        QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        settle();
    }

private:
    static void sendKey(QWidget* widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat)
    {
        // Built by hand to set the repeat flag. The event carries no text, so a handler reading
        // text() finds it empty.
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QApplication::sendEvent(widget, &event);
    }
    static void describe(QMenu* menu, const std::string& indent, std::vector<std::string>* lines)
    {
        for (QAction* action : menu->actions()) {
            if (!action->isVisible()) continue;
            if (action->isSeparator()) {
                lines->push_back(indent + "-");
                continue;
            }
            // A submenu's title never gets the "(disabled)" mark; its items follow, indented two
            // spaces deeper.
            lines->push_back(indent + action->text().toStdString() + (action->isEnabled() || action->menu() ? "" : " (disabled)"));
            if (action->menu()) describe(action->menu(), indent + "  ", lines);
        }
    }
    // A combo box's text is edited in its own line edit.
    static QLineEdit* lineEdit(HVTextField* field)
    {
        QWidget* widget = HVQtBackend::widgetOf(field);
        // Only an editable combo box has a line edit; for others lineEdit() is null. Any other
        // field's widget has to be a QLineEdit.
        if (auto* box = qobject_cast<QComboBox*>(widget)) return box->lineEdit();
        return static_cast<QLineEdit*>(widget);
    }
};

} // namespace

// The driver comes back not yet installed; the caller owns it and calls install() before use.
std::unique_ptr<HVRoleDriver> makeQtRoleDriver() { return std::make_unique<QtRoleDriver>(); }
