/*
 * Builds the Qt side of the roles: each maker wraps a role in its peer, and widgetOf() leads back
 * from a role through its peer to the QWidget. Alerts and context menus use that way back to find
 * their parent window or position, and do without it or do nothing when there is no widget. Both
 * kinds of alert share makeBox() and indexOf(), so they number their buttons alike. The rest
 * converts Qt's pointer, time, modifier and font values to the units and flags of the roles.
 */
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtCursor.h"
#include "Client/Desktop/Sources/Qt/HVQtFontSize.h"
#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Qt/HVQtOpenGLViewPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"
#include "Client/Desktop/Sources/Qt/HVQtPopUpButtonPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtTokenFieldPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtScreens.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentedControlPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtSliderPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtTextViewPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtStatusItemPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <cmath>

#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QFontMetricsF>
#include <QMenu>
#include <QCheckBox>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <vector>

#include <xcb/xcb.h>

const YClassName HVQtBackend::kClassName = "HVQtBackend";

namespace {

// Styles without a case of their own get the warning icon.
QMessageBox::Icon iconFor(HVAlertStyle style)
{
    switch (style) {
    case HVAlertStyle::informational: return QMessageBox::Information;
    case HVAlertStyle::critical: return QMessageBox::Critical;
    default: return QMessageBox::Warning;
    }
}

// A message box with the alert's texts and buttons, in the alert's order (the first is the default).
// The message leads the box's own text, as an alert shows it, and names the window too: a window
// title alone is not seen where the window manager draws none.
QMessageBox* makeBox(HVAlert* alert, QWidget* parent, std::vector<QAbstractButton*>* buttons)
{
    auto* box = new QMessageBox(iconFor(alert->alertStyle()), qString(alert->messageText()),
                                qString(alert->messageText()), QMessageBox::NoButton, parent);
    box->setInformativeText(qString(alert->informativeText()));
    if (alert->detailedText() && alert->detailedText()->length() > 0) box->setDetailedText(qString(alert->detailedText()));
    if (alert->showsSuppressionButton()) {
        auto* check = new QCheckBox(qString(alert->suppressionButtonTitle()), box);
        check->setChecked(alert->suppressionButtonState());
        box->setCheckBox(check);
    }
    // The icon's size is read only after the converted image proved non-null. The image is scaled
    // to that size in points, cut to whole numbers, so 64.5 becomes 64.
    QImage icon = HVQtImage(alert->icon());
    if (!icon.isNull()) {
        QSize points(static_cast<int>(alert->icon()->size().width), static_cast<int>(alert->icon()->size().height));
        box->setIconPixmap(QPixmap::fromImage(icon.scaled(points, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    // A box with no escape button would answer Escape with its only button: say it explicitly.
    for (const YSmartPtr<YString>& title : alert->buttonTitles())
        buttons->push_back(box->addButton(qString(title.get()), QMessageBox::ActionRole));
    // An index outside the list falls back to the first button: with three buttons, 2 picks the
    // last, while -1 or 3 picks the first.
    const int64_t preferred = alert->defaultButtonIndex();
    // The cast holds because addButton() with a text and a role creates a QPushButton. With no
    // titles the list stays empty and front() must not be reached.
    if (!buttons->empty())
        box->setDefaultButton(static_cast<QPushButton*>(
            preferred >= 0 && preferred < static_cast<int64_t>(buttons->size()) ? (*buttons)[preferred]
                                                                                 : buttons->front()));
    int64_t escape = alert->escapeButtonIndex();
    box->setEscapeButton(escape >= 0 && escape < static_cast<int64_t>(buttons->size()) ? (*buttons)[escape] : nullptr);
    return box;
}

// Turns the clicked button into its place in the alert's order. Gives -1 for a null pointer or a
// button that is not in the list, such as the OK that QMessageBox adds by itself when it has none;
// callers then choose a fallback.
int64_t indexOf(const std::vector<QAbstractButton*>& buttons, QAbstractButton* clicked)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return static_cast<int64_t>(i);
    return -1;
}

} // namespace

YObject* HVQtBackend::create()
{
    HVQtScreens::watch();
    return new HVQtBackend;
}

void HVQtBackend::registerClasses()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVUIBackend::kClassName, &HVQtBackend::create, 0);
}

void* HVQtBackend::cast(YClassName name) const
{
    // Answers for the class itself and for the role it implements; other names are left to
    // YObject.
    if (name == kClassName || name == HVUIBackend::kClassName) return self();
    return YObject::cast(name);
}

std::unique_ptr<HVViewPeer> HVQtBackend::makeViewPeer(HVView* view)
{
    return std::make_unique<HVQtWidgetPeer>(new HVQtViewWidget(view));
}

std::unique_ptr<HVTextFieldPeer> HVQtBackend::makeTextFieldPeer(HVTextField* field)
{
    // A token field also arrives as an HVTextField, so it must be tried first or it would get the
    // plain text peer.
    if (HVTokenField* tokens = YCastPtr<HVTokenField>(field)) return std::make_unique<HVQtTokenFieldPeer>(tokens);
    return std::make_unique<HVQtTextFieldPeer>(field);
}

std::unique_ptr<HVButtonPeer> HVQtBackend::makeButtonPeer(HVButton* button)
{
    // Button types other than momentaryPushIn share the toggle peer.
    if (button->buttonType() != HVButtonType::momentaryPushIn) return std::make_unique<HVQtToggleButtonPeer>(button);
    return std::make_unique<HVQtButtonPeer>(button);
}

std::unique_ptr<HVSegmentedControlPeer> HVQtBackend::makeSegmentedControlPeer(HVSegmentedControl* control)
{
    return std::make_unique<HVQtSegmentedControlPeer>(control);
}

std::unique_ptr<HVTextViewPeer> HVQtBackend::makeTextViewPeer(HVTextView* view)
{
    return std::make_unique<HVQtTextViewPeer>(view);
}

std::unique_ptr<HVSliderPeer> HVQtBackend::makeSliderPeer(HVSlider* slider)
{
    return std::make_unique<HVQtSliderPeer>(slider);
}

std::unique_ptr<HVPopUpButtonPeer> HVQtBackend::makePopUpButtonPeer(HVPopUpButton* button)
{
    return std::make_unique<HVQtPopUpButtonPeer>(button);
}

std::unique_ptr<HVViewPeer> HVQtBackend::makeComboBoxPeer(HVComboBox* box) { return std::make_unique<HVQtComboBoxPeer>(box); }

std::unique_ptr<HVWindowPeer> HVQtBackend::makeWindowPeer(HVUIWindow* window) { return std::make_unique<HVQtWindowPeer>(window); }

std::unique_ptr<HVOpenGLViewPeer> HVQtBackend::makeOpenGLViewPeer(HVOpenGLView* view)
{
    return std::make_unique<HVQtOpenGLViewPeer>(view);
}

int64_t HVQtBackend::runAlert(HVAlert* alert)
{
    std::vector<QAbstractButton*> buttons;
    // The box has no parent, so this pointer is its sole owner. It must live past exec(), because
    // the check box and the clicked button are read afterwards.
    std::unique_ptr<QMessageBox> box(makeBox(alert, nullptr, &buttons));
    HVQtScreens::placeOverMainWindow(box.get());
    // Runs a nested event loop until the box closes, so other events, and the code they call, can
    // run before this returns.
    box->exec();
    if (box->checkBox()) alert->setSuppressionButtonState(box->checkBox()->isChecked());
    int64_t index = indexOf(buttons, box->clickedButton());
    // A click on the second button returns 1. With no match, an escape index of 2 returns 2, and
    // an escape index of -1 returns 0.
    return index >= 0 ? index : alert->escapeButtonIndex() >= 0 ? alert->escapeButtonIndex() : 0;
}

void HVQtBackend::beginAlertSheet(HVAlert* alert, HVUIWindow* window, std::function<void(int64_t)> completion)
{
    // Shared because the finished handler runs after this method has returned and still needs the
    // list.
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    QMessageBox* box = makeBox(alert, widgetOf(window), buttons.get());
    box->setWindowModality(Qt::WindowModal);
    // The box frees itself. Qt defers that deletion, so the handler below can still read the check
    // box and the clicked button.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Taken now, so a change to the alert while the sheet is open does not alter the fallback;
    // runAlert() reads it after closing instead.
    int64_t escape = alert->escapeButtonIndex();
    // Holds the alert for as long as the connection exists, since the caller may let go of it
    // before the user answers.
    YSmartPtr<HVAlert> kept(alert);
    QObject::connect(box, &QMessageBox::finished, [box, buttons, escape, kept, completion = std::move(completion)](int) {
        if (box->checkBox()) kept->setSuppressionButtonState(box->checkBox()->isChecked());
        int64_t index = indexOf(*buttons, box->clickedButton());
        if (completion) completion(index >= 0 ? index : escape >= 0 ? escape : 0);
    });
    // Returns at once; the result comes only through the completion.
    box->open();
}

void HVQtBackend::popUpContextMenu(HVMenu* menu, HVView* view, YPoint location)
{
    QWidget* widget = widgetOf(view);
    if (!menu || !widget) return;
    // Owned by the top-level window, which outlives any view's widget inside it.
    auto* popup = new QMenu(widget->window());
    // Deferred deletion matters here: QMenu hides before it reports the chosen action, so deleting
    // at once would destroy the action first.
    QObject::connect(popup, &QMenu::aboutToHide, popup, &QObject::deleteLater);
    // The callback may run after this method returns, so it holds the view. It looks up the first
    // responder when asked, not now, and falls back to the view when that has no window.
    YSmartPtr<HVView> keep(view);
    new HVQtMenuRenderer(menu, popup, [keep]() -> HVResponder* {
        HVUIWindow* window = keep->window();
        return window ? window->firstResponder() : static_cast<HVResponder*>(keep.get());
    });
    // The location counts up from the view's bottom edge, Qt's down from the top: in a widget 200
    // high, y = 30 becomes 170.
    QPoint point(static_cast<int>(location.x), widget->height() - static_cast<int>(location.y));
    popup->popup(widget->mapToGlobal(point));
}

HVScreenGeometry HVQtBackend::screens() const { return HVQtScreens::geometry(); }

YPoint HVQtBackend::mouseLocation() const
{
    const QPoint pointer = QCursor::pos();
    return screens().pointFromToolkit(YPoint{double(pointer.x()), double(pointer.y())});
}

std::unique_ptr<HVStatusItemPeer> HVQtBackend::makeStatusItemPeer(HVStatusItem* item)
{
    return std::make_unique<HVQtStatusItemPeer>(item);
}

void HVQtBackend::setCursor(HVCursor* cursor) { HVQtCursor::show(cursor); }

// Qt gives milliseconds, the role wants seconds: 400 becomes 0.4.
double HVQtBackend::doubleClickInterval() const { return QApplication::doubleClickInterval() / 1000.0; }

uint32_t HVQtBackend::currentModifierFlags() const
{
    // On X the server's modifier mask of the pointer query: it holds the locked Caps Lock too,
    // which Qt's keyboard query leaves out.
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        xcb_connection_t* connection = x11->connection();
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Waits for the server's answer. If there is no screen or the query fails, the Qt query
        // below decides, as it does off X11.
        if (xcb_query_pointer_reply_t* reply =
                screen ? xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr)
                       : nullptr) {
            const uint16_t mask = reply->mask;
            // The caller frees an xcb reply, so the mask is copied out first.
            free(reply);
            uint32_t flags = 0;
            // Shift held with Caps Lock on gives mask 3 (1 + 2) and so both flags. Mod1 and Mod4
            // match the Alt and Meta cases of the Qt branch.
            if (mask & XCB_MOD_MASK_SHIFT) flags |= kHVEventModifierShift;
            if (mask & XCB_MOD_MASK_LOCK) flags |= kHVEventModifierCapsLock;
            if (mask & XCB_MOD_MASK_CONTROL) flags |= kHVEventModifierControl;
            if (mask & XCB_MOD_MASK_1) flags |= kHVEventModifierOption;
            if (mask & XCB_MOD_MASK_4) flags |= kHVEventModifierCommand;
            return flags;
        }
    }
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    uint32_t flags = 0;
    if (held & Qt::ShiftModifier) flags |= kHVEventModifierShift;
    if (held & Qt::ControlModifier) flags |= kHVEventModifierControl;
    if (held & Qt::AltModifier) flags |= kHVEventModifierOption;
    if (held & Qt::MetaModifier) flags |= kHVEventModifierCommand;
    return flags;
}

YSize HVQtBackend::textSize(const YString* text, double fontSize) const
{
    QFont font = QApplication::font();
    HVQtSetFontSize(font, fontSize);
    QFontMetricsF metrics(font);
    // Empty text has width 0 but still the height of a line.
    return YSize{metrics.horizontalAdvance(qString(text)), metrics.height()};
}

YSize HVQtBackend::boldTextSize(const YString* text, double fontSize) const
{
    QFont font = QApplication::font();
    HVQtSetFontSize(font, fontSize);
    // Must come before the metrics are made, as they take the font as it is at that moment.
    font.setBold(true);
    QFontMetricsF metrics(font);
    return YSize{metrics.horizontalAdvance(qString(text)), metrics.height()};
}

YSize HVQtBackend::wrappedTextSize(const YString* text, double fontSize, double width) const
{
    QFont font = QApplication::font();
    HVQtSetFontSize(font, fontSize);
    QFontMetricsF metrics(font);
    // The height of 1e7 is there so that only the width limits the layout.
    QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, qString(text));
    // The width comes back as given, even if the text is narrower. The height is rounded up so the
    // last line is not cut: 33.2 becomes 34.
    return YSize{width, std::ceil(bounds.height())};
}

QWidget* HVQtBackend::widgetOf(HVView* view)
{
    // Null for no view, no peer yet, or a peer of another kind, so callers must check the result.
    auto* peer = view ? dynamic_cast<HVQtWidgetPeer*>(view->peer()) : nullptr;
    return peer ? peer->widget() : nullptr;
}

QWidget* HVQtBackend::widgetOf(HVUIWindow* window)
{
    auto* peer = window ? dynamic_cast<HVQtWindowPeer*>(window->peer()) : nullptr;
    return peer ? peer->widget() : nullptr;
}
