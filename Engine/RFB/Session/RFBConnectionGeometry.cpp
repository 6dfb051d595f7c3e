// The remote screen's geometry in the VNC session: resizes and the geometry Apple display
// information brings (the displays themselves are in RFBConnectionApple.cpp), the scale an Apple
// server draws at, Apple continuous updates, and the tall framebuffer of x11vnc.
//
// The physical size is the framebuffer's in pixels, the logical size the remote screen's in
// points; their ratio is the framebuffer's scale.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kRFBConnectionGeometryTag = "RFBConnection";
// Two scales closer than this count as equal. The current scale is a quotient of pixel and point
// widths, so comparing with == would miss matches: 1.5 against 1.50005 is no change.
constexpr double kScaleTolerance = 0.0001;
// Scales this close to 1 are not worth the server's work.
constexpr double kFullScaleThreshold = 0.95;
constexpr uint8_t kUltraScaleFactor = 2;

// Maps a framebuffer width to the height of one screen of that width. Widths in the table must be
// unique, because the first match wins.
struct TallScreen {
    int64_t width;
    int64_t visibleHeight;
};
constexpr TallScreen kTallScreens[] = {
    {320, 240}, {400, 300}, {640, 480}, {800, 600}, {1024, 768}, {1152, 864},
    {1280, 1024}, {1440, 900}, {1600, 1200}, {1680, 1050}, {1920, 1200},
};

// Looks for an exact width and otherwise assumes a 4:3 screen in integer arithmetic: 1920 gives
// 1200 from the table, 1366 gives 1366 * 3 / 4 = 1024.
int64_t visibleHeightFor(int64_t width)
{
    for (const TallScreen& screen : kTallScreens)
        if (screen.width == width) return screen.visibleHeight;
    return width * 3 / 4;
}

} // namespace

// Resizes ---------------------------------------------------------------------------------------

void RFBConnection::rfbClientDidResizeFramebuffer(RFBClient*, int64_t logicalWidth, int64_t logicalHeight,
                                                  int64_t physicalWidth, int64_t physicalHeight)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    applyGeometry(logicalWidth, logicalHeight, physicalWidth, physicalHeight);
}

// 1 when a scale was applied (and onSizeChanged fired where due), 0 when not, or the resize's
// failure.
YResult RFBConnection::applyGeometry(int64_t logicalWidth, int64_t logicalHeight, int64_t physicalWidth,
                                     int64_t physicalHeight)
{
    RFBConnectionPicture& picture = updates_.picture();
    // The continuous flag is dropped before any early return, so it is cleared even when there is
    // no picture yet. Nothing is sent here; turnContinuousUpdates sets the flag again after a
    // successful message.
    updates_.requests().setContinuous(false);
    applyTallFramebufferRule();
    if (!picture.exists()) return kYResultOK;
    YIntSize size = picture.size();
    const bool physicalChanged = size.width != physicalWidth || size.height != physicalHeight;
    if (physicalChanged) {
        YLog(kRFBConnectionGeometryTag, this, kYLogLevelDebug, "physical changed %d:%d (was %d:%d)", int(physicalWidth),
             int(physicalHeight), int(size.width), int(size.height));
        // A failed resize returns here, before the new logical size and scale are applied and
        // before a full update is asked for.
        if (YResult r = resizeFramebuffer(physicalWidth, physicalHeight); r < 0) return r;
        updates_.requests().needFullUpdate();
    }
    MHVPRenderer* shownOn = renderer();
    // Without a renderer the rectangle is empty, so a non-zero logical size counts as changed and
    // the picture still gets its frame rectangle and scale.
    YIntRect shown = shownOn ? shownOn->desktopRect() : YIntRect{};
    bool scaled = false;
    if (shown.width != logicalWidth || shown.height != logicalHeight) {
        YLog(kRFBConnectionGeometryTag, this, kYLogLevelDebug, "logical changed %d:%d", int(logicalWidth), int(logicalHeight));
        const YIntRect rect = YMakeIntRect(0, 0, logicalWidth, logicalHeight);
        if (shownOn) shownOn->setDesktopRect(rect);
        picture.setFrameRect(rect);
        scaled = applyScale(physicalWidth, logicalWidth);
    } else if (physicalChanged) {
        // The scale can change while the size in points stays the same: 1440 points on a
        // framebuffer that grows from 1440 to 2880 pixels go from scale 1 to 2.
        scaled = applyScale(physicalWidth, logicalWidth);
    }
    // Listeners hear of a size only once a first frame is done. They get the rectangle read back
    // from the renderer, not the arguments, and 0 by 0 when there is no renderer.
    if (scaled && stateLocked() > kStateCreated && picture.isFirstFrameDone()) {
        YIntRect now = shownOn ? shownOn->desktopRect() : YIntRect{};
        fire(onSizeChanged, now.width, now.height);
    }
    return scaled ? 1 : 0;
}

YResult RFBConnection::resizeFramebuffer(int64_t width, int64_t height)
{
    YResult result = updates_.picture().resize(width, height);
    if (result < 0) YLog(kRFBConnectionGeometryTag, this, kYLogLevelDebug, "failed to set physical size");
    return result;
}

// Divides pixels by points, so 2880 pixels across 1440 points give 2.0. Only the widths count; the
// heights play no part.
bool RFBConnection::applyScale(int64_t physicalWidth, int64_t logicalWidth)
{
    // Guards the division. The picture keeps its earlier scale, and the false makes applyGeometry
    // return 0 without firing onSizeChanged.
    if (logicalWidth <= 0) return false;
    const double scale = static_cast<double>(physicalWidth) / static_cast<double>(logicalWidth);
    YLog(kRFBConnectionGeometryTag, this, kYLogLevelDebug, "Applying scale %f", scale);
    updates_.picture().setScale(scale);
    return true;
}

void RFBConnection::applyTallFramebufferRule()
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> type = entry ? entry->serverType() : nullptr;
    if (!type || type->compareCString("x11vnc", kYStringEncodingUTF8) != 0 || !updates_.picture().layer())
        return;
    const YIntSize size = updates_.picture().lockedSize();
    // The height must exceed twice the width: 1280 by 2048 is left alone, while 1280 by 3072
    // passes 2560 and shows only its top 1280 by 1024.
    if (size.width <= 0 || size.height <= 2 * size.width) return;
    // x11vnc shows a screen taller than twice its width (a multi-head layout stacked downwards)
    // as one framebuffer; only its top screen is meant to be seen.
    if (MHVPRenderer* shownOn = renderer())
        shownOn->setDesktopRect(YMakeIntRect(0, 0, size.width, visibleHeightFor(size.width)));
}

// Server scaling --------------------------------------------------------------------------------

bool RFBConnection::supportsServerScaling() const
{
    RFBSettings* entry = rfbSettings();
    return entry && entry->canScaleOnServer();
}

double RFBConnection::serverScale() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return updates_.scale().wanted();
}

// Only records the wish and, where the settings allow it, schedules it; applyPendingScale sends
// the message later. The result is OK even for a server that cannot scale, and serverScale() then
// still reports the wanted value.
YResult RFBConnection::setServerScale(double scale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBConnectionServerScale& serverScale = updates_.scale();
    serverScale.want(scale);
    RFBSettings* entry = rfbSettings();
    // supportsServerScaling() is true only with settings present, so it has to come first: it
    // guards the use of entry after the &&.
    if (supportsServerScaling() && entry->isAppleServerScalingEnabled()) {
        YLog(kRFBConnectionGeometryTag, this, kYLogLevelDebug, "scheduling server scale change to %f",
             serverScale.wanted());
        serverScale.schedule();
    }
    return kYResultOK;
}

// The caller passes its held lock because the send further down releases the mutex while it writes
// to the network.
YResult RFBConnection::applyPendingScale(Lock& lock)
{
    if (!updates_.scale().isPending()) return kYResultOK;
    return applyServerScale(lock, updates_.scale().pendingScale());
}

YResult RFBConnection::applyServerScale(Lock& lock, double scale)
{
    // 0.96 becomes 1.0, and so does anything above 1; exactly 0.95 stays as it is.
    if (scale > kFullScaleThreshold) scale = 1.0;
    RFBSettings* entry = rfbSettings();
    YSmartPtr<RFBNetworkDest> dest = writer();
    // Returns before the pending scale is cleared, so a request made while there is no writer
    // stays pending for a later attempt.
    if (!entry || !dest) return kYResultNotReady;
    RFBConnectionServerScale& serverScale = updates_.scale();
    if (entry->isAppleServer10_4()) {
        // Cleared before the mutex is released for the send. Another thread may schedule a newer
        // scale during the write, and clearing afterwards would lose it.
        serverScale.clearPending();
        updates_.requests().setContinuous(false);
        return unlocked(lock, [&] { return dest->sendAppleSetServerScalingMessage(scale); });
    }
    YSmartPtr<YString> type = entry->serverType();
    if (type && type->compareCString("ultra", kYStringEncodingUTF8) == 0) {
        serverScale.clearPending();
        return unlocked(lock, [&] { return dest->sendUltraSetScaleFactorMessage(kUltraScaleFactor); });
    }
    serverScale.clearPending();
    // With a current scale of 2.0, a wanted 0.97 has become 1.0 above and sends nothing, while 0.5
    // is sent. With a current 0.5, a wanted 1.0 is sent too.
    const double current = updates_.picture().scale();
    // Unscaled already: the scale the server draws at is the one wanted, or full size is wanted
    // of a screen drawn at its own size or above (a high-resolution one).
    if (std::fabs(scale - current) < kScaleTolerance || (scale == 1.0 && current >= 1.0)) return kYResultOK;
    YResult result = unlocked(lock, [&] { return dest->sendAppleSetServerScalingMessage(scale); });
    // No update requests until the server's display information for the new scale.
    if (result >= 0) serverScale.setActive(true);
    return result;
}

// Continuous updates ----------------------------------------------------------------------------

YResult RFBConnection::turnContinuousUpdates(Lock& lock, bool on, YIntRect rect)
{
    // The local smart pointer holds the writer across the stretch where the mutex is released and
    // the session could change.
    YSmartPtr<RFBNetworkDest> dest = writer();
    if (!dest) return kYResultNotReady;
    // The message has 16-bit fields. A plain cast would wrap 70000 to 4464; clamping gives 65535,
    // and -5 gives 0.
    auto clamp = [](int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF)); };
    YResult result = unlocked(lock, [&] {
        return dest->sendAppleAutoFramebufferUpdateMessage(on ? 1 : 0, clamp(rect.x), clamp(rect.y), clamp(rect.width),
                                                           clamp(rect.height));
    });
    // The flag follows the message: after a failed send it keeps its previous value, so it does
    // not claim a mode the server was never asked for.
    if (result >= 0) updates_.requests().setContinuous(on);
    return result;
}

// Takes the size of the renderer's desktop rectangle, which is in points, and puts its origin at
// 0, 0. Without a renderer the result is empty.
YIntRect RFBConnection::wholeFramebuffer() const
{
    const YIntRect shown = renderer() ? renderer()->desktopRect() : YIntRect{};
    return YMakeIntRect(0, 0, shown.width, shown.height);
}

// Reads server messages until one brings both an update and display information. The mutex is free
// during each wait and each read, so input and cancelling can go on meanwhile.
YResult RFBConnection::awaitDisplayInfo(Lock& lock, RFBClient* client)
{
    for (;;) {
        // Checked again on each turn with the mutex held, since the state may have changed while
        // it was released.
        if (cancelledLocked()) return kYResultCancelled;
        YResult waited = unlocked(lock, [&] { return client->waitForServerData(kServerDataWait); });
        // Silence is not an error here: the loop waits on without an overall limit, until data, a
        // failure or a cancel ends it.
        if (waited == kYResultSocketEmpty || waited == kYResultTimeout) continue;
        if (waited < 0) return waited;
        bool update = false, displayInfo = false;
        YResult result = unlocked(lock, [&] { return client->processServerMessage(&update, &displayInfo); });
        // Noted before the result is checked, so an update that did arrive counts as the answer to
        // its request even if processing then reports a failure.
        if (update) updates_.requests().answeredByUpdate();
        if (result < 0) return result;
        if (update && displayInfo) return kYResultOK;
    }
}
