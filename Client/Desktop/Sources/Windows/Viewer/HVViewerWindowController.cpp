#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindow.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

const YClassName HVViewerWindowController::kClassName = "HVViewerWindowController";

namespace {

const char* const kHVViewerWindowControllerTag = "ViewerWindow";

// The protocol's title as the window names it.
const char* windowControllerProtocolTitle(const HVCommonSettings* settings)
{
    YSmartPtr<YString> type = settings ? settings->connectionType() : nullptr;
    const std::string text = type ? type->UTF8String() : std::string();
    if (text == "connectionTypeVNC") return "VNC";
    if (text == "connectionTypeRDP") return "RDP";
    if (text == "connectionTypeHVP") return "VESK";
    return "";
}

} // namespace

HVViewerWindowController::HVViewerWindowController(HVViewerWithActions* viewer, YRect initialContentRect)
    : viewer_(viewer), initialContentRect_(initialContentRect), lastString_(YStr(" "))
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "init.");
}

HVViewerWindowController::~HVViewerWindowController()
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "dealloc.");
    setWindow(nullptr);
}

void* HVViewerWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVViewerWindowController::loadWindow()
{
    const YRect& r = initialContentRect_;
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "creating window with contentRect: {{%.0f, %.0f}, {%.0f, %.0f}}.",
         r.x, r.y, r.width, r.height);
    YSmartPtr<HVUIWindow> window = YMake<HVViewerWindow>(r);
    // Viewer windows share tabs with the program's other windows of this identifier while the
    // setting asks for tabs; the viewer merges its window when it activates.
    const bool merging = YAppSettings::boolForKey(YAppSettings::sharedSettings().get(), YStr("isAutoMergingViewerWindows").get());
    window->setTabbingMode(merging ? HVUIWindow::TabbingMode::Preferred : HVUIWindow::TabbingMode::Disallowed);
    window->setTabbingIdentifier(YStr(kTabbingIdentifier).get());
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "setting window: {%p}.", static_cast<void*>(window.get()));
    setWindow(window.get());
    storeCurrentWindowState();
}

void HVViewerWindowController::setWindow(HVUIWindow* window)
{
    if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
    window_ = window;
    if (window_) window_->setDelegate(this);
}

HVViewerRendererViewOpenGL* HVViewerWindowController::rendererView() const
{
    return window_ ? YCastPtr<HVViewerRendererViewOpenGL>(window_->contentView()) : nullptr;
}

// --- Title.

void HVViewerWindowController::setWindowTitleForSettings(const HVCommonSettings* settings, const YString* extra)
{
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    std::string title = std::string(YUTF8OrEmpty(name.get())) + " (" + windowControllerProtocolTitle(settings) + ")";
    if (extra) title += std::string(" - ") + YUTF8OrEmpty(extra);
    windowTitle_ = YStr(title.c_str());
    // There is no full-screen animation to wait for here: the title is set at once.
    updateWindowTitle();
}

void HVViewerWindowController::updateWindowTitle()
{
    if (window_) window_->setTitle(windowTitle_.get());
}

bool HVViewerWindowController::isFullscreen() const
{
    return window_ && window_->isFullScreen();
}

// --- Size and shape.

void HVViewerWindowController::setContentAspectRatio(float ratio, bool forced)
{
    if (!forced && (std::fabs(aspectRatio_ - ratio) < 0.001f || fullscreenOrIntermediate_ || tabbed_)) return;
    aspectRatio_ = ratio;
    if (ratio == 0) {
        YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "disabling aspect resize.");
        return;
    }
    // The minimum keeps the ratio: 420 wide over it when wider than high, 300 high by it otherwise.
    minContentSize_ = ratio > 1 ? YSize{kMinimumContentWidth, std::ceil(kMinimumContentWidth / double(ratio))}
                                : YSize{std::ceil(kMinimumContentHeight * double(ratio)), kMinimumContentHeight};
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "setting contentAspectRatio to %f, contentMinSize to {%.0f, %.0f}.",
         double(ratio), minContentSize_.width, minContentSize_.height);
    if (window_) window_->setContentMinSize(minContentSize_);
}

YRect HVViewerWindowController::ensureWindowFrame(YRect f, YRect v) const
{
    const bool inside = f.x >= v.x && f.y >= v.y && f.x + f.width <= v.x + v.width && f.y + f.height <= v.y + v.height;
    if (inside) return f;
    f.x = std::max(f.x, v.x);
    f.y = std::max(f.y, v.y);
    // Each axis: moved back by the excess, then shrunk to the visible frame when still too large.
    auto fit = [](double& origin, double& length, double vOrigin, double vLength) {
        const float end = float(origin + length), vEnd = float(vOrigin + vLength);
        if (end > vEnd) origin -= double(end - vEnd);
        if (origin < vOrigin) {
            length -= vOrigin - origin;
            origin = vOrigin;
        }
    };
    fit(f.x, f.width, v.x, v.width);
    fit(f.y, f.height, v.y, v.height);
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "resulting frame: %.0f:%.0f %.0fx%.0f.", f.x, f.y, f.width,
         f.height);
    return f;
}

YRect HVViewerWindowController::visibleFrameOfScreen() const
{
    HVScreenGeometry screens = HVUIBackend::shared()->screens();
    int index = window_ ? screens.screenIndexForFrame(window_->frame()) : -1;
    if (index < 0 && !screens.screens().empty()) index = 0;
    if (index < 0) return YRect{0, 0, 0, 0};
    // The frame is the content's: the title bar and bars above it take the visible frame's top,
    // the window manager's borders its sides and bottom.
    YRect visible = screens.screenVisibleFrame(size_t(index));
    const HVEdgeInsets around = window_ ? window_->frameInsets() : HVEdgeInsets{};
    visible.x += around.left;
    visible.y += around.bottom;
    visible.width = std::max(0.0, visible.width - around.left - around.right);
    visible.height = std::max(0.0, visible.height - around.top - around.bottom);
    return visible;
}

bool HVViewerWindowController::resizeWindowWithContentSize(YSize size, bool forceFit)
{
    if (!window_) return false;
    const double w = std::max(size.width, minContentSize_.width), h = std::max(size.height, minContentSize_.height);
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "resizing window content to %f x %f.", w, h);
    const YRect current = window_->frame();
    const double d = double(float(h - current.height));
    // The top-left corner stays where it is.
    const YRect frame{current.x, current.y - d, w, h};
    if (forceFit) {
        window_->setFrame(frame);
        return true;
    }
    const YRect fitted = ensureWindowFrame(frame, visibleFrameOfScreen());
    window_->setFrame(fitted);
    if (fitted.width == frame.width && fitted.height == frame.height) return true;
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "window is too large, should disable aspect resize");
    return false;
}

void HVViewerWindowController::resizeWindowWithAspect()
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "resizeWindowWithAspect, aspect ratio: %f.", double(aspectRatio_));
    if (aspectRatio_ == 0 || isFullscreen() || !window_ || resizeWindowToFramebuffer()) return;
    const float w = float(window_->contentView()->bounds().width);
    resizeWindowWithContentSize({double(w), double(w / aspectRatio_)}, false);
}

void HVViewerWindowController::resizeWindowWithAspectForceFit()
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "resizeWindowWithAspectFF, aspect ratio: %f.", double(aspectRatio_));
    if (aspectRatio_ == 0 || isFullscreen() || !window_ || resizeWindowToFramebuffer()) return;
    const float w = float(window_->contentView()->bounds().width);
    resizeWindowWithContentSize({double(w), double(w / aspectRatio_)}, true);
}

bool HVViewerWindowController::resizeWindowToFramebuffer()
{
    HVViewerRendererViewOpenGL* view = rendererView();
    const YIntSize fb = view ? view->framebufferSize() : YIntSize{0, 0};
    if (!sizesToFramebuffer_ || fb.width <= 0 || fb.height <= 0) return false;
    sizesToFramebuffer_ = false;
    // One the window's width shows at 1:1 or larger keeps that width, as every later one does.
    if (double(fb.width) <= window_->contentView()->bounds().width) return false;
    // Scaled down only as far as the screen needs, keeping the framebuffer's aspect.
    const YRect visible = visibleFrameOfScreen();
    double scale = 1;
    if (visible.width > 0 && visible.height > 0)
        scale = std::min({1.0, visible.width / double(fb.width), visible.height / double(fb.height)});
    const YSize size{std::floor(double(fb.width) * scale), std::floor(double(fb.height) * scale)};
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug,
         "sizing content to the first framebuffer %lld x %lld: %.0f x %.0f.", (long long)fb.width,
         (long long)fb.height, size.width, size.height);
    resizeWindowWithContentSize(size, false);
    return true;
}

void HVViewerWindowController::setViewAutofitted()
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "view become autofitted, disabling aspect resize.");
    autofitted_ = true;
}

void HVViewerWindowController::setViewerSize(YSize size)
{
    const YIntSize s{int64_t(size.width), int64_t(size.height)};
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "setViewerSize: %d x %d.", int(s.width), int(s.height));
    if (s == currentViewerSize_) return;
    if (viewer_) viewer_->setSize(s.width, s.height);
    currentViewerSize_ = s;
}

void HVViewerWindowController::storeCurrentWindowState()
{
    if (!window_) return;
    currentWindowFrame_ = window_->frame();
    currentContentSize_ = {window_->contentView()->frame().width, window_->contentView()->frame().height};
}

YSmartPtr<YMutableDictionary> HVViewerWindowController::windowState(double mainScreenHeight) const
{
    const YRect& f = currentWindowFrame_;
    YSmartPtr<YMutableDictionary> state = YMake<YMutableDictionary>();
    auto put = [&](const char* key, double value) {
        state->setObjectForKey(YNumber::numberWithFloat(float(value)).get(), YStr(key).get());
    };
    put("windowTopLeftX", f.x);
    put("windowTopLeftY", mainScreenHeight - (f.y + f.height));
    put("windowWidth", f.width);
    put("windowHeight", f.height);
    put("contentWidth", currentContentSize_.width);
    put("contentHeight", currentContentSize_.height);
    return state;
}

void HVViewerWindowController::setLastString(const YString* text)
{
    lastString_ = const_cast<YString*>(text);
}

// --- The window's delegate.

YSize HVViewerWindowController::windowWillResizeToSize(HVUIWindow* window, YSize proposed)
{
    const YRect f = window->frame();
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowWillResize: {%.0f, %.0f} toSize: {%.0f, %.0f}.", f.width,
         f.height, proposed.width, proposed.height);
    if (autofitted_ || aspectRatio_ == 0 || fullscreenOrIntermediate_) return proposed;
    if (viewer_ && viewer_->isProvidingResizeHint()) {
        YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "view providing resize hint! requesting:");
        const YIntSize hint = viewer_->resizeHint(int64_t(f.width), int64_t(f.height), int64_t(proposed.width),
                                                  int64_t(proposed.height));
        YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "old: %d x %d, new: %d x %d, hint: %d x %d.", int(f.width),
             int(f.height), int(proposed.width), int(proposed.height), int(hint.width), int(hint.height));
        viewer_->setSize(hint.width, hint.height);
        return {double(hint.width), double(hint.height)};
    }
    HVViewerRendererViewOpenGL* view = rendererView();
    return view ? view->contentSizeWithAspect(proposed, minContentSize_) : proposed;
}

void HVViewerWindowController::windowDidResize(HVUIWindow* window)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowDidResize: isFS %d, isResizing %d, isAutofitted %d.",
         int(fullscreenOrIntermediate_), int(resizing_), int(autofitted_));
    if (!fullscreenOrIntermediate_) storeCurrentWindowState();
    if (!resizing_ && autofitted_) setViewerSize({window->frame().width, window->frame().height});
    if (HVViewerRendererViewOpenGL* view = rendererView()) view->updateRendererFrame();
}

void HVViewerWindowController::windowDidMove(HVUIWindow*)
{
    if (!fullscreenOrIntermediate_) storeCurrentWindowState();
}

void HVViewerWindowController::windowWillStartLiveResize(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowWillStartLiveResize.");
    resizing_ = true;
    if (HVViewerRendererViewOpenGL* view = rendererView()) view->windowWillStartResize();
}

void HVViewerWindowController::windowDidEndLiveResize(HVUIWindow* window)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowDidEndLiveResize, isAutofitted: %d.", int(autofitted_));
    resizing_ = false;
    if (autofitted_) setViewerSize({window->frame().width, window->frame().height});
    if (HVViewerRendererViewOpenGL* view = rendererView()) view->windowDidEndResize();
}

void HVViewerWindowController::windowWillEnterFullScreen(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "willEnterFullscreen: disabling aspect resize.");
    if (HVViewerRendererViewOpenGL* view = rendererView()) view->setFullscreenMode(true);
    fullscreenOrIntermediate_ = true;
}

void HVViewerWindowController::windowWillExitFullScreen(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "willExitFullscreen.");
}

void HVViewerWindowController::windowDidExitFullScreen(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "didExitFullscreen.");
    fullscreenOrIntermediate_ = false;
    storeCurrentWindowState();
    if (HVViewerRendererViewOpenGL* view = rendererView()) view->setFullscreenMode(false);
}

void HVViewerWindowController::windowDidUpdate(HVUIWindow* window)
{
    const bool tabbed = window->tabbedWindows().size() > 1;
    if (tabbed == tabbed_) return;
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "isTabbed changed to: %d.", int(tabbed));
    // A tab keeps no ratio of its own: the view hands its 0 over before the flag holds ratios
    // off, and its ratio again once the flag lets them in, so a window alone again keeps its
    // aspect.
    HVViewerRendererViewOpenGL* view = rendererView();
    if (!tabbed) tabbed_ = false;
    if (view) view->setWindowTabbed(tabbed);
    tabbed_ = tabbed;
}

void HVViewerWindowController::windowDidBecomeKey(HVUIWindow*)
{
    if (viewer_) viewer_->windowDidBecomeKey();
}

void HVViewerWindowController::windowDidResignKey(HVUIWindow*)
{
    if (viewer_) viewer_->windowDidResignKey();
}

void HVViewerWindowController::windowDidMiniaturize(HVUIWindow*)
{
    if (viewer_) viewer_->windowHidden();
}

void HVViewerWindowController::windowDidDeminiaturize(HVUIWindow*)
{
    if (viewer_) viewer_->windowShown();
}

bool HVViewerWindowController::windowShouldClose(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowShouldClose.");
    if (!viewer_) return true;
    const int32_t reason = viewer_->closeDenialReason();
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "denial reason: %d.", int(reason));
    if (reason != HVViewerWithActions::kCloseDenialFileTransfer) return true;
    const int64_t answer = HVAlert::runAlertPanel(
        YStr("A file transfer is in progress").get(),
        YStr("Are you sure you want to close this session? If you close the session now, current transfers will be "
             "cancelled.")
            .get(),
        YStr("Close").get(), YStr("Don't Close").get(), nullptr);
    return answer == 1;
}

void HVViewerWindowController::windowWillClose(HVUIWindow*)
{
    YLog(kHVViewerWindowControllerTag, this, kYLogLevelDebug, "windowWillClose.");
    YSmartPtr<YMutableDictionary> state = windowState(HVUIBackend::shared()->screens().mainScreenHeight());
    if (viewer_) viewer_->viewerWindowClosed(state.get());
}

void HVViewerWindowController::setToolbarModel(YDictionary* model)
{
    if (!toolbarController_) toolbarController_ = YMake<HVViewerToolbarController>(viewer_);
    if (!toolbarController_->setModel(model) || !window_) return;
    HVToolbar* shown = window_->toolbar();
    HVToolbar* toolbar = toolbarController_->toolbar();
    // The user's Hide Toolbar holds for the toolbar that the next change of items makes.
    if (shown && shown != toolbar) toolbar->setVisible(shown->isVisible());
    window_->setToolbar(toolbar);
}

void HVViewerWindowController::updateRecControl(const YString* text)
{
    if (toolbarController_) toolbarController_->updateRecControl(text);
}
