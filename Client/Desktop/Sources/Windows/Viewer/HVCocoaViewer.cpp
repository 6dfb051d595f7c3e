/*
 * Runs one remote session's viewer on the desktop: it places and builds the window, puts the
 * OpenGL view in it, and passes session events, user actions and print jobs between the view, the
 * window controller and the base class. initViewer builds the window and the view, activate
 * subscribes to the session and shows them, and cleanup undoes both. Handlers between these steps
 * tend to store a little state, hand the news to the view and then call updateModels, which
 * rebuilds menus and toolbar from the current state. The window controller and the view are null
 * before initViewer and after cleanup, and the view is also null when the renderer could not be
 * made, hence the many null tests.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"
#include "Client/Desktop/Sources/Windows/Printing/HVViewerPrintJobs.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVPlayerPanel.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerDragImages.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/MHVPrinting.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

const YClassName HVCocoaViewer::kClassName = "HVCocoaViewer";

namespace {

const char* const kHVCocoaViewerTag = "CocoaViewer";
// Shared by the whole process, not held per viewer. Empty means no failure is forced; any other
// text makes createRendererView give up with it as the error.
std::string gHVCocoaViewerOpenGLFailure;

// The stored frame (bottom-left points) when the state holds all four numbers and a size the
// window may take; an empty rectangle otherwise.
YRect cocoaViewerStoredFrame(const RFBServerSettings* settings, double mainScreenHeight)
{
    // A missing link in the chain (no settings, no app dictionary, no window state) ends in the
    // same empty rectangle, which the caller reads as "nothing stored".
    YSmartPtr<YDictionary> app = settings ? settings->appSpecificSettings() : nullptr;
    YSmartPtr<YDictionary> state = app ? app->dictionaryForKey(YStr("windowState").get()) : nullptr;
    if (!state) return {0, 0, 0, 0};
    float values[4];
    const char* const keys[] = {"windowTopLeftX", "windowTopLeftY", "windowWidth", "windowHeight"};
    for (int i = 0; i < 4; ++i) {
        YSmartPtr<YNumber> number = state->numberForKey(YStr(keys[i]).get());
        // The state counts as a whole: one missing number discards the other three, so a window
        // never opens with a half-known frame.
        if (!number) return {0, 0, 0, 0};
        values[i] = number->floatValue();
    }
    // NaN fails both comparisons, so it is ignored with the sizes too small.
    if (!(values[2] >= 420) || !(values[3] > 300) || !std::isfinite(values[0]) || !std::isfinite(values[1]))
        return {0, 0, 0, 0};
    // The stored y runs down from the top of the main screen to the window's top edge, while the
    // result is measured up from the bottom. On a screen 1080 high, a top of 100 and a height of
    // 600 give 1080 - 100 - 600 = 380.
    return {double(values[0]), mainScreenHeight - double(values[1]) - double(values[3]), double(values[2]), double(values[3])};
}

} // namespace

// The connection type is copied over after construction. Without a delegate, or without settings
// on it, the viewer is still returned, just with no type set here.
YSmartPtr<HVCocoaViewer> HVCocoaViewer::create(MHVViewerDelegate* delegate)
{
    YSmartPtr<HVCocoaViewer> viewer(new HVCocoaViewer(delegate));
    HVCommonSettings* settings = delegate ? delegate->settings() : nullptr;
    if (settings) viewer->setConnectionType(settings->connectionType().get());
    return viewer;
}

HVCocoaViewer::HVCocoaViewer(MHVViewerDelegate* delegate)
    : HVViewerWithActions(delegate), printJobs_(YMake<HVViewerPrintJobs>())
{
    // The opener holds no reference to the viewer. When there is no platform helper, the path is
    // not opened.
    printJobs_->setOpener([](const YString* path) {
        if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->openURL(path);
    });
    // The print sheet of the viewer's window; a viewer without a window drops the job.
    printJobs_->setPresenter([this](YArray* printerNames, YString* title) {
        // The dialog's answer may come long after this call, so the callback holds its own strong
        // reference to the jobs and does not go through the viewer.
        YSmartPtr<HVViewerPrintJobs> jobs = printJobs_;
        if (!windowController_) {
            jobs->print(-1, -1);
            return;
        }
        windowController_->showPrintDialog(printerNames, title,
                                           [jobs](int64_t action, int64_t printerIndex) { jobs->print(action, printerIndex); });
    });
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "constructor {%p}.", static_cast<void*>(this));
}

HVCocoaViewer::~HVCocoaViewer()
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
}

// Answers for its own class name and leaves other names to the base, so a lookup climbs the class
// chain one step at a time.
void* HVCocoaViewer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVViewerWithActions::cast(name);
}

// Takes effect for views made after the call; a view already running is not touched. Null or an
// empty string turns the forced failure off.
void HVCocoaViewer::setOpenGLFailureForTesting(const char* error)
{
    gHVCocoaViewerOpenGLFailure = error ? error : "";
}

// Null when there is no delegate or when its settings are of another kind. Callers have to test
// the result before they read an option from it.
const RFBServerSettings* HVCocoaViewer::entrySettings() const
{
    return delegate() ? YCastPtr<RFBServerSettings>(delegate()->settings()) : nullptr;
}

HVUIWindow* HVCocoaViewer::window() const { return windowController_ ? windowController_->window() : nullptr; }

// The result is a borrowed pointer: the local smart pointer lets go on return, so the session has
// to keep the renderer alive while a caller uses it. Ask again rather than store it.
HVGLRenderer* HVCocoaViewer::sessionRenderer() const
{
    HVRemoteConnection* session = delegate() ? delegate()->remoteConnection() : nullptr;
    YSmartPtr<YObject> object = session ? session->rendererObject() : nullptr;
    return YCastPtr<HVGLRenderer>(object.get());
}

// --- Placement.

YRect HVCocoaViewer::initialContentRect(const RFBServerSettings* settings, bool* centre, bool* stored)
{
    HVScreenGeometry screens = HVUIBackend::shared()->screens();
    const bool hasMain = !screens.screens().empty();
    // Without a screen both rectangles are zero. A content size above zero then counts as too big
    // below and shrinks to 0 by 0, as min(1024, 0) is 0.
    const YRect mainFrame = hasMain ? screens.screenFrame(0) : YRect{0, 0, 0, 0};
    const YRect visible = hasMain ? screens.screenVisibleFrame(0) : YRect{0, 0, 0, 0};
    // The flip of the stored y uses the full height of the main screen, while the size check and
    // the centring below use its visible part.
    const YRect frame = cocoaViewerStoredFrame(settings, mainFrame.height);
    YLog(kHVCocoaViewerTag, nullptr, kYLogLevelDebug, "initial window frame: {{%.0f, %.0f}, {%.0f, %.0f}}.", frame.x, frame.y,
         frame.width, frame.height);
    YRect content = frame;
    *centre = frame.width == 0 || frame.height == 0;
    // A stored frame implies a stored size. Without one, initialSize decides, and it may still
    // find a size kept without a position.
    bool sizeStored = !*centre;
    if (*centre) {
        YLog(kHVCocoaViewerTag, nullptr, kYLogLevelDebug, "calculating content rect from initial size.");
        const YIntSize size = initialSize(settings, &sizeStored);
        content = {0, 0, double(size.width), double(size.height)};
    } else {
        YLog(kHVCocoaViewerTag, nullptr, kYLogLevelDebug, "calculating content rect from window frame.");
    }
    // One side too long replaces both. On a visible area of 1440 by 900, a stored 1600 by 700
    // becomes 1024 by 768 and is centred at an offset of 208 and 66. An infinite stored width or
    // height, which the frame check lets through, ends here as well.
    if (content.width > visible.width || content.height > visible.height) {
        YLog(kHVCocoaViewerTag, nullptr, kYLogLevelDebug, "window too big, setting default size.");
        content = {0, 0, std::min(1024.0, visible.width), std::min(768.0, visible.height)};
        *centre = true;
    }
    // Tells whether a size was stored, not whether it was used: a stored frame that was too big
    // still reports true, and initViewer then does not size the window to the first framebuffer.
    // The pointer may be null, unlike centre.
    if (stored) *stored = sizeStored;
    // Rounding down keeps the origin on whole points when the spare space is odd: 417 points left
    // over give 208, not 208.5.
    if (*centre)
        content = {visible.x + std::floor((visible.width - content.width) / 2),
                   visible.y + std::floor((visible.height - content.height) / 2), content.width, content.height};
    return content;
}

void HVCocoaViewer::setInitialRendererScale()
{
    HVRemoteConnection* session = delegate() ? delegate()->remoteConnection() : nullptr;
    MHVPRenderer* renderer = session ? session->renderer() : nullptr;
    if (!renderer || !windowController_) return;
    const YIntRect display = renderer->desktopRect();
    // The renderer has no picture size yet. Stopping here leaves the scale as it was and keeps the
    // division below from dividing by zero.
    if (display.width == 0 || display.height == 0) return;
    const YRect content = windowController_->window()->contentView()->bounds();
    // The smaller ratio makes the whole remote screen fit, and the screen scale turns points into
    // pixels. Content of 1200 by 800 points for a 1920 by 1080 display gives min(0.625, 0.74) =
    // 0.625, and on a screen of scale 2 the result is 1.25.
    const float scale = std::min(float(content.width / double(display.width)), float(content.height / double(display.height))) *
                        float(HVUIBackend::shared()->screens().mainScreenScale());
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "setting initial scale: %f.", double(scale));
    delegate()->setRendererScale(scale);
}

// --- Life cycle.

void HVCocoaViewer::initViewer(bool observe)
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "initializing viewer, shouldObserve %d.", int(observe));
    // The order of the steps below matters. The window has to be loaded before the scale, the
    // title and the view can use it, and the player panel and the cursor rule need the view.
    readAppSettings();
    bool centre = false, stored = false;
    const YRect content = initialContentRect(entrySettings(), &centre, &stored);
    windowController_ = YMake<HVViewerWindowController>(this, content);
    // A computer opened for the first time shows its screen at 1:1 where the screen here holds it.
    windowController_->setSizesContentToFirstFramebuffer(!stored);
    windowController_->loadWindow();
    // A window without a stored frame opens wholly on the screen the user works on, placed when
    // it first shows (its bars and menus made by then).
    centresWhenShown_ = centre;
    // Measures the content view the window was loaded with, before the renderer view takes its
    // place.
    setInitialRendererScale();
    updateWindowTitle();
    createRendererView();
    // A failed view has already led to an alert and to close() inside createRendererView, yet this
    // method runs on. The steps after it therefore test for the view, the delegate and the session
    // again.
    if (rendererView_) {
        windowController_->window()->setContentView(rendererView_.get());
        // Typing goes to the view's hidden text field.
        rendererView_->becomeFirstResponder();
    }
    if (delegate()) delegate()->setObserveMode(observe);
    HVRemoteConnection* session = delegate() ? delegate()->remoteConnection() : nullptr;
    YSmartPtr<RFBServerSettings> entry = settings();
    // When clipboard sync is not on by default, the entry is switched off first and then applied
    // to the running session, because applyLiveSettings is given the entry and has to find the new
    // value in it.
    if (!isDefaultSyncClipboard() && session && entry) {
        entry->setClipboardAutoSyncEnabled(false);
        session->applyLiveSettings(entry.get());
    }
    HVViewerWithActions::initViewer(observe);
    if (rendererView_) rendererView_->setConnectionDelegate(delegate());
    createPlayerPanel();
    applyCursorRule();
}

// Does nothing without both a renderer and a view. It may run a second time from activate, in
// which case the new panel replaces the first.
void HVCocoaViewer::createPlayerPanel()
{
    HVGLRenderer* renderer = sessionRenderer();
    if (!renderer || !rendererView_) return;
    playerPanel_ = YMake<HVPlayerPanel>(renderer, this);
    // Remembers whether the renderer was attached when the panel was made. If it was not, activate
    // makes the panel again, since one made too early would not show.
    playerPanelDrawable_ = renderer->isAttached();
}

void HVCocoaViewer::updatePlayer(bool force)
{
    MHVPlaybackControl* playback = playbackControl();
    // A live session has no playback control, so callers need not check first whether a recording
    // is playing.
    if (!playback || !playerPanel_ || !delegate()) return;
    YSmartPtr<YString> speed = delegate()->playbackSpeedName();
    YSmartPtr<YMutableDictionary> state =
        HVViewerActionsModel::playerState(playback, delegate()->recordingEnded(), speed.get());
    playerPanel_->update(state.get());
    // The panel gets its new state before it is shown, so it does not appear with old values. With
    // force it comes up and schedules its own hiding.
    if (force) playerPanel_->panel()->showAndScheduleHide();
    // A recording that ends early because it was cut short says so once it gets there.
    const bool cutShortEnd = delegate()->recordingEnded() && playback->isCutShort();
    if (cutShortEnd && !cutShortNoticeShown_ && rendererView_) rendererView_->showRecordingCutShortNotifier();
    // Follows the current state instead of latching. Repeated updates at the end of a cut-short
    // recording give one notice; moving back clears the flag, and reaching the end again gives
    // another.
    cutShortNoticeShown_ = cutShortEnd;
}

void HVCocoaViewer::createRendererView()
{
    // There is no Metal on this platform: the OpenGL view is the renderer, with no Metal attempt
    // whose error would be logged at every viewer.
    setRendererError(nullptr);
    rendererView_ = YMake<HVViewerRendererViewOpenGL>(windowController_->window()->contentView()->bounds(), this,
                                                       sessionRenderer());
    if (!gHVCocoaViewerOpenGLFailure.empty()) setRendererError(YStr(gHVCocoaViewerOpenGLFailure.c_str()).get());
    // An error already set, such as the forced one, is kept, so the alert names the first cause.
    if (!sessionRenderer() && !rendererError()) setRendererError(YStr("the session has no viewer renderer").get());
    if (!rendererError()) return;
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "OpenGL renderer init failed too, stopping.");
    // The view is dropped before the alert and the close, so calls that come in during either find
    // a null view and skip it.
    rendererView_ = nullptr;
    HVAlert::runAlertPanel(YString::stringWithFormat("%s Viewer Error", kHVProductName).get(), rendererError(), YStr("Close").get(), YStr("").get(),
                           YStr("").get());
    close();
}

void HVCocoaViewer::cleanup()
{
    // Works on the session that bindSession stored, not on the one the delegate names now, and
    // under the same mutex. Every signal added there needs its removal here, or the session would
    // keep calling a viewer that is gone.
    if (boundSession_) {
        std::lock_guard<YMutexInline> lock(boundSession_->sessionMutex());
        HVRemoteConnection* s = boundSession_.get();
        // The loop takes the four signals whose handlers get just the session, as the list needs
        // one pointer type. The others carry different arguments and are removed one by one.
        for (auto* list : {&s->onFramebufferValidated, &s->onSettingsChanged, &s->onAutoreconnectStarting,
                           &s->onAutoreconnectFinished})
            list->removeTarget(this);
        s->onSizeChanged.removeTarget(this);
        s->onCursorPosition.removeTarget(this);
        s->onCursorImage.removeTarget(this);
        s->onCursorVisibility.removeTarget(this);
        if (auto* locking = static_cast<MHVScreenLocking*>(s->cast(MHVScreenLocking::kClassName)))
            locking->onLockStateChanged.removeTarget(this);
        if (auto* printing = static_cast<MHVPrinting*>(s->cast(MHVPrinting::kClassName)))
            printing->onPrintJob.removeTarget(this);
        if (auto* apple = static_cast<MHVAppleRFBFeatures*>(s->cast(MHVAppleRFBFeatures::kClassName)))
            apple->dragDataReceived.removeTarget(this);
        boundSession_ = nullptr;
    }
    HVViewerWithActions::cleanup();
    if (playerPanel_) {
        HVGLRenderer* renderer = sessionRenderer();
        // The renderer is told to drop the panel only if it is still showing this viewer's; a
        // panel set by someone else stays.
        if (renderer && renderer->panel() == playerPanel_->panel()) renderer->setPanel(nullptr);
        playerPanel_ = nullptr;
    }
    // The scene goes first, while its context is there: the toolkit gives the view's context up
    // when the view leaves its window, as it does when the window goes.
    if (rendererView_) rendererView_->cleanup();
    if (windowController_) {
        // The window stops reporting to its delegate before it is let go, so its going away does
        // not call back into a viewer that is half taken down.
        if (HVUIWindow* window = windowController_->window()) window->setDelegate(nullptr);
        windowController_->setWindow(nullptr);
        windowController_ = nullptr;
    }
    rendererView_ = nullptr;
}

void HVCocoaViewer::activate()
{
    HVRemoteConnection* session = delegate() ? delegate()->remoteConnection() : nullptr;
    // The handlers are bound before the view is tested, and a repeated activation does not add
    // them twice because bindSession returns when a session is already bound.
    if (session) bindSession(session);
    HVGLRenderer* renderer = sessionRenderer();
    const YIntRect display = renderer ? renderer->desktopRect() : YIntRect{0, 0, 0, 0};
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "activating viewer, fb %dx%d.", int(display.width), int(display.height));
    if (!windowController_ || !rendererView_) return;
    rendererView_->updateRendererFrame();
    // Centres a window that is not on screen yet. Once the flag is cleared below, a later
    // activation leaves the window where the user put it.
    if (centresWhenShown_ && !windowController_->window()->isVisible()) windowController_->window()->center();
    centresWhenShown_ = false;
    windowController_->resizeWindowWithAspectForceFit();
    windowController_->window()->makeKeyAndOrderFront();
    rendererView_->activate();
    // The active view has given the window its aspect: a window without a stored size takes the
    // framebuffer's size now, when it is known, and the picture its zoom there.
    const YIntSize fb = rendererView_->framebufferSize();
    if (windowController_->isSizingContentToFirstFramebuffer() && fb.width > 0 && fb.height > 0) {
        const YRect before = windowController_->window()->frame();
        windowController_->resizeWindowWithAspectForceFit();
        const YRect after = windowController_->window()->frame();
        // Fits the picture again only if the second resize really changed the window; otherwise
        // the current zoom stays.
        if (after.width != before.width || after.height != before.height) rendererView_->zoomFit();
    }
    mergeWindowIntoTabGroup();
    // The scene is there once the view is active.
    if (playerPanel_ && isPlayingRecording() && renderer) {
        // A panel made before the view had attached the renderer would stay invisible.
        // Its scene objects are made in the view's context.
        if (!playerPanelDrawable_)
            if (YGLPlatformGLContext* context = rendererView_->openGLContext()) {
                std::lock_guard<YGLPlatformGLContext> lock(*context);
                createPlayerPanel();
            }
        // Done on every activation of a playback, whether or not the panel was made anew. The
        // update after it fills in the state without forcing the panel into sight.
        renderer->setPanel(playerPanel_->panel());
        updatePlayer(false);
    }
    if (isScreenLockSupported() && isScreenLocked())
        rendererView_->showLockStateChangedNotifier(true);
    else if (isObserveMode())
        rendererView_->showObservingNotifier();
    showRemoteAppNoticeOnce();
    // Hands the view the value the base holds, which covers a change made before the view existed.
    rendererView_->setAutofocusEnabled(isAutofocusEnabled());
    updateViewerSettings(isObserveMode());
}

// An entry imported from an .rdp file or a link may ask for RemoteApp, which the session does not
// offer: it shows the whole desktop, and says so once in this window.
void HVCocoaViewer::showRemoteAppNoticeOnce()
{
    const RFBServerSettings* entry = entrySettings();
    if (remoteAppNoticeShown_ || !entry || !entry->boolForKey(YStr("rdp.remoteAppMode").get())) return;
    // Set before the notice is shown and kept for the life of this viewer, so activating it again
    // stays quiet. The view is used untested below: activate has already returned if there is
    // none.
    remoteAppNoticeShown_ = true;
    rendererView_->showRemoteAppUnavailableNotifier();
}

void HVCocoaViewer::mergeWindowIntoTabGroup()
{
    HVUIWindow* own = windowController_ ? windowController_->window() : nullptr;
    if (!own || !YAppSettings::boolForKey(YAppSettings::sharedSettings().get(), YStr("isAutoMergingViewerWindows").get()))
        return;
    bool merged = false;
    std::vector<std::vector<HVUIWindow*>> groups;
    std::vector<HVUIWindow*> lone;
    // Collects the possible targets among the other viewer windows: groups of tabs, and windows
    // that stand alone. If the own window turns up in one of the groups, it is already merged.
    for (HVUIWindow* other : HVApplication::shared()->windows()) {
        if (other == own || !YCastPtr<HVViewerWindow>(other)) continue;
        const std::vector<HVUIWindow*> tabs = other->tabbedWindows();
        if (std::find(tabs.begin(), tabs.end(), own) != tabs.end()) merged = true;
        // Two windows of one group give one list.
        if (tabs.empty()) lone.push_back(other);
        else if (std::find(groups.begin(), groups.end(), tabs) == groups.end()) groups.push_back(tabs);
    }
    // Merges only when there is a single candidate. One group of three tabs is one candidate and
    // takes the window; the same group plus a lone window makes two, and the window stays
    // separate.
    if (merged || groups.size() + lone.size() > 1) return;
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "merging.");
    const YRect before = own->frame();
    if (groups.size() == 1) {
        YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "merging to tail of group.");
        // The last window of the list is the tail of the group, so the new tab is added next to
        // it.
        groups.front().back()->addTabbedWindow(own, true);
    } else if (lone.size() == 1) {
        YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "merging next to first lonely window.");
        lone.front()->addTabbedWindow(own, true);
    }
    // In the group's frame the remote screen shows whole.
    const YRect after = own->frame();
    if (rendererView_ && (after.width != before.width || after.height != before.height)) rendererView_->zoomFit();
}

void HVCocoaViewer::bindSession(HVRemoteConnection* s)
{
    // The first session stays bound until cleanup. A call with another session is ignored, not
    // switched to.
    if (boundSession_) return;
    boundSession_ = s;
    std::lock_guard<YMutexInline> lock(s->sessionMutex());
    s->onFramebufferValidated.add(this, &HVCocoaViewer::onFramebufferValidated);
    s->onSizeChanged.add(this, &HVCocoaViewer::onSizeChanged);
    s->onCursorPosition.add(this, &HVCocoaViewer::onCursorPosition);
    s->onCursorImage.add(this, &HVCocoaViewer::onCursorImage);
    s->onCursorVisibility.add(this, &HVCocoaViewer::onCursorVisibility);
    s->onSettingsChanged.add(this, &HVCocoaViewer::onSettingsChanged);
    s->onAutoreconnectStarting.add(this, &HVCocoaViewer::onAutoreconnectStarting);
    s->onAutoreconnectFinished.add(this, &HVCocoaViewer::onAutoreconnectFinished);
    // Screen locking, printing and dragging are optional features: a session without one returns
    // null from cast, and its signal is skipped. The static_cast from void* relies on cast
    // returning the pointer for exactly the class named.
    if (auto* locking = static_cast<MHVScreenLocking*>(s->cast(MHVScreenLocking::kClassName)))
        locking->onLockStateChanged.add(this, &HVCocoaViewer::onLockStateChanged);
    if (auto* printing = static_cast<MHVPrinting*>(s->cast(MHVPrinting::kClassName)))
        printing->onPrintJob.add(this, &HVCocoaViewer::onPrintJob);
    if (auto* apple = static_cast<MHVAppleRFBFeatures*>(s->cast(MHVAppleRFBFeatures::kClassName)))
        apple->dragDataReceived.add(this, &HVCocoaViewer::onDragDataReceived);
}

// The remote computer's content of a drag out of the view: remote files, or clipboard contents
// dragged on under the server's image.
void HVCocoaViewer::onDragDataReceived(HVRemoteConnection*, HVAppleDrag* drag)
{
    HVClipboard* clipboard = drag ? drag->clipboard() : nullptr;
    if (!delegate() || !rendererView_ || !clipboard) return;
    YSmartPtr<YMutableArray> remoteFiles = clipboard->peerFilePaths();
    // File paths take precedence: when the drag has them, its other clipboard contents and its
    // image are not used.
    if (remoteFiles && remoteFiles->count() > 0) {
        rendererView_->setRemoteFilePaths(remoteFiles.get());
        // Download... now has them.
        updateModels();
    } else {
        rendererView_->setDragClipboard(clipboard, HVViewerDragImages::imageWithPNG(clipboard->dragImageData().get()).get());
    }
    drag->finishSession();
}

void HVCocoaViewer::onPrintJob(YString*, YData* document)
{
    if (!delegate()) return;
    // The job's name is ignored; only the document is passed on. The presenter and opener set in
    // the constructor are how the jobs object reaches the window and the system.
    printJobs_->receive(document);
}

// Has two ways out. A window that is missing or was never shown has no closing to go through, so
// the delegate is told at once, with null as the window state. A visible window is asked to close
// itself.
void HVCocoaViewer::close()
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "closing viewer.");
    HVUIWindow* window = windowController_ ? windowController_->window() : nullptr;
    if (!window || !window->isVisible()) {
        if (delegate()) delegate()->viewerClosed(nullptr);
        return;
    }
    window->performClose();
}

void HVCocoaViewer::bringToFront()
{
    if (windowController_ && windowController_->window()) windowController_->window()->makeKeyAndOrderFront();
}

void HVCocoaViewer::viewerWindowClosed(YDictionary* windowState)
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "viewer window closed.");
    // Drawing stops before the base handles the closing, so no frame is drawn while the delegate
    // takes the viewer down.
    if (rendererView_) rendererView_->stopDrawing();
    HVViewerWithActions::viewerWindowClosed(windowState);
}

YSmartPtr<YBitmap> HVCocoaViewer::captureScreenshot(YIntSize maximum)
{
    return rendererView_ ? rendererView_->captureScreenshot(maximum) : nullptr;
}

// --- Session events (main thread; nothing once cleaned up).

void HVCocoaViewer::onFramebufferValidated(HVRemoteConnection*)
{
    if (!delegate() || !rendererView_) return;
    rendererView_->setReconnectString(nullptr);
    // From here on lock state events count again; onLockStateChanged ignores them while a
    // recording is loading.
    isLoading_ = false;
}

void HVCocoaViewer::onSizeChanged(HVRemoteConnection*, int64_t, int64_t)
{
    // The sizes that come with the event are not passed on; the view is just told to refresh its
    // own parameters.
    if (delegate() && rendererView_) rendererView_->updateFramebufferParameters();
}

void HVCocoaViewer::onCursorPosition(HVRemoteConnection*, int64_t x, int64_t y)
{
    if (delegate() && rendererView_) rendererView_->setRendererCursorPosition({x, y});
}

void HVCocoaViewer::onCursorImage(HVRemoteConnection*, YBitmap* image, int64_t x, int64_t y, double scale)
{
    if (delegate() && rendererView_) rendererView_->updateCursorBitmap(image, {x, y}, scale);
}

void HVCocoaViewer::onCursorVisibility(HVRemoteConnection*, int32_t visible)
{
    if (!delegate()) return;
    // Stores what the server asked for, even where the settings overrule it, so that the request
    // can take effect when the rule is next applied.
    systemCursorRequested_ = visible != 0;
    applyCursorRule();
}

void HVCocoaViewer::onSettingsChanged(HVRemoteConnection*)
{
    if (delegate()) updateViewerSettings(isObserveMode());
}

void HVCocoaViewer::onAutoreconnectStarting(HVRemoteConnection*)
{
    autoreconnectStarted(nullptr);
}

void HVCocoaViewer::onAutoreconnectFinished(HVRemoteConnection*)
{
    autoreconnectFinished();
}

void HVCocoaViewer::onLockStateChanged(bool locked)
{
    // While a recording restarts, lock reports would show notices for a state the user has not
    // asked about, so they are dropped until a framebuffer is validated.
    if (!delegate() || isLoading_) return;
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "screen lock state: %d.", int(locked));
    screenLockStateReported();
    if (rendererView_) rendererView_->showLockStateChangedNotifier(locked);
    updateModels();
}

// --- Operations of the base.

void HVCocoaViewer::updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position)
{
    // Without an image nothing changes, the position included.
    if (!image || !rendererView_) return;
    rendererView_->updateCursorBitmap(image, hotspot, scale);
    // A negative coordinate stands for an unknown position and leaves the cursor where it is; 0, 0
    // is a valid position.
    if (position.x >= 0 && position.y >= 0) rendererView_->setRendererCursorPosition(position);
}

bool HVCocoaViewer::shouldShowSystemCursor() const
{
    if (isPlayingRecording()) return true;
    const RFBServerSettings* entry = entrySettings();
    const bool hide = entry && entry->hideLocalCursor(), always = entry && entry->alwaysShowCursor();
    // Hiding wins over always showing, and always showing wins over the server. With both options
    // set the result is false; with neither set, it is whatever the server last asked for.
    return !hide && (always || systemCursorRequested_);
}

void HVCocoaViewer::applyCursorRule()
{
    if (rendererView_) rendererView_->setShowSystemCursor(shouldShowSystemCursor());
    updateModels();
}

void HVCocoaViewer::applicationDeactivated()
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "application deactivated, reset all pan flags.");
}

void HVCocoaViewer::windowDidBecomeKey()
{
    HVViewerWithActions::windowDidBecomeKey();
    updateModels();
}

void HVCocoaViewer::updateModels()
{
    // Builds everything anew from the current state, so it can be called after any change without
    // saying what changed. The menus are built even without a window, but then not installed.
    HVViewerMenus::Menus menus = HVViewerMenus::build(this);
    HVUIWindow* window = windowController_ ? windowController_->window() : nullptr;
    // The window's own bar: each viewer shows its session's menus, key or not.
    if (window) HVViewerMenus::install(window, menus);
    if (!windowController_) return;
    // A playback gets the player's controls; a live session its own, with the recording text.
    if (isPlayingRecording()) {
        windowController_->setToolbarModel(HVViewerActionsModel().playerToolbarModel(this));
        return;
    }
    windowController_->setToolbarModel(HVViewerActionsModel().toolbarModel(this));
    updateRecControl();
}

void HVCocoaViewer::requestLockMessage()
{
    if (windowController_) windowController_->requestLockMessage();
}

void HVCocoaViewer::updateRecControl()
{
    if (windowController_) windowController_->updateRecControl(HVViewerActionsModel::recordingLabel(this));
}

void HVCocoaViewer::updateWindowTitle()
{
    if (!windowController_ || !delegate()) return;
    // The mode name is fetched only when the indicator is on; otherwise the title gets null and
    // carries no extra text.
    YSmartPtr<YString> extra = isInputLockIndicatorEnabled() ? delegate()->focusedKeyboardModeName() : nullptr;
    windowController_->setWindowTitleForSettings(delegate()->settings(), extra.get());
}

void HVCocoaViewer::updateViewerSettings(bool)
{
    YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "updating viewer settings.");
    // The unnamed argument is not used: the mode is read from the base, so the view gets the
    // current one whatever the caller passed.
    if (rendererView_) rendererView_->setObserveMode(isObserveMode());
    updateModels();
}

void HVCocoaViewer::appSettingsChanged()
{
    readAppSettings();
    // The view is refreshed only while there is a session. The title is redone in any case, since
    // the input lock indicator may have been switched.
    if (rendererView_ && delegate() && delegate()->remoteConnection()) rendererView_->updateAppSettings(false);
    updateWindowTitle();
    updateModels();
}

void HVCocoaViewer::setFocused(bool focused)
{
    updateWindowTitle();
    if (rendererView_) rendererView_->setFocused(focused);
}

void HVCocoaViewer::showMappedShortcut(const HVShortcutMapping* mapping, bool words)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> text = helper && mapping ? helper->shortcutTargetText(mapping, words) : nullptr;
    // A mapping without a text still gives a notice, with question marks in it. The temporary
    // string lives until the end of the statement, and so through the call.
    if (rendererView_) rendererView_->showMappedShortcutNotifier(text ? text.get() : YStr("???").get());
}

void HVCocoaViewer::setAutofocusEnabled(bool enabled)
{
    // The base is told first and keeps the value. If there is no view yet, activate passes it on
    // later.
    HVViewerWithActions::setAutofocusEnabled(enabled);
    if (rendererView_) rendererView_->setAutofocusEnabled(enabled);
}

void HVCocoaViewer::showRecordingMark(bool active)
{
    if (rendererView_) rendererView_->setRecordingActive(active);
}

void HVCocoaViewer::showObservingNotifier()
{
    if (rendererView_) rendererView_->showObservingNotifier();
}

void HVCocoaViewer::updateConnectionInfo()
{
    if (!rendererView_) return;
    HVRemoteConnectionInfo* info = delegate() ? delegate()->connectionInfo() : nullptr;
    // Both the flag and the information are needed; if either is missing, the panel is hidden, so
    // this one method serves for showing, refreshing and hiding.
    if (isConnectionInfoShown() && info) {
        YSmartPtr<YString> details = info->panelText(), mode = delegate()->keyboardModeName();
        // Missing texts become empty strings, so the input mode line is there even when no mode
        // name is known.
        std::string text = std::string(YUTF8OrEmpty(details.get())) + "\nInput mode: " + YUTF8OrEmpty(mode.get());
        YSmartPtr<YString> title = info->entryName(), subtitle = info->userName();
        YSmartPtr<YBitmap> icon = info->userPicture();
        rendererView_->showConnectionInfoPanel(icon.get(), title.get(), subtitle.get(), YStr(text.c_str()).get());
    } else {
        rendererView_->hideConnectionInfoPanel();
    }
    updateModels();
}

void HVCocoaViewer::autoreconnectStarted(const YString* text)
{
    if (!delegate()) return;
    HVViewerWithActions::autoreconnectStarted(text);
    // Hiding goes through the action, so the base handles it first and updateConnectionInfo then
    // acts on the base's flag. Hiding the view's panel directly would leave the two out of step.
    performAction("connectionInfoHide");
    if (rendererView_) rendererView_->setReconnectString(text ? text : YStr("Reconnecting...").get());
    updateModels();
}

void HVCocoaViewer::autoreconnectFinished()
{
    if (!delegate()) return;
    HVViewerWithActions::autoreconnectFinished();
    if (rendererView_) rendererView_->setReconnectString(nullptr);
    updateModels();
}

void HVCocoaViewer::performAction(const YString* action, YObject* param)
{
    // A null action becomes an empty name. It matches nothing here but is still passed to the
    // base.
    const std::string name = action ? action->UTF8String() : std::string();
    if (name == "restart") {
        // A recording replayed from its beginning.
        YLogAction("ViewerA", this, "%s.", name.c_str());
        // Set before the playback restarts, so that lock reports sent during the restart are
        // already ignored. onFramebufferValidated clears it together with the loading text.
        isLoading_ = true;
        if (rendererView_) rendererView_->setReconnectString(YStr("Loading...").get());
        if (delegate()) delegate()->restartPlayback();
        updatePlayer(true);
        return;
    }
    if (name == "draggedFilesDownload") {
        YLogAction("ViewerA", this, "%s.", name.c_str());
        downloadDraggedFiles();
        return;
    }
    // Other actions go to the base first, and the lines below bring the view in line with the
    // result. For the cursor toggles this order matters: applyCursorRule reads the settings, which
    // must have changed by then.
    HVViewerWithActions::performAction(action, param);
    if (!rendererView_) return;
    if (name == "zoomActual") rendererView_->zoomOneToOne();
    if (name == "zoomFit") rendererView_->zoomFit();
    if (name == "hideLocalCursorToggle" || name == "alwaysShowCursorToggle") applyCursorRule();
    if (name == "connectionInfoShow" || name == "connectionInfoHide") updateConnectionInfo();
}

bool HVCocoaViewer::canDownloadDraggedFiles() const
{
    HVRemoteFilesDrag* files = rendererView_ ? rendererView_->remoteFilesDrag() : nullptr;
    // False without a view, without a drag, or for a drag that holds no names.
    return files && files->names()->count() > 0;
}

// The remote files of the last drag out, into a folder the user picks (the downloads folder
// first): for a drag that found no target to take them.
void HVCocoaViewer::downloadDraggedFiles()
{
    // Checked again here because the action can arrive by name, without the menu item having been
    // enabled.
    if (!canDownloadDraggedFiles()) return;
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) {
        YLog(kHVCocoaViewerTag, this, kYLogLevelDebug, "no open panel for the download.");
        return;
    }
    panel->setTitle(YLocalizedString("Download to Folder", "[Mac] Viewer - download of dragged files").get());
    panel->setChoosesDirectories(true);
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    if (YSmartPtr<YString> downloads = directories ? directories->downloadsDirectory() : nullptr)
        panel->setInitialDirectory(downloads.get());
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    // Asks for a separate modal dialog rather than a sheet on the viewer's window, to go with
    // runModal below, which returns the choice directly.
    options->setObjectForKey(YNumber::numberTrue().get(), YStr("showModal").get());
    options->setObjectForKey(YNumber::numberFalse().get(), YStr("showAsSheet").get());
    panel->setOptions(options.get());
    YSmartPtr<YArray> chosen = panel->runModal();
    // A cancelled dialog gives null or an empty array, and both mean no folder. The pointer is
    // borrowed from the array, which stays alive to the end of the method.
    YString* folder = chosen && chosen->count() > 0 ? YCastPtr<YString>(chosen->objectAtIndex(0)) : nullptr;
    // The view is tested again because the viewer may have been closed while the dialog was open.
    if (folder && rendererView_) rendererView_->downloadRemoteFilesTo(folder);
}

// --- Clipboard notifiers.

void HVCocoaViewer::showClipboardSendingNotifier()
{
    // This and the five notifiers after it pass straight to the view. They do nothing when there
    // is none, so clipboard transfers may report at any time, even during setup or after cleanup.
    if (rendererView_) rendererView_->showClipboardSendingNotifier();
}

void HVCocoaViewer::showClipboardSendErrorNotifier()
{
    if (rendererView_) rendererView_->showClipboardSendErrorNotifier();
}

void HVCocoaViewer::showClipboardSentNotifier()
{
    if (rendererView_) rendererView_->showClipboardSentNotifier();
}

void HVCocoaViewer::showClipboardReceivingNotifier()
{
    if (rendererView_) rendererView_->showClipboardReceivingNotifier();
}

void HVCocoaViewer::showClipboardReceivingErrorNotifier()
{
    if (rendererView_) rendererView_->showClipboardReceivingErrorNotifier();
}

void HVCocoaViewer::showClipboardReceivedNotifier()
{
    if (rendererView_) rendererView_->showClipboardReceivedNotifier();
}
