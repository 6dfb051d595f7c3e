/*
 * Keeps the state of one remote window and passes it on to its layer and host window. The
 * session's writes land in the record first; what arrives before a host is attached (active flag,
 * content rect, video samples) is replayed by attachHostWindow. Two small state machines run
 * beside this: one delays the restore of a maximised window until a move ends, the other tracks
 * whether the host frame still has to be taken over. Methods ending in Locked expect the caller to
 * hold mutex_.
 */
#include "Engine/RemoteConnection/Windows/HVWindow.h"

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/Layers/HVGLSharedFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoAlphaLayer.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPSharedLayer.h"
#include "Engine/ViewerScene/MHVPVideoAlphaLayer.h"
#include "Engine/ViewerScene/MHVPVideoLayer.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Media/YMediaSample.h"

#include <mutex>

namespace {
constexpr const char* kHVWindowTag = "HVWindow";
// Host frame states: taken over while the host was hidden, a change waiting, taken over shown.
constexpr int32_t kHVWindowHostFrameHidden = 0;
constexpr int32_t kHVWindowHostFramePending = 1;
constexpr int32_t kHVWindowHostFrameShown = 2;

// Drops the position and keeps the size: (200, 100, 640, 480) becomes (0, 0, 640, 480), the
// window's area in its host's own coordinates.
YIntRect windowAtZero(YIntRect rect)
{
    return YMakeIntRect(0, 0, rect.width, rect.height);
}

bool windowHasArea(YIntRect rect)
{
    return rect.width > 0 && rect.height > 0;
}

} // namespace

const YClassName HVWindow::kClassName = "HVWindow";

// `video` wins over `ownFramebuffer`, and a video window is also recorded as having its own
// framebuffer, because its layer is built over the bitmap; layerFramebuffer and setDirtyRect
// depend on that flag.
YSmartPtr<HVWindow> HVWindow::create(int32_t windowID, RFBFramebuffer* bitmap, HVPLayer* sharedLayer,
                                     bool ownFramebuffer, bool video, float scale)
{
    YSmartPtr<HVPLayer> layer;
    if (video)
        layer = bitmap ? HVGLVideoAlphaLayer::create(bitmap) : nullptr;
    else if (ownFramebuffer)
        layer = bitmap ? HVGLFrameBufferLayer::create(bitmap) : nullptr;
    else
        layer = HVGLSharedFrameBufferLayer::create(sharedLayer);
    if (!layer) {
        YLog(kHVWindowTag, nullptr, kYLogLevelWarn, "no layer for window %d", windowID);
        return nullptr;
    }
    return YMake<HVWindow>(windowID, layer.get(), ownFramebuffer || video, scale);
}

HVWindow::HVWindow(int32_t windowID, HVPLayer* layer, bool ownFramebuffer, float scale)
    : windowID_(windowID), layer_(layer), ownFramebuffer_(ownFramebuffer), scale_(scale)
{
}

HVWindow::~HVWindow() = default;

void* HVWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVWindow::title() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return title_;
}

void HVWindow::setTitle(const YString* title)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    title_ = const_cast<YString*>(title);
}

YIntRect HVWindow::frame() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return frame_;
}

void HVWindow::setFrame(YIntRect frame)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    frame_ = frame;
    // The window left the maximised state in the middle of a move, so only the origin follows.
    // With a restore frame of (100, 100, 800, 600) and a new frame at (300, 40), it becomes (300,
    // 40, 800, 600): the old size at the place the window was moved to.
    if (state_ == kHVWindowStateShown && restorePending_) {
        restoreFrame_.x = frame.x;
        restoreFrame_.y = frame.y;
    }
}

YIntRect HVWindow::restoreFrame() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return restoreFrame_;
}

int32_t HVWindow::state() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return state_;
}

// Any state value is stored, but only the step from maximised to shown restores. During a move the
// restore is left to setMoving and the result is false; otherwise the restore frame is applied at
// once. The result is true even if the restore frame has no area and frame_ stays as it was.
bool HVWindow::setState(int32_t state)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    bool restore = false;
    // Hiding arms takeOrderSync again, so the order is synchronised anew afterwards.
    if (state == kHVWindowStateHidden) orderSyncPending_ = true;
    if (state_ == kHVWindowStateMaximized && state == kHVWindowStateShown) {
        if (moving_) {
            restorePending_ = true;
        } else {
            restore = true;
            if (windowHasArea(restoreFrame_)) frame_ = restoreFrame_;
        }
    }
    state_ = state;
    return restore;
}

bool HVWindow::setMoving(bool moving)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    moving_ = moving;
    if (!moving && restorePending_) {
        // A restore frame above the screen is no place to put the window back.
        if (restoreFrame_.y < 0) return false;
        if (windowHasArea(restoreFrame_)) frame_ = restoreFrame_;
        restorePending_ = false;
        return true;
    }
    // Remembers the normal frame for a later restore. A maximised window is passed over, since its
    // frame would overwrite the size to go back to.
    if (state_ == kHVWindowStateShown) restoreFrame_ = frame_;
    return false;
}

bool HVWindow::isFloating() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return floating_ != 0;
}

void HVWindow::setFloating(bool floating)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    floating_ = floating ? 1 : 0;
}

YSmartPtr<YBitmap> HVWindow::icon() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return icon_;
}

void HVWindow::setIcon(YBitmap* icon)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    icon_ = icon;
}

// The pointer carries no reference of its own; hostObject_ keeps the host alive while it is
// attached.
MHVPRenderer* HVWindow::hostWindow() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return host_;
}

// Null detaches: the references are cleared and nothing else happens. Otherwise the host gets its
// rect and layer first and waiting samples last, since handing them over may swap the layer and
// needs host_ in place.
void HVWindow::attachHostWindow(MHVPRenderer* host)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    hostObject_ = host ? host->object() : nullptr;
    host_ = host;
    if (!host) return;
    host->setDesktopRect(windowAtZero(contentRect_));
    host->addLayer(layer_.get());
    if (active_) host->setActive(true);
    if (ownFramebuffer_) host->setWindowMode();
    // The local reference keeps the array alive while it is walked, after the field has been
    // cleared.
    if (YSmartPtr<YArray> samples = pendingSamples_) {
        pendingSamples_ = nullptr;
        handSamplesLocked(samples.get());
    }
}

void HVWindow::addVideoSamples(const YArray* samples)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!samples) return;
    // Without a host only the newest array waits; it replaces one that was already waiting.
    if (!host_) {
        pendingSamples_ = const_cast<YArray*>(samples);
        return;
    }
    handSamplesLocked(samples);
}

// Turns a plain framebuffer layer into a video layer when the first samples arrive, and returns
// true at once if it already is one. On failure the old layer stays in place and on the host.
bool HVWindow::makeVideoLayerLocked()
{
    if (YCastPtr<MHVPVideoLayer>(layer_.get())) return true;
    // The video layer draws the window's own bitmap over the video; a part of the session's
    // shared framebuffer has no bitmap to give it.
    if (!ownFramebuffer_) return false;
    YSmartPtr<RFBFramebuffer> framebuffer;
    if (MHVPFrameBufferLayer* shown = YCastPtr<MHVPFrameBufferLayer>(layer_.get())) framebuffer = shown->framebuffer();
    if (!framebuffer) return false;
    YSmartPtr<HVGLVideoAlphaLayer> video = HVGLVideoAlphaLayer::create(framebuffer.get());
    if (!video) return false;
    video->setContentRect(windowAtZero(contentRect_));
    video->setFrameRect(windowAtZero(contentRect_));
    // The host must swap layers before layer_ is reassigned, because removeLayer needs the old
    // one.
    if (host_) {
        host_->removeLayer(layer_.get());
        host_->addLayer(video.get());
    }
    layer_ = video;
    return true;
}

void HVWindow::handSamplesLocked(const YArray* samples)
{
    if (!makeVideoLayerLocked()) {
        YLog(kHVWindowTag, this, kYLogLevelWarn, "window %d cannot show video; %llu samples dropped", windowID_,
             static_cast<unsigned long long>(samples->count()));
        return;
    }
    MHVPVideoLayer* video = YCastPtr<MHVPVideoLayer>(layer_.get());
    for (uint64_t i = 0; i < samples->count(); ++i) {
        YMediaSample* sample = YCastPtr<YMediaSample>(samples->objectAtIndex(i));
        // Stops at the first object that is not a sample or that the layer refuses with a negative
        // result; the rest of the array is not pushed.
        if (!sample || video->pushSample(sample, windowAtZero(contentRect_)) < 0) break;
    }
}

YSmartPtr<HVPLayer> HVWindow::layer() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return layer_;
}

YSmartPtr<RFBFramebuffer> HVWindow::layerFramebuffer() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!ownFramebuffer_) return nullptr;
    if (MHVPVideoAlphaLayer* video = YCastPtr<MHVPVideoAlphaLayer>(layer_.get())) return video->framebuffer();
    if (MHVPFrameBufferLayer* shown = YCastPtr<MHVPFrameBufferLayer>(layer_.get())) return shown->framebuffer();
    return nullptr;
}

void HVWindow::setContentRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    contentRect_ = rect;
    if (host_) host_->setDesktopRect(windowAtZero(rect));
    // The content rect keeps its position, the frame rect does not: for (200, 100, 640, 480) the
    // layer shows the part at (200, 100) and places it at the host's origin.
    layer_->setContentRect(rect);
    layer_->setFrameRect(windowAtZero(rect));
}

YIntRect HVWindow::contentRect() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return contentRect_;
}

void HVWindow::drawLayer(uint32_t* flags)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (HVGLLayer* drawn = YCastPtr<HVGLLayer>(layer_.get())) drawn->updateForFrame(flags);
}

// A host counts as shown once it has at least one layer.
bool HVWindow::isHostShownLocked() const
{
    return host_ && host_->layerCount() != 0;
}

YIntRect HVWindow::hostFrame() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hostFrame_;
}

// An equal frame leaves the state alone, so a pending change is not lost. A new one is marked
// shown or hidden by the host's condition now, which decides what needsOrderSync answers next.
bool HVWindow::setHostFrame(YIntRect frame)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (frame == hostFrame_) return false;
    hostFrame_ = frame;
    const bool shown = isHostShownLocked();
    hostFrameState_ = shown ? kHVWindowHostFrameShown : kHVWindowHostFrameHidden;
    return shown;
}

bool HVWindow::takePendingHostFrame()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (hostFrameState_ != kHVWindowHostFramePending || !isHostShownLocked()) return false;
    hostFrameState_ = kHVWindowHostFrameShown;
    return true;
}

// After a frame taken over while hidden, the first call with the host shown returns true and moves
// to pending; further calls return false until takePendingHostFrame moves on to shown, from where
// each call returns true. `first` is only ever set to true, so the caller must initialise it to
// false.
bool HVWindow::needsOrderSync(bool* first)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!isHostShownLocked()) return false;
    switch (hostFrameState_) {
    case kHVWindowHostFrameHidden:
        if (first) *first = true;
        hostFrameState_ = kHVWindowHostFramePending;
        return true;
    case kHVWindowHostFramePending:
        return false;
    default:
        return true;
    }
}

// Reads and clears the flag. It starts out true, so the first call on a new record reports a sync.
bool HVWindow::takeOrderSync()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const bool pending = orderSyncPending_;
    orderSyncPending_ = false;
    return pending;
}

void HVWindow::setActive(bool active)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // An unchanged value stops here, so the host is told only of real changes.
    if (active == active_) return;
    active_ = active;
    if (host_) host_->setActive(active);
}

bool HVWindow::isActive() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return active_;
}

YIntSize HVWindow::desktopSize() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return desktopSize_;
}

void HVWindow::setDesktopSize(YIntSize size)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    desktopSize_ = size;
}

void HVWindow::setDirtyRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!ownFramebuffer_ && rect.width > 0 && rect.height > 0) layer_->addChangedRect(rect);
}

YIntPoint HVWindow::surfaceOrigin() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return surfaceOrigin_;
}

void HVWindow::setSurfaceOrigin(YIntPoint origin)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    surfaceOrigin_ = origin;
}

HVWindowInsets HVWindow::insets() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return insets_;
}

void HVWindow::setInsets(HVWindowInsets insets)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    insets_ = insets;
}

// Only positive insets count; a negative one alone gives false.
bool HVWindow::hasInsets() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return insets_.left > 0 || insets_.top > 0 || insets_.right > 0 || insets_.bottom > 0;
}

// The layer's lock outlasts this call while the record's mutex is released on return, so each call
// needs a matching endSharedDraw. A layer that is not a shared one is left unlocked.
void HVWindow::beginSharedDraw()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (MHVPSharedLayer* shared = YCastPtr<MHVPSharedLayer>(layer_.get())) shared->lock();
}

void HVWindow::endSharedDraw()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (MHVPSharedLayer* shared = YCastPtr<MHVPSharedLayer>(layer_.get())) shared->unlock();
}
