/*
 * Puts the multi-viewer's grid into one toolkit window, keeps that window's title, and passes its
 * activation and closing on to the viewer. initWithViewer comes first because it makes the window;
 * until then the methods that work on the window do nothing. The item count and an optional extra
 * text both feed the title, and a change to either goes through updateWindowTitle. Credential
 * requests use the same path, each setting its text as the extra part.
 */
#include "Client/Desktop/Sources/MultiViewer/Window/HVMVWindowController.h"

#include "Client/Desktop/Sources/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVMVWindowController::kClassName = "HVMVWindowController";

namespace {

const char* const kHVMVWindowControllerTag = "MVWindow";
const char* const kProductName = "Halvane 6";

// Null becomes an empty string, so callers can pass on a missing text unchecked.
std::string utf8(const YString* text) { return text ? text->UTF8String() : std::string(); }

} // namespace

HVMVWindowController::HVMVWindowController() { YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "init."); }

HVMVWindowController::~HVMVWindowController()
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "dealloc.");
    // The window may be held elsewhere and live on, so it must not keep a pointer to this object.
    // A delegate that someone else has set since is left in place.
    if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
}

void* HVMVWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVMVWindowController::kClassName)
        return const_cast<MHVMVWindowController*>(static_cast<const MHVMVWindowController*>(this));
    return YObject::cast(name);
}

// The factory takes this as a plain function, so it has no arguments; the viewer arrives later
// through initWithViewer.
YObject* HVMVWindowController::create() { return new HVMVWindowController; }

void HVMVWindowController::initWithViewer(HVMVCocoaViewer* viewer)
{
    // Stored before the window is made, so that a delegate call during loading already finds the
    // viewer.
    viewer_ = viewer;
    loadWindow();
}

void HVMVWindowController::loadWindow()
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setDelegate(this);
    // Clears the extra text and gives the new window its first title, with whatever count
    // setItemCount has stored by then.
    setWindowTitle(nullptr);
}

bool HVMVWindowController::contentRect(YRect* rect) const
{
    if (!window_ || !rect) return false;
    // The origin is dropped: a frame of 800 by 600 at (100, 50) gives (0, 0, 800, 600). On a false
    // return the caller's rect is untouched.
    const YRect frame = window_->frame();
    *rect = YRect{0, 0, frame.width, frame.height};
    return true;
}

void HVMVWindowController::setContentView(MHVMVRendererView* view)
{
    if (!window_) return;
    auto* content = view ? YCastPtr<HVView>(view->object()) : nullptr;
    // A null view, or one whose object is not an HVView, leaves the present content alone. Leaving
    // before the view is hidden also means that no view stays hidden by an early return.
    if (!content) return;
    // Hidden until it is in the window: a view's widget made on its own shows as a window of its
    // own, and the context the grid's scene is built on would go when it moved into this one.
    content->setHidden(true);
    window_->setContentView(content);
    // The grid's scene lives in the view's context: it is made now, before the bridge asks for
    // the items' renderers on the next turn of the main loop.
    window_->prepareOffscreen();
    content->setHidden(false);
}

void HVMVWindowController::center()
{
    if (!window_ || !HVUIBackend::shared()) return;
    const HVScreenGeometry geometry = HVUIBackend::shared()->screens();
    if (geometry.screens().empty()) return;
    // The first screen's visible frame need not start at zero, so its origin is added to the
    // offset. A visible frame of 1440 by 880 at (0, 20) puts an 800 by 600 window at (320, 160).
    const YRect visible = geometry.screens().front().visibleFrame;
    const YRect frame = window_->frame();
    window_->setFrame(YRect{visible.x + (visible.width - frame.width) / 2, visible.y + (visible.height - frame.height) / 2,
                            frame.width, frame.height});
}

void HVMVWindowController::makeKeyAndOrderFront()
{
    if (window_) window_->makeKeyAndOrderFront();
}

void HVMVWindowController::performClose()
{
    if (window_) window_->performClose();
}

void HVMVWindowController::setItemCount(int64_t count)
{
    itemCount_ = count;
    updateWindowTitle();
}

void HVMVWindowController::setWindowTitle(const YString* extra)
{
    // Keeps a string of its own, so a later change to the caller's text cannot reach the title.
    // Null removes the extra part.
    windowTitleExtra_ = extra ? YString::stringWithUTF8String(extra->UTF8String()) : nullptr;
    updateWindowTitle();
}

void HVMVWindowController::updateWindowTitle()
{
    if (!window_) return;
    // An empty extra text counts as none, which avoids a dangling dash. Three items give "Halvane
    // 6 - Observing (3)", and with the extra text "Desk: SSH Password" that text follows after " -
    // ".
    const std::string extra = utf8(windowTitleExtra_.get());
    YSmartPtr<YString> title =
        extra.empty() ? YString::stringWithFormat("%s - Observing (%d)", kProductName, int(itemCount_))
                      : YString::stringWithFormat("%s - Observing (%d) - %s", kProductName, int(itemCount_), extra.c_str());
    window_->setTitle(title.get());
}

// --- Credential requests and options.

void HVMVWindowController::presentRequest(YDictionary* request, const char* kind)
{
    // The name may be null, in which case utf8 leaves the part before the colon empty. The text
    // stays in the title until the next setWindowTitle call, so a later request replaces an
    // earlier one.
    auto* name = request ? YCastPtr<YString>(request->objectForKey(YStr("name").get())) : nullptr;
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "request: %s.", kind);
    setWindowTitle(YString::stringWithFormat("%s: %s", utf8(name).c_str(), kind).get());
}

void HVMVWindowController::requestSecurityType(YDictionary* request) { presentRequest(request, "Authentication"); }
void HVMVWindowController::requestSessionSelect(YDictionary* request) { presentRequest(request, "Session Select"); }
void HVMVWindowController::requestSSHKeyPassphrase(YDictionary* request) { presentRequest(request, "SSH Key Passphrase"); }
void HVMVWindowController::requestSSHPassword(YDictionary* request) { presentRequest(request, "SSH Password"); }
void HVMVWindowController::requestHVPAuthType(YDictionary* request) { presentRequest(request, "VESK Authentication"); }
void HVMVWindowController::requestHVPSessionSelect(YDictionary* request) { presentRequest(request, "VESK Session Select"); }

void HVMVWindowController::showOptionsSheet(YDictionary*) { YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "options."); }

// --- The window's delegate.

void HVMVWindowController::windowDidBecomeKey(HVUIWindow*)
{
    if (viewer_) viewer_->windowActivated();
}

void HVMVWindowController::windowWillClose(HVUIWindow*)
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "windowWillClose.");
    // The member is cleared before the call, so a second close notice, even one raised from inside
    // it, finds null and the viewer is told once. The local copy keeps the call independent of
    // this object's state.
    HVMVCocoaViewer* viewer = viewer_;
    viewer_ = nullptr;
    if (viewer) viewer->windowWillClose();
}

YSize HVMVWindowController::windowWillResizeToSize(HVUIWindow*, YSize proposed)
{
    // Each side is limited separately: a size that is too narrow but tall enough is only widened.
    return YSize{std::max(proposed.width, kMinimumWidth), std::max(proposed.height, kMinimumHeight)};
}
