// The grid view's input: the pointer and the trackpad become scene events (a press that never
// moves is a tap, a drag pans the pages), the wheel turns pages, keys move, zoom and remove the
// selection, and servers dragged from the server list are reported by their UIDs.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include <algorithm>

namespace {

const char* const kHVMVRendererViewInputTag = "MVRendererOpenGL";

// Mac key codes.
constexpr int32_t kKeySpace = 49;
constexpr int32_t kKeyDelete = 51;
constexpr int32_t kKeyEscape = 53;
constexpr int32_t kKeyLeft = 123;
constexpr int32_t kKeyRight = 124;
constexpr int32_t kKeyDown = 125;
constexpr int32_t kKeyUp = 126;

// The pan gesture's states.
constexpr int32_t kPanBegan = 0;
constexpr int32_t kPanChanged = 1;
constexpr int32_t kPanEnded = 2;

// The pan state: idle, the left button down without movement, panning.
constexpr int32_t kIdle = 0;
constexpr int32_t kPressed = 1;
constexpr int32_t kPanning = 2;

} // namespace

// Events arrive in window coordinates while the scene events built below carry positions in the
// view's own, so each handler converts through here first.
YPoint HVMVRendererViewOpenGL::viewPoint(const HVEvent& event) const { return convertPointFromWindow(event.locationInWindow); }

// The common way into the scene for the events made here. A null event is dropped, and withScene
// drops the call while there is no scene or context, so handlers need no checks of their own
// before prepareOpenGL has run.
void HVMVRendererViewOpenGL::sceneEvent(YGLEvent* event)
{
    if (event) withScene([&](HVGLMultiViewerRenderer* scene) { scene->processEvent(event); });
}

// The temporary smart pointer keeps the pan event alive until sceneEvent returns, so the scene has
// handled it before it is released.
void HVMVRendererViewOpenGL::pan(int32_t state, YPoint point, YPoint translation)
{
    sceneEvent(YGLPanEvent::create(state, 1, point.x, point.y, translation.x, translation.y, 0, 0).get());
}

// A press alone starts no pan. It only arms panState_, so that the first mouseDragged can tell a
// drag that began in this view from a stray one.
void HVMVRendererViewOpenGL::mouseDown(const HVEvent& event)
{
    const YPoint p = viewPoint(event);
    sceneEvent(YGLMouseEvent::createLeftDown(p.x, p.y).get());
    panState_ = kPressed;
    // The toolkit counts clicks at the press (a double-click's second press); its release says one.
    pressClickCount_ = event.clickCount;
}

// The pointer move is sent first and in each state. With panState_ idle, nothing else follows.
void HVMVRendererViewOpenGL::mouseDragged(const HVEvent& event)
{
    const YPoint p = viewPoint(event);
    sceneEvent(YGLMouseEvent::createMove(p.x, p.y).get());
    if (panState_ == kPanning) {
        // The y difference is taken the other way round from x, so a falling y gives a positive
        // translation. A pan started at (104, 100) and now at (120, 90) reports (16, 10).
        pan(kPanChanged, p, YPoint{p.x - startPanPosition_.x, startPanPosition_.y - p.y});
    } else if (panState_ == kPressed) {
        // The origin is the first dragged point and not the press, so the pan begins at a
        // translation of zero without a jump. The slideshow is cancelled here, once per drag, and
        // not again on later moves.
        startPanPosition_ = p;
        panState_ = kPanning;
        pan(kPanBegan, p, YPoint{0, 0});
        if (viewer_) viewer_->rendererSlideshowCanceled();
    }
}

// The order is tap, button up, then the end of a pan. panState_ must be read before it is reset at
// the end, or the scene would never hear that the pan finished.
void HVMVRendererViewOpenGL::mouseUp(const HVEvent& event)
{
    const YPoint p = viewPoint(event);
    // The larger count wins: a press counted as 2 with a release that says 1 still gives a double
    // tap. Clearing the stored count afterwards keeps it from leaking into a release that had no
    // press here.
    sceneEvent(YGLTapEvent::create(1, std::max(event.clickCount, pressClickCount_), p.x, p.y).get());
    pressClickCount_ = 0;
    sceneEvent(YGLMouseEvent::createLeftUp(p.x, p.y).get());
    if (panState_ == kPanning) pan(kPanEnded, p, YPoint{p.x - startPanPosition_.x, startPanPosition_.y - p.y});
    panState_ = kIdle;
}

void HVMVRendererViewOpenGL::mouseMoved(const HVEvent& event)
{
    const YPoint p = viewPoint(event);
    sceneEvent(YGLMouseEvent::createMove(p.x, p.y).get());
}

// Leaving the view has no position to report, so this calls the scene directly instead of building
// an event.
void HVMVRendererViewOpenGL::mouseExited(const HVEvent&)
{
    YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "mouse exited.");
    withScene([&](HVGLMultiViewerRenderer* scene) { scene->mouseExited(); });
}

// Serves two kinds of device. Events without a phase turn whole pages, while events with phases
// drive the same pan as a mouse drag, through the shared panState_ but with scrollPosition_ as the
// translation.
void HVMVRendererViewOpenGL::scrollWheel(const HVEvent& event)
{
    // Momentum events follow after the fingers have lifted. Passing them on would turn further
    // pages or add to a pan that has already ended.
    if (event.momentumPhase != kHVEventPhaseNone) return;
    const YPoint p = viewPoint(event);
    const double dx = event.scrollingDeltaX;
    const double dy = event.scrollingDeltaY;
    switch (event.phase) {
    case kHVEventPhaseNone:
        // One page per wheel event, however large its deltas.
        if (dx < 0 || dy < 0)
            slideshowNextPage();
        else if (dx > 0 || dy > 0)
            slideshowPrevPage();
        return;
    case kHVEventPhaseBegan:
        // The sum starts afresh for each gesture, otherwise a new pan would carry on from the last
        // one's translation.
        scrollPosition_ = 0;
        panState_ = kPanning;
        pan(kPanBegan, p, YPoint{0, 0});
        if (viewer_) viewer_->rendererSlideshowCanceled();
        return;
    case kHVEventPhaseEnded:
    case kHVEventPhaseCancelled:
        // The end repeats the translation summed so far and adds no delta of its own. A cancelled
        // gesture is closed in the same way as a finished one.
        if (panState_ == kPanning) pan(kPanEnded, p, YPoint{scrollPosition_, 0});
        panState_ = kIdle;
        return;
    default:
        // The sum is horizontal only and counts each delta four times: deltas of 5 and then 3
        // report translations of 20 and then 32.
        scrollPosition_ += dx * 4;
        if (panState_ == kPanning) pan(kPanChanged, p, YPoint{scrollPosition_, 0});
    }
}

// Works as a pair with keyUp. A short press of Left does nothing here and moves once, animated, on
// release; a press that repeats three times moves three times here and once more on release. Up
// and Down have no repeat.
void HVMVRendererViewOpenGL::keyDown(const HVEvent& event)
{
    // Only a held arrow moves on key down, on each repeat and without animating the page.
    if (!event.isARepeat || !renderer_ || !context_) return;
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    if (event.keyCode == kKeyLeft) {
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: move left.");
        renderer_->moveSelection(HVGLMultiViewerRenderer::kLeft, false);
    } else if (event.keyCode == kKeyRight) {
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: move right.");
        renderer_->moveSelection(HVGLMultiViewerRenderer::kRight, false);
    }
}

// Acts on release, so holding Space or Delete down does not zoom or remove again with each repeat.
// The lock keeps the view's context current for the whole call, as withScene does elsewhere.
void HVMVRendererViewOpenGL::keyUp(const HVEvent& event)
{
    if (!renderer_ || !context_) return;
    std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
    auto move = [this](const char* log, int32_t direction) {
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: move %s.", log);
        renderer_->moveSelection(direction, true);
    };
    switch (event.keyCode) {
    case kKeySpace:
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: zoom.");
        renderer_->zoomSelectedItem();
        return;
    case kKeyDelete:
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: delete.");
        renderer_->removeSelectedItem();
        return;
    case kKeyEscape:
        YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "selection: unselect.");
        // Escape goes back one step at a time: while an item is zoomed it makes the same call as
        // Space, and only with nothing zoomed does it cancel the selection.
        if (renderer_->isZoomed())
            renderer_->zoomSelectedItem();
        else
            renderer_->cancelSelection();
        return;
    case kKeyLeft: move("left", HVGLMultiViewerRenderer::kLeft); return;
    case kKeyRight: move("right", HVGLMultiViewerRenderer::kRight); return;
    case kKeyDown: move("down", HVGLMultiViewerRenderer::kDown); return;
    case kKeyUp: move("up", HVGLMultiViewerRenderer::kUp); return;
    default: return;
    }
}

// --- Servers dropped from the server list.

namespace {

// Looks at the offered type names only and never reads the payload. Without a pasteboard or a type
// list the loop does not run and the answer is false.
bool offersServers(const HVDraggingInfo& info)
{
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    YSmartPtr<YArray> types = pasteboard ? pasteboard->types() : nullptr;
    YSmartPtr<YString> wanted = YStr(HVDragPayloads::kServersType);
    for (uint64_t i = 0; types && i < types->count(); ++i)
        if (wanted->isEqual(types->objectAtIndex(i))) return true;
    return false;
}

} // namespace

// Decides by the type alone. The payload is unpacked at the drop, so a drag accepted here can
// still be turned down by performDragOperation.
uint64_t HVMVRendererViewOpenGL::draggingEntered(const HVDraggingInfo& info)
{
    YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "DROP: enter.");
    return offersServers(info) ? 4 : 0;
}

bool HVMVRendererViewOpenGL::performDragOperation(const HVDraggingInfo& info)
{
    YLog(kHVMVRendererViewInputTag, this, kYLogLevelDebug, "DROP: perform.");
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    YSmartPtr<YData> data = pasteboard ? pasteboard->dataForType(YStr(HVDragPayloads::kServersType).get()) : nullptr;
    // A payload that is not ours, or not a property list of server records, gives nothing.
    YSmartPtr<YDictionary> payload = data ? HVDragPayloads::unarchiveServers(data.get()) : nullptr;
    if (!payload) return false;
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    auto* servers = YCastPtr<YArray>(payload->objectForKey(YStr(HVDragPayloads::kServersKey).get()));
    // Records that are not dictionaries, or whose UID is missing or not a string, are skipped one
    // by one, so a bad record does not spoil the rest. Order and duplicates are kept as they came.
    for (uint64_t i = 0; servers && i < servers->count(); ++i) {
        auto* record = YCastPtr<YDictionary>(servers->objectAtIndex(i));
        auto* uid = record ? YCastPtr<YString>(record->objectForKey(YStr("serveruid").get())) : nullptr;
        if (uid) uids->addObject(uid);
    }
    // The viewer is told even when no UID was found, so the list it receives can be empty.
    if (viewer_) viewer_->rendererServersDropped(uids.get());
    return true;
}
