/*
 * Builds the dialog's window once and then refits it around whichever view is active.
 * initWithController creates the controls; after that setActiveView swaps the view and the auth
 * header, and updateLayout derives the new window frame from their heights and from whether the
 * action button is hidden. Closing can start in the code or with the user, and m_skipCloseHandling
 * tells windowWillClose which it was, so that one closing is not reported to the bridge twice.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVCocoaInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogImages.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>

const YClassName HVRolesInitDialogWindowController::kClassName = "HVRolesInitDialogWindowController";

namespace {

constexpr const char* kHVInitDlgWndTag = "InitDlgWnd";
constexpr double kHVInitDlgWndWidth = 480;

} // namespace

void HVRolesInitDialogWindowController::registerClass(YClassFactory* factory)
{
    // Ahead of the recording stand-in (priority 1).
    factory->registerImplementation(kClassName, HVInitDialogWindowController::kClassName, &create, 0);
}

YObject* HVRolesInitDialogWindowController::create() { return new HVRolesInitDialogWindowController; }

HVRolesInitDialogWindowController::HVRolesInitDialogWindowController() = default;

HVRolesInitDialogWindowController::~HVRolesInitDialogWindowController()
{
    YLog(kHVInitDlgWndTag, nullptr, kYLogLevelDebug, "dealloc {%p}.", static_cast<void*>(this));
    // Questions end first, while the window and the other members still exist.
    endQuestions();
    if (m_activeRequester) m_activeRequester->setDelegate(nullptr);
    if (m_window) {
        m_window->setDelegate(nullptr);
        m_window->setKeyHandler(nullptr);
    }
    // The button actions capture this as a plain pointer, so a button that outlives the controller
    // must lose its action. The buttons are null if loadWindow has not run.
    for (HVButton* button : {m_actionButton.get(), m_cancelButton.get(), m_pages.connectingButton(),
                             m_pages.sessionSelectGuestButton(), m_pages.sessionSelectVirtualButton()})
        if (button) button->setAction(nullptr);
}

void* HVRolesInitDialogWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVInitDialogWindowController::cast(name);
}

// Has to run before a title or view is set, since those methods use m_window unchecked. The bridge
// is kept as a plain pointer and is not kept alive from here, while the settings are held by a
// smart pointer.
void HVRolesInitDialogWindowController::initWithController(HVCocoaInitDialogController* bridge, RFBServerSettings* settings)
{
    YLog(kHVInitDlgWndTag, nullptr, kYLogLevelDebug, "init {%p}.", static_cast<void*>(this));
    m_controller = bridge;
    m_settings = settings;
    loadWindow();
}

void HVRolesInitDialogWindowController::loadWindow()
{
    // What the dialog's nib holds: the window with its content view, the container of the
    // active view, the action button and the auth header.
    m_window = YMake<HVInitDialog>(YRect{0, 0, kHVInitDlgWndWidth, 140});
    // A dialog: its bar would only repeat the main window's menus.
    m_window->setShowsMainMenu(false);
    m_dialogView = YMake<HVInitDialogView>(YRect{0, 0, kHVInitDlgWndWidth, 140});
    m_window->setContentView(m_dialogView.get());
    m_window->setDelegate(this);
    m_window->setKeyHandler(this);
    // One unit high as a placeholder; setActiveView gives it the size of the view it shows.
    m_contentView = YMake<HVView>(YRect{20, 20, 440, 1});
    m_dialogView->addSubview(m_contentView.get());
    m_actionButton = YMake<HVButton>(YRect{kHVInitDlgWndWidth - 20 - 110, 16, 110, 28});
    m_actionButton->setHidden(true);
    m_dialogView->addSubview(m_actionButton.get());
    // Starts at x 228 and ends at 338, which leaves a gap of 12 before the action button at 350.
    m_cancelButton = YMake<HVButton>(YRect{kHVInitDlgWndWidth - 20 - 110 - 12 - 110, 16, 110, 28});
    m_cancelButton->setTitle(YLocalizedString("Cancel", "Init Dialog - button").get());
    m_cancelButton->setAction([this](HVControl*) { requesterEscPressed(); });
    m_cancelButton->setHidden(true);
    m_dialogView->addSubview(m_cancelButton.get());
    // Not added to the dialog view yet, which matches m_isAuthDialog starting as false;
    // setActiveView attaches it on demand.
    m_authHeaderView = YMake<HVView>(YRect{0, 0, kHVInitDlgWndWidth, HVInitDialogView::kHeaderBandHeight});
    m_authLabel = YCast<HVInitDialogTextField>(HVRolesInitDialogWindowControllerPages::label(YRect{86, 0, 376, 17}, 13, HVTextAlignment::left).get());
    m_authHeaderView->addSubview(m_authLabel.get());
    // The pages must be loaded before their buttons are used on the next lines, where they are not
    // checked for null.
    m_pages.load();
    m_pages.sessionSelectGuestButton()->setAction([this](HVControl*) { sessionSelectGuestAction(); });
    m_pages.sessionSelectVirtualButton()->setAction([this](HVControl*) { sessionSelectVirtualAction(); });
}

void HVRolesInitDialogWindowController::makeKeyAndOrderFront()
{
    if (m_window) m_window->makeKeyAndOrderFront();
}

void HVRolesInitDialogWindowController::orderOut()
{
    if (m_window) m_window->orderOut();
}

void HVRolesInitDialogWindowController::close()
{
    YLog(kHVInitDlgWndTag, nullptr, kYLogLevelDebug, "close.");
    // Holds a reference for the rest of the method, in case ending the questions or closing the
    // window releases the last other one.
    YSmartPtr<HVRolesInitDialogWindowController> keep(this);
    // Set before the window closes, so that windowWillClose does not take this for the user's
    // decision and call the bridge.
    m_skipCloseHandling = true;
    endQuestions();
    if (m_window) m_window->close();
}

void HVRolesInitDialogWindowController::setWindowTitle(const YString* text)
{
    YSmartPtr<YString> name = m_settings ? m_settings->name() : nullptr;
    // Without settings or a name the entry name counts as empty, so the text "Error" gives the
    // title ": Error".
    if (!name) name = YString::string();
    if (text && text->length() > 0)
        m_window->setTitle(YString::stringWithFormat("%@: %@", name.get(), text).get());
    else
        m_window->setTitle(name.get());
}

void HVRolesInitDialogWindowController::setActiveView(HVView* view, bool isAuthDialog)
{
    // m_activeView still holds the old view until it is reassigned below, so passing the same view
    // again is fine.
    if (m_activeView) m_activeView->removeFromSuperview();
    if (view) {
        m_contentView->setFrameSize(YSize{view->frame().width, view->frame().height});
        view->setFrameOrigin(YPoint{0, 0});
        m_contentView->addSubview(view);
    } else {
        m_contentView->setFrameSize(YSize{440, 1});
    }
    m_activeView = view;
    // The header is added or removed just when the mode changes, so two credential pages in a row
    // keep it attached.
    if (isAuthDialog != m_isAuthDialog) {
        if (isAuthDialog)
            m_dialogView->addSubview(m_authHeaderView.get());
        else
            m_authHeaderView->removeFromSuperview();
        m_isAuthDialog = isAuthDialog;
    }
    // The label is measured again on each call and centred vertically: in a header 60 high, a
    // label of 17 would start at 21.5.
    double headerHeight = m_authHeaderView->frame().height;
    double labelHeight = m_authLabel->intrinsicContentSize().height;
    m_authLabel->setFrame(YRect{86, (headerHeight - labelHeight) * 0.5, 376, labelHeight});
    // Comes before centring, so that the window is centred with its final size.
    updateLayout();
    // On the screen the user works on, a little above the middle.
    if (!m_window->isVisible()) m_window->center();
    m_window->makeKeyAndOrderFront();
}

void HVRolesInitDialogWindowController::updateLayout()
{
    float activeHeight = m_activeView ? static_cast<float>(m_activeView->frame().height) : 1.0f;
    // The button's visibility feeds the height, so it has to be set before the layout runs.
    bool buttonVisible = !m_actionButton->isHidden();
    float headerHeight = static_cast<float>(m_authHeaderView->frame().height);
    // A view 134 high without the header gives 134 + 60 + 20 = 214 with the button and 134 + 20 +
    // 20 = 174 without it.
    float height = activeHeight + (buttonVisible ? 60.0f : 20.0f) + (m_isAuthDialog ? headerHeight : 0.0f) + 20.0f;
    YRect previous = m_window->frame();
    m_dialogView->setFrameSize(YSize{kHVInitDlgWndWidth, height});
    m_contentView->setFrame(YRect{20, buttonVisible ? 61.0 : 20.0, kHVInitDlgWndWidth, activeHeight});
    m_authHeaderView->setFrameOrigin(YPoint{0, height - headerHeight});
    // The top edge stays where it was.
    double grow = height - previous.height;
    // The y axis points up, so growing means lowering the origin. A window at y 300 and 140 high
    // that grows to 214 moves to y 226, and its top stays at 440.
    m_window->setFrame(YRect{previous.x, previous.y - grow, kHVInitDlgWndWidth, previous.height + grow});
    keepWindowOnScreen();
    m_dialogView->setNeedsDisplay();
}

void HVRolesInitDialogWindowController::keepWindowOnScreen()
{
    // A window taller than its screen (a very long error text) keeps its top on the screen.
    HVScreenGeometry screens = HVUIBackend::shared()->screens();
    YRect frame = m_window->frame();
    int index = screens.screenIndexForFrame(frame);
    // On no screen at all, the frame is left as it is.
    if (index < 0) return;
    YRect visible = screens.screenVisibleFrame(static_cast<size_t>(index));
    double top = frame.y + frame.height, visibleTop = visible.y + visible.height;
    // The top edge wins over the bottom one. On a visible area from 0 to 800, a window 900 high at
    // y -100 has its top at 800; the second branch then picks min(0, -100) and leaves it there.
    if (top > visibleTop) frame.y -= top - visibleTop;
    else if (frame.y < visible.y) frame.y = std::min(visible.y, visibleTop - frame.height);
    m_window->setFrame(frame);
}

void HVRolesInitDialogWindowController::windowWillClose(HVUIWindow*)
{
    YLog(kHVInitDlgWndTag, nullptr, kYLogLevelDebug, "notification: windowWillClose.");
    if (m_skipCloseHandling) {
        // Cleared once used, so the flag covers a single close and a later one by the user is
        // handled again.
        m_skipCloseHandling = false;
        return;
    }
    // The user closed the window.
    rightButtonAction();
}

void HVRolesInitDialogWindowController::rightButtonAction()
{
    YLog(kHVInitDlgWndTag, nullptr, kYLogLevelDebug, "right button action.");
    // The bridge may let go of this controller during the call below, so a reference is held until
    // the method returns.
    YSmartPtr<HVRolesInitDialogWindowController> keep(this);
    // A close of the window that follows from the bridge's call must not lead back here through
    // windowWillClose.
    m_skipCloseHandling = true;
    if (!m_controller) return;
    // A close action of 1 closes the bridge; any other value, including the initial 0, cancels.
    if (m_closeAction == 1)
        m_controller->close();
    else
        m_controller->cancel();
}
