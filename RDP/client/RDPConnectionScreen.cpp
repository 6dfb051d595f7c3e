// The GDI's screen as the session's framebuffer: set-up after connecting, the paint bracket that
// turns the GDI's invalid rectangles into the framebuffer's changed rectangle, the first frame's
// events, the server's desktop resize, and the pointer.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/cache/RdpPointerCache.h"
#include "RDP/cache/RdpPointerShape.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/YBitmapRDPGDI.h"
#include "RDP/codec/ColorConversion.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <vector>

namespace {

constexpr const char* kRDPConnectionScreenTag = "RDPConnection";

// Depths up to 16 bits are drawn on a 5-6-5 surface with red in the high bits, the one 16-bit
// order that the framebuffer, the viewer's textures and the pictures all read; 8-bit colours come
// from the palette, 15-bit pixels are widened. Deeper colour is drawn on a 32-bit surface.
uint32_t rdpConnectionScreenColorFlags(uint32_t depth)
{
    if (depth <= 16) return kRdpGdiAlpha | kRdpGdiSurface16;
    return kRdpGdiAlpha | kRdpGdiSurface32;
}

// Null when a link of the chain is missing. beginPaint then has nothing to clear and endPaint
// returns without touching the framebuffer.
GDI_INVALID_AREA* rdpConnectionScreenInvalid(rdpGdi* gdi)
{
    return gdi && gdi->primarySurface && gdi->primarySurface->bitmapContext
               ? gdi->primarySurface->bitmapContext->invalid_area
               : nullptr;
}

} // namespace

// Runs when the stack has connected, and holds the connection there until the front end has
// answered the authentication result. The screen is set up first, because the layer and the
// graphics context below are built on it. A cancel is returned as a result, before any channel has
// been told of the connection.
int32_t RDPConnection::sessionReady()
{
    Lock lock(sessionMutex());
    YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "postconnect");
    if (lifecycle_.isCancelled()) return kYResultCancelled;
    setUpScreen();
    // A reconnect does not ask again, and without a listener nobody could answer, so both go
    // straight on.
    if (!lifecycle_.isReconnecting() && !onAuthResult.isEmpty()) {
        if (askAndWait(lock, Question::kContinue, [&] { fire(onAuthResult, int32_t(0)); }) < 0)
            return kYResultCancelled;
    }
    // setUpScreen keeps the layer over a reconnect, so it may still be with the renderer; the flag
    // stops it from being added twice.
    if (MHVPRenderer* renderer = this->renderer(); renderer && !layerAdded_) {
        renderer->addLayer(layer_.get());
        layerAdded_ = true;
    }
    if (RDPGFXPlugin* pipeline = attempt_.graphicsPipeline().get()) {
        RDPGFXClientContext::Output output{gdi_, railWindowList(), rendererObject(),
                                           YSmartPtr<HVPLayer>(layer_.get()), YSmartPtr<HVPLayer>(videoLayer_.get())};
        attempt_.attachGraphicsContext(YMake<RDPGFXClientContext>(pipeline, std::move(output)));
    }
    // Strong references taken under the mutex keep the manager and the instance alive while
    // postConnect runs without it.
    YSmartPtr<RDPChanMan> chanMan = attempt_.channels();
    YSmartPtr<rdpInstance> instance = attempt_.instance();
    lock.unlock();
    if (chanMan) chanMan->postConnect(instance.get());
    return 0;
}

// Drops what belongs to one attempt. The framebuffer and the layers stay, and setUpScreen takes
// them up again. prepareInstance calls this after endAttempt, which still needs the old GDI. With
// the mark cleared, the next attempt's first painted frame goes through the first-frame steps of
// endPaint again.
void RDPConnection::resetScreen()
{
    gdi_ = nullptr;
    firstFrameDone_ = false;
}

void RDPConnection::removeLayers()
{
    if (MHVPRenderer* renderer = this->renderer()) {
        // The flag covers the framebuffer layer alone; the video layer is taken off whenever it
        // exists.
        if (layer_ && layerAdded_) renderer->removeLayer(layer_.get());
        if (videoLayer_) renderer->removeLayer(videoLayer_.get());
    }
    layerAdded_ = false;
}

// Needs the mutex held and an attempt that has begun, since the context comes from its instance.
// The GDI, its bitmap and the paint handlers are made for each attempt, whereas the framebuffer
// and both layers are made the first time and then reused.
void RDPConnection::setUpScreen()
{
    rdpInstanceContext* context = attempt_.instance()->context;
    rdpClientSettings* s = context->settings;
    // Pointer updates of the stack now arrive at pointerSet, pointerSetNull and pointerSetDefault.
    context->graphics->pointerCallbacks = this;
    attempt_.createCaches();
    gdi_ = rdpGdi::create(context, rdpConnectionScreenColorFlags(s->colorDepth));
    context->gdi = gdi_.get();
    gdiBitmap_ = YMake<YBitmapRDPGDI>(gdi_.get());
    if (!framebuffer_) {
        framebuffer_ = YMake<RFBFramebuffer>(1);
        framebuffer_->setInternalFormat(trueColorPixelFormat());
        framebuffer_->setAttachment(rendererObject().get());
        layer_ = HVGLFrameBufferLayer::create(framebuffer_.get());
        videoLayer_ = HVGLVideoLayer::create();
    } else {
        YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "using existing FB");
    }
    const YIntRect whole{0, 0, int64_t(s->desktopWidth), int64_t(s->desktopHeight)};
    if (MHVPRenderer* renderer = this->renderer()) renderer->setDesktopRect(whole);
    // Bitmap, size and rectangles change under one hold of the layer's lock, so that drawing
    // cannot pair the new bitmap with the old size. A reused framebuffer still has the last
    // attempt's bitmap until setBitmap.
    layer_->lock();
    framebuffer_->setScale(1.0);
    framebuffer_->setBitmap(gdiBitmap_.get());
    framebuffer_->setPhysicalSize(gdi_->width, gdi_->height);
    layer_->setContentRect(YIntRect{0, 0, gdi_->width, gdi_->height});
    layer_->setFrameRect(whole);
    layer_->unlock();
    videoLayer_->lockLayer();
    videoLayer_->setFrameRect(whole);
    videoLayer_->unlockLayer();
    // The update object belongs to this attempt's core, so the handlers are added anew for each
    // attempt.
    rdpUpdate* update = context->core->update;
    update->onPaintBegin.add([this] { beginPaint(); });
    update->onPaintEnd.add([this] { endPaint(); });
    update->onDesktopResize.add([this] { desktopResized(); });
    pointer_cache_register_callbacks(update);
}

void RDPConnection::beginPaint()
{
    // A server may send two whole frames back to back: after a paint of most of the screen, the
    // next is written over it only once the view has taken it and uploaded it (under the
    // layer's lock), or a refresh interval has passed, so both show. Smaller paints do not wait:
    // a server may send many of them for one frame.
    if (frameBeingShown_.exchange(false)) {
        YSmartPtr<RFBFramebuffer> shown;
        YSmartPtr<HVGLFrameBufferLayer> layer;
        {
            // The references are copied under the mutex and the wait is done without it, so other
            // threads can use the session meanwhile.
            std::lock_guard<YMutexInline> lock(sessionMutex());
            shown = framebuffer_;
            layer = layer_;
        }
        if (shown && shown->waitUntilChangesTaken(kFrameShowWait) && layer) {
            // Taking the lock and dropping it at once waits out an upload in progress. If the wait
            // above ran out, this is skipped and painting goes on.
            layer->lock();
            layer->unlock();
        }
    }
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (GDI_INVALID_AREA* invalid = rdpConnectionScreenInvalid(gdi_.get())) {
        // Empties the list and the bounds, so that endPaint sees the rectangles of this paint
        // alone.
        invalid->used = 0;
        invalid->bounds->empty = 1;
    }
}

// Hands the rectangles gathered since beginPaint to the framebuffer. Later frames then just tell
// the renderer, while the first one also reports progress and either ends a reconnect series or
// waits for the front end.
void RDPConnection::endPaint()
{
    Lock lock(sessionMutex());
    GDI_INVALID_AREA* invalid = rdpConnectionScreenInvalid(gdi_.get());
    // A paint that touched nothing does not count as the first frame.
    if (!invalid || invalid->used <= 0 || !framebuffer_) return;
    layer_->lock();
    for (int32_t i = 0; i < invalid->used; ++i) {
        const GDI_RGN& r = invalid->rect_list[i];
        const YIntRect rect{r.left, r.top, r.width, r.height};
        framebuffer_->addDirtyRect(rect);
        if (paintObserver_) paintObserver_(rect);
    }
    // Read before the unlock, because the view may take the changes as soon as it gets the lock.
    const YIntRect changed = framebuffer_->dirtyRect();
    layer_->unlock();
    const GDI_RGN& painted = *invalid->bounds;
    YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "paint end: %d rectangles in %d:%d %dx%d.", int(invalid->used),
         int(painted.left), int(painted.top), int(painted.width), int(painted.height));
    if (firstFrameDone_) {
        MHVPRenderer* shownOn = renderer();
        const bool taken = shownOn && shownOn->frameCompleted();
        const int64_t screen = int64_t(gdi_->width) * gdi_->height;
        // Half the screen is enough: at 1280x800 the screen has 1024000 pixels, so 1280x400
        // doubled just reaches it and 1280x399, at 1021440, does not. The mark makes the next
        // beginPaint wait, so it is set only if the renderer took the frame.
        frameBeingShown_ = taken && 2 * int64_t(painted.width) * painted.height >= screen;
        return;
    }
    const int64_t area = int64_t(gdi_->width) * gdi_->height;
    // A percentage of the screen: 640x400 changed at 1280x800 gives 256000 * 100 / 1024000 = 25.
    // The test for a positive area keeps the division from zero.
    if (!lifecycle_.isReconnecting() && area > 0) fire(onFramebufferProgress, int32_t(changed.width * changed.height * 100 / area));
    firstFrameDone_ = true;
    framebuffer_->setComplete(true);
    // True when this frame completes a reconnect series. The listeners hear of that, and the
    // session goes on without asking for the frame to be validated.
    if (lifecycle_.finishSeries()) {
        fire(onAutoreconnectFinished);
        return;
    }
    // The session thread stands still here, reading nothing more, until the front end continues.
    // The result is not looked at, since the session loop checks for cancel itself.
    askAndWait(lock, Question::kContinue, [&] { fire(onFramebufferValidated); });
}

// The observer is called for each rectangle with the session's mutex and the layer's lock held, so
// it has to be quick and must not wait for a thread that needs either.
void RDPConnection::setPaintObserver(PaintObserver observer)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    paintObserver_ = std::move(observer);
}

// Expects the new size and depth to be in the settings already, and brings the GDI, the
// framebuffer and both layers into line with them.
void RDPConnection::desktopResized()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const rdpClientSettings* s = attempt_.settings();
    const int32_t width = int32_t(s->desktopWidth), height = int32_t(s->desktopHeight);
    const int32_t depth = int32_t(s->colorDepth);
    YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "swDesktopResize to %d:%d at %d bits", width, height, depth);
    // Compared before the GDI is resized, as afterwards the sizes would agree. A change of depth
    // alone thus fires no onSizeChanged.
    const bool sized = width != gdi_->width || height != gdi_->height;
    const YIntRect whole{0, 0, width, height};
    if (MHVPRenderer* renderer = this->renderer()) renderer->setDesktopRect(whole);
    layer_->lock();
    videoLayer_->lockLayer();
    // Kept because changeDepth may replace it. Going from 32 to 16 bits asks for another kind of
    // surface, while 24 to 32 asks for the same one.
    const uint32_t format = gdi_->surfaceFormat;
    gdi_->changeDepth(depth, rdpConnectionScreenColorFlags(uint32_t(depth)));
    // A surface of another pixel format is shown through a bitmap made for that format.
    if (gdi_->surfaceFormat != format) {
        gdiBitmap_ = YMake<YBitmapRDPGDI>(gdi_.get());
        framebuffer_->setBitmap(gdiBitmap_.get());
    }
    gdi_->resize(width, height);
    videoLayer_->setFrameRect(whole);
    layer_->setFrameRect(whole);
    framebuffer_->setPhysicalSize(gdi_->width, gdi_->height);
    layer_->setContentRect(YIntRect{0, 0, gdi_->width, gdi_->height});
    // Blanks the whole area at its new size, so that no remains of the old picture show until the
    // server paints again.
    framebuffer_->fillRectWithColor(0, YIntRect{0, 0, gdi_->width, gdi_->height});
    framebuffer_->setScale(1.0);
    videoLayer_->unlockLayer();
    layer_->unlock();
    if (sized) fire(onSizeChanged, int64_t(width), int64_t(height));
}

void RDPConnection::pointerSet(const rdpPointerShape* shape)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A shape that lacks a mask or whose masks do not fit its size is dropped before the
    // conversion reads them, and the former cursor stays.
    if (!shape || !shape->xorMaskData || !shape->andMaskData || !shape->masksFit() || !gdi_) return;
    const int width = int(shape->width), height = int(shape->height);
    if (width <= 0 || height <= 0) return;
    // Four bytes a pixel: a 32x32 pointer takes 4096, in rows of 128. The first factor is widened
    // so that the product is not worked out in int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    hrdp_alpha_cursor_convert(pixels.data(), shape->xorMaskData, shape->andMaskData, width, height,
                              int(shape->xorBpp), gdi_->colorConverter);
    YSmartPtr<YBitmapGeneric> image =
        YBitmapGeneric::bitmapWithData(trueColorPixelFormat(), width, height, int64_t(width) * 4, false, pixels.data(), true);
    if (!image) return;
    const YIntPoint hotspot{int64_t(shape->xPos), int64_t(shape->yPos)};
    setCursor(image.get(), hotspot, 1.0);
    fire(onCursorImage, image.get(), hotspot.x, hotspot.y, 1.0);
}

void RDPConnection::pointerSetNull()
{
    YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "pointerSetNull");
}

void RDPConnection::pointerSetDefault()
{
    YLog(kRDPConnectionScreenTag, this, kYLogLevelDebug, "pointerSetDefault");
}

// Null until setUpScreen has first run; a reconnect then keeps the same object.
YSmartPtr<RFBFramebuffer> RDPConnection::framebuffer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return framebuffer_;
}

YSmartPtr<HVGLFrameBufferLayer> RDPConnection::frameBufferLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return layer_;
}

YSmartPtr<HVGLVideoLayer> RDPConnection::videoLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return videoLayer_;
}

// Null between resetScreen and the next setUpScreen. The reference returned keeps the GDI alive
// after a reconnect has replaced it, but it is then no longer the session's screen.
YSmartPtr<rdpGdi> RDPConnection::gdi() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return gdi_;
}
