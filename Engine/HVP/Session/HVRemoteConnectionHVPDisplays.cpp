// The HVP session's remote displays: the main video client's desktop layout, shown as one display
// or as all of them side by side (each further one with a video client of its own), the start
// requests with their sizes, the display list published into the settings, the layers kept on
// screen across a reconnect, and the cursor and lock-screen events of the main stream. Also the
// desktop size: the custom size asked of the view once the channels are ready, the view's resize
// and the server scale; and the screen lock the user asks for.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoDisplaySetup.h"
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVDisplayMode.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr const char* kHVPDisplaysTag = "HVRemoteConnHVP";
constexpr int64_t kMediaWidth = 1;
constexpr int64_t kMediaHeight = 2;
constexpr int64_t kVideoFeatureScreenLock = 1;
// Upper bound on the layout positions whose mode applyDisplayModes compares: with 10 the keys run
// from hvp.display0ModeID to hvp.display9ModeID, and a display at position 10 is passed over.
constexpr uint64_t kHVPDisplaysModeKeys = 10;

void hvpDisplaysSet(YMutableDictionary* entry, const char* key, YObject* value)
{
    entry->setObjectForKey(value, YStr(key).get());
}

YSmartPtr<YMutableDictionary> hvpDisplaysModeEntry(const HVDisplayMode* mode)
{
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    hvpDisplaysSet(entry.get(), "modeId", YNumber::numberWithUnsignedInt(mode->modeID()).get());
    hvpDisplaysSet(entry.get(), "physicalWidth", YNumber::numberWithInt(int32_t(mode->physicalWidth())).get());
    hvpDisplaysSet(entry.get(), "physicalHeight", YNumber::numberWithInt(int32_t(mode->physicalHeight())).get());
    hvpDisplaysSet(entry.get(), "logicalWidth", YNumber::numberWithInt(int32_t(mode->logicalWidth())).get());
    hvpDisplaysSet(entry.get(), "logicalHeight", YNumber::numberWithInt(int32_t(mode->logicalHeight())).get());
    hvpDisplaysSet(entry.get(), "scale", YNumber::numberWithDouble(mode->scale()).get());
    hvpDisplaysSet(entry.get(), "refreshRate", YNumber::numberWithInt(int32_t(mode->refreshRate())).get());
    hvpDisplaysSet(entry.get(), "interlaced", YNumber::numberWithBool(mode->interlaced()).get());
    return entry;
}

// The id is unsigned so that the whole-desktop entry can carry 0xFFFFFFFF, which has the same bits
// as the -1 activeDisplayID gives when no single display is chosen.
YSmartPtr<YMutableDictionary> hvpDisplaysEntry(uint32_t id, int64_t width, int64_t height)
{
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    hvpDisplaysSet(entry.get(), "displayId", YNumber::numberWithUnsignedInt(id).get());
    hvpDisplaysSet(entry.get(), "width", YNumber::numberWithInt(int32_t(width)).get());
    hvpDisplaysSet(entry.get(), "height", YNumber::numberWithInt(int32_t(height)).get());
    return entry;
}

} // namespace

// Main and further clients get different layout and frame handlers, since the shared layout and
// the session state follow the main stream. Cursor and lock-screen callbacks are bound for the
// main client alone, so a further stream does not move the cursor.
void HVRemoteConnectionHVP::bindVideoClient(HVPVideoClient* video, bool main)
{
    if (main) {
        video->displayInfoCallback.add(this, &HVRemoteConnectionHVP::onMainDisplayInfo);
        video->stateChangeCallback.add(this, &HVRemoteConnectionHVP::onVideoStateChange);
        video->newFrameCallback.add(this, &HVRemoteConnectionHVP::onMainNewFrame);
        video->cursorImageCallback.add(this, &HVRemoteConnectionHVP::onVideoCursorImage);
        video->cursorLocationCallback.add(this, &HVRemoteConnectionHVP::onVideoCursorLocation);
        video->cursorVisibilityCallback.add(this, &HVRemoteConnectionHVP::onVideoCursorVisibility);
        video->lockScreenStatusCallback.add(this, &HVRemoteConnectionHVP::onLockScreenStatus);
    } else {
        video->displayInfoCallback.add(this, &HVRemoteConnectionHVP::onOtherDisplayInfo);
        video->newFrameCallback.add(this, &HVRemoteConnectionHVP::onOtherNewFrame);
    }
    video->mediaTypeCallback.add(this, &HVRemoteConnectionHVP::onMediaType);
    video->startVideoCallback.add(this, &HVRemoteConnectionHVP::onRecordedStartVideo);
    video->errorCallback.add(this, &HVRemoteConnectionHVP::onVideoFailed);
}

// Takes the agent's layout and decides by state what follows. While playing or waiting for a frame
// it publishes the layout and restarts the video; in the client-started state it notes the answer,
// and onChannelsReady acts on the layout later.
void HVRemoteConnectionHVP::onMainDisplayInfo(HVPVideoClient* video, HVPVideoDisplaySetup* setup)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A callback can arrive after cancelling or from a client that is no longer the main one, so
    // both are checked under the mutex before any state changes.
    if (lifecycle_.isCancelled() || !setup || displays_.main()->videoClient.get() != video) return;
    // A layout without displays changes nothing.
    if (!setup->displays || setup->displays->count() == 0) return;
    if (!renderer()) {
        // The renderer is made by class name on the first layout. If the factory gives null or
        // another type, no renderer is set and the later steps go on without one, which is why
        // they test it.
        YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
        if (MHVPRenderer* created = made ? YCastPtr<MHVPRenderer>(made.get()) : nullptr) setRenderer(created);
    }
    const YIntRect p = setup->physicalRect, l = setup->logicalRect;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "Got display info phys %d:%d %d:%d log %d:%d %d:%d hasCustom %d",
         int(p.x), int(p.y), int(p.width), int(p.height), int(l.x), int(l.y), int(l.width), int(l.height), setup->hasCustom ? 1 : 0);
    layout_.take(setup);
    displays_.main()->hasLayout = true;
    displays_.main()->videoStarted = false;
    displays_.main()->frameReceived = false;
    if (state_ == kHVPStatePlaying || state_ == kHVPStateWaitNextFrame) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "di in playing or waitnextframe");
        // Publishing has to come before startVideo: it leads to reconfigureDisplays, which sets
        // the main display id and the renderer's desktop rectangle that startVideo reads. The
        // other way round the request would carry the id and size of the previous layout.
        publishDisplayList();
        fire(onSettingsChanged);
        setState(kHVPStateWaitNextFrame);
        startVideo();
    } else if (state_ == kHVPStateWaitFirstFrame) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "di in waitfirstframe");
        publishDisplayList();
        fire(onSettingsChanged);
        startVideo();
    } else if (state_ == kHVPStateClientStarted) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "di in clientstarted");
        displays_.markLayoutSeenAtStart();
        checkChannelsReady();
    }
}

// The setup argument is unused: sizes come from layout_, which the main client's layout fills.
// This event marks the display as ready to start, and updateDisplaySizes then sends the request
// for it.
void HVRemoteConnectionHVP::onOtherDisplayInfo(HVPVideoClient* video, HVPVideoDisplaySetup*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVRemoteDisplay* display = lifecycle_.isCancelled() ? nullptr : displayForVideoClient(video);
    if (!display || display->main) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "didReceiveDisplayInfoOther for display %x", unsigned(display->displayID));
    display->hasLayout = true;
    display->videoStarted = false;
    display->frameReceived = false;
    updateDisplaySizes();
}

void HVRemoteConnectionHVP::onVideoStateChange(bool resizable)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    // desktopSize_ follows the flag both ways, while the settings key is written when the view
    // becomes resizable and is left as it is otherwise.
    desktopSize_.setViewResizable(resizable);
    if (resizable && hvp()) hvp()->setBool(true, YStr("isViewResizeable").get());
    fire(onSettingsChanged);
}

// Sets the scale of the display's framebuffer once the stream's frame size is known, then lets the
// stream go on. It serves main and further displays, so the display is looked up by its client.
void HVRemoteConnectionHVP::onMediaType(HVPVideoClient* video, YMediaType* type)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVRemoteDisplay* display = lifecycle_.isCancelled() || !type ? nullptr : displayForVideoClient(video);
    if (!display) return;
    const int64_t width = type->longAttribute(kMediaWidth), height = type->longAttribute(kMediaHeight);
    MHVPRenderer* renderer = this->renderer();
    if (layout_.hasCustomModes() && renderer) {
        renderer->setDesktopRect(YIntRect{0, 0, width, height});
        if (displays_.main()->videoClient) displays_.main()->videoClient->setDisplayRect(YIntRect{0, 0, width, height});
    }
    const int64_t shown = renderer ? renderer->desktopRect().width : 0;
    // The scale is frame width over desktop width, capped at 1: a 960 wide frame on a 1920 wide
    // desktop gives 0.5, and 3840 on 1920 gives 1 rather than 2. A missing renderer or zero width
    // gives 1, which also avoids dividing by zero.
    display->framebuffer->setScale(shown > 0 ? std::min(1.0, double(width) / double(shown)) : 1.0);
    video->resume();
}

void HVRemoteConnectionHVP::onMainNewFrame(HVPVideoClient* video)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The explicit null test matters when the main display has no client: both pointers would then
    // be null and compare equal.
    if (lifecycle_.isCancelled() || displays_.main()->videoClient.get() != video || !video) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "didReceiveNewFrame for main display %x", unsigned(displays_.main()->displayID));
    // A waiting lock request goes out once the agent has said that locking is available; until
    // then it keeps waiting rather than being dropped.
    bool lockNow = false;
    if (screenLock_.takeRequestForFrame(&lockNow)) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "we have pending screen lock, applying");
        video->lockScreen(lockNow ? 1 : 0, screenLock_.message());
    }
    displays_.main()->frameReceived = true;
    // The old layers may go now because the new stream has something to show; dropping them sooner
    // would leave a gap on screen.
    dropSavedLayers();
    lifecycle_.markEstablished();
    if (state_ == kHVPStatePlaying || state_ == kHVPStateWaitNextFrame) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "didReceiveNewFrame");
        video->resume();
    } else if (state_ == kHVPStateWaitFirstFrame && lifecycle_.isReconnecting()) {
        finishReconnect();
        video->resume();
    } else if (state_ == kHVPStateWaitFirstFrame) {
        displays_.main()->framebuffer->setComplete(true);
        setState(kHVPStateValidate);
        fire(onFramebufferValidated);
    }
}

void HVRemoteConnectionHVP::onOtherNewFrame(HVPVideoClient* video)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVRemoteDisplay* display = lifecycle_.isCancelled() ? nullptr : displayForVideoClient(video);
    if (!display || display->main) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "didReceiveNewFrame for display %x", unsigned(display->displayID));
    display->frameReceived = true;
    video->resume();
}

void HVRemoteConnectionHVP::onVideoCursorImage(HVPVideoClient* video, YBitmap* image, int64_t hotX, int64_t hotY, double scale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || displays_.main()->videoClient.get() != video) return;
    setCursor(image, YIntPoint{hotX, hotY}, scale);
    fire(onCursorImage, image, hotX, hotY, scale);
}

void HVRemoteConnectionHVP::onVideoCursorLocation(HVPVideoClient* video, double x, double y)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || displays_.main()->videoClient.get() != video) return;
    // The cast cuts the fraction off toward zero: 12.9 becomes 12 and -0.5 becomes 0. The stored
    // position and the event get the same whole numbers.
    setPointerPosition(YIntPoint{int64_t(x), int64_t(y)});
    fire(onCursorPosition, int64_t(x), int64_t(y));
}

void HVRemoteConnectionHVP::onVideoCursorVisibility(HVPVideoClient* video, bool visible)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || displays_.main()->videoClient.get() != video) return;
    fire(onCursorVisibility, visible ? 1 : 0);
}

void HVRemoteConnectionHVP::onLockScreenStatus(HVPVideoClient* video, bool locked, bool available)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || displays_.main()->videoClient.get() != video) return;
    // takeStatus decides whether the status is to be reported; on false the listeners hear
    // nothing.
    if (!screenLock_.takeStatus(locked, available)) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "update lock screen status: locked %d, avail %d.", locked ? 1 : 0, available ? 1 : 0);
    if (!onLockStateChanged.isEmpty()) onLockStateChanged.call(locked);
}

YIntSize HVRemoteConnectionHVP::scaledPhysicalSize(const HVDisplayInfo* info) const
{
    return desktopSize_.scaled(YIntSize{info->physicalRect().width, info->physicalRect().height},
                               hvp() && hvp()->boolForKey(YStr("hvp.enableScaling").get()));
}

// Starts or restarts the main stream and then the further ones. Its callers hold the session
// mutex, and the layout has to be applied already, since the main display id and the desktop
// rectangle are taken as they stand. A recording gets an output instead of a start request.
void HVRemoteConnectionHVP::startVideo()
{
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "starting video");
    const int64_t quality = qualityLevelIndex();
    displays_.main()->videoStarted = true;
    displays_.main()->frameReceived = false;
    HVPVideoClient* video = displays_.main()->videoClient.get();
    MHVPRenderer* renderer = this->renderer();
    if (video && isPlayback()) {
        video->setOutput(displays_.main()->framebuffer.get(), renderer);
    } else if (video && desktopSize_.usesCustomSize()) {
        // The custom size travels through the renderer: setDesktopSize puts the view's answer into
        // its desktop rectangle, which serves here as both the requested size and the target
        // rectangle. Without a renderer all four numbers are 0.
        const YIntRect rect = renderer ? renderer->desktopRect() : YIntRect{};
        video->sendStartVideo(displays_.main()->framebuffer.get(), uint32_t(displays_.main()->displayID), rect.width, rect.height,
                              quality, rect, renderer);
    } else if (video) {
        if (HVDisplayInfo* info = displayInfoForID(displays_.main()->displayID)) {
            const YIntSize size = scaledPhysicalSize(info);
            YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "resulting physical %d:%d for main display", int(size.width), int(size.height));
            // The stream size is in scaled physical pixels, but the rectangle is in logical units
            // and starts at 0,0 whatever the display's place in the layout.
            video->sendStartVideo(displays_.main()->framebuffer.get(), uint32_t(info->displayID()), size.width, size.height, quality,
                                  YIntRect{0, 0, info->logicalRect().width, info->logicalRect().height}, renderer);
        }
    }
    for (uint64_t i = 0; i < displays_.others()->count(); ++i)
        if (HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i))) {
            // Clearing the flags first makes updateDisplaySizes start these streams again; it
            // skips a display whose video counts as started.
            display->videoStarted = false;
            display->frameReceived = false;
        }
    updateDisplaySizes();
    pointInputAt(displays_.main()->displayID);
}

// Starts the further displays that have a layout and a client and are not started yet, so it can
// be called repeatedly: displays already started are left alone. It runs when a further layout
// arrives and near the end of startVideo.
void HVRemoteConnectionHVP::updateDisplaySizes()
{
    const int64_t quality = qualityLevelIndex();
    for (uint64_t i = 0; i < displays_.others()->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i));
        if (!display || !display->hasLayout || display->videoStarted || !display->videoClient) continue;
        display->videoStarted = true;
        display->frameReceived = false;
        if (isPlayback()) {
            // A recording is not asked for a size, so the client is just connected to its
            // framebuffer and no start request is sent.
            display->videoClient->setOutput(display->framebuffer.get(), renderer());
            continue;
        }
        HVDisplayInfo* info = displayInfoForID(display->displayID);
        if (!info) continue;
        YIntSize size{info->physicalRect().width, info->physicalRect().height};
        if (!desktopSize_.usesCustomSize()) size = scaledPhysicalSize(info);
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "resulting physical %d:%d for display %d", int(size.width), int(size.height),
             int(display->displayID));
        display->videoClient->sendStartVideo(display->framebuffer.get(), uint32_t(display->displayID), size.width, size.height,
                                             quality, YIntRect{0, 0, info->logicalRect().width, info->logicalRect().height},
                                             renderer());
    }
}

// Writes the layout into the settings as a list of displays with their modes, then applies it to
// the clients through reconfigureDisplays. Without settings or a layout it does neither.
void HVRemoteConnectionHVP::publishDisplayList()
{
    HVPSettings* entry = hvp();
    if (!entry || !layout_.displays()) return;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    // The first entry stands for the whole desktop under id 0xFFFFFFFF, so a layout of two
    // displays gives a list of three.
    list->addObject(hvpDisplaysEntry(0xFFFFFFFFu, layout_.physicalDesktop().width, layout_.physicalDesktop().height).get());
    const int32_t active = entry->activeDisplayID();
    bool activeFound = false;
    for (uint64_t i = 0; i < layout_.displayCount(); ++i) {
        HVDisplayInfo* info = layout_.displayAt(i);
        if (!info) continue;
        YSmartPtr<YMutableDictionary> item =
            hvpDisplaysEntry(uint32_t(info->displayID()), info->physicalRect().width, info->physicalRect().height);
        YSmartPtr<YMutableArray> modes = YMutableArray::array();
        if (YSmartPtr<YArray> all = info->modes())
            for (uint64_t m = 0; m < all->count(); ++m)
                if (HVDisplayMode* mode = YCastPtr<HVDisplayMode>(all->objectAtIndex(m)))
                    modes->addObject(hvpDisplaysModeEntry(mode).get());
        hvpDisplaysSet(item.get(), "modes", modes.get());
        list->addObject(item.get());
        // Stored by position in the layout, not by display id; applyDisplayModes builds its keys
        // from the same position. A display without a current mode gets 0xFFFFFFFF.
        entry->setDisplayModeID(int64_t(i), info->currentMode() ? info->currentModeID() : 0xFFFFFFFFu);
        activeFound = activeFound || info->displayID() == active;
    }
    entry->setDisplayList(list.get());
    // A choice that the new layout no longer has falls back to the whole desktop: with 5 chosen
    // and displays 1 and 2 present, the setting becomes -1. This comes before reconfigureDisplays,
    // whose live path reads the setting again through activeDisplayID.
    if (!activeFound) entry->setActiveDisplayID(-1);
    reconfigureDisplays(isPlayback());
}

void HVRemoteConnectionHVP::reconfigureDisplays(bool playback)
{
    if (!layout_.displays() || layout_.displayCount() == 0) return;
    if (playback)
        reconfigurePlayback();
    else
        reconfigureLive();
}

// Rebuilds the displays from the layout. The further ones are stopped and discarded even when the
// layout is unchanged, while the main display object is kept and gets a new id and rectangle.
void HVRemoteConnectionHVP::reconfigureLive()
{
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "Reconfiguring displays");
    if (displays_.main()->videoClient) displays_.main()->videoClient->removeLayers();
    for (uint64_t i = 0; i < displays_.others()->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i));
        if (display && display->videoClient) display->videoClient->stop();
    }
    displays_.others()->removeAllObjects();
    const int32_t active = activeDisplayID();
    MHVPRenderer* renderer = this->renderer();
    int64_t width = 0, height = 0;
    // The displays are shown side by side when none is chosen and there is more than one. The
    // desktop rectangle is then the whole logical layout, and each display keeps its own place in
    // it.
    if (active == -1 && layout_.displayCount() > 1) {
        if (renderer) renderer->setDesktopRect(layout_.logicalDesktop());
        displays_.main()->displayID = int32_t(layout_.mainDisplayID());
        width = layout_.logicalDesktop().width;
        height = layout_.logicalDesktop().height;
        for (uint64_t i = 0; i < layout_.displayCount(); ++i) {
            HVDisplayInfo* info = layout_.displayAt(i);
            if (!info) continue;
            if (info->displayID() == displays_.main()->displayID) {
                if (displays_.main()->videoClient) displays_.main()->videoClient->setDisplayRect(info->logicalRect());
            } else {
                startAdditionalVideo(info, -1);
            }
        }
    } else {
        HVDisplayInfo* info = active == -1 ? layout_.displayAt(0) : displayInfoForID(active);
        if (!info) return;
        // The display is moved to the origin, since it is the whole desktop now: logical 1920,0
        // 1280x720 becomes 0,0 1280x720.
        const YIntRect shown{0, 0, info->logicalRect().width, info->logicalRect().height};
        if (renderer) renderer->setDesktopRect(shown);
        displays_.main()->displayID = info->displayID();
        if (displays_.main()->videoClient) displays_.main()->videoClient->setDisplayRect(shown);
        width = shown.width;
        height = shown.height;
    }
    reportSize(width, height);
}

// Unlike reconfigureLive this stops and removes nothing: it places the clients that exist, and the
// display chosen in the settings plays no part. One further display with an id other than -1 is
// enough to show the whole layout.
void HVRemoteConnectionHVP::reconfigurePlayback()
{
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "Reconfiguring displays (playback)");
    MHVPRenderer* renderer = this->renderer();
    bool recordedOthers = false;
    for (uint64_t i = 0; i < displays_.others()->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i));
        recordedOthers = recordedOthers || (display && display->displayID != -1);
    }
    int64_t width = 0, height = 0;
    if (recordedOthers) {
        if (renderer) renderer->setDesktopRect(layout_.logicalDesktop());
        displays_.main()->displayID = int32_t(layout_.mainDisplayID());
        width = layout_.logicalDesktop().width;
        height = layout_.logicalDesktop().height;
        for (uint64_t i = 0; i < layout_.displayCount(); ++i) {
            HVDisplayInfo* info = layout_.displayAt(i);
            if (!info) continue;
            if (info->displayID() == displays_.main()->displayID) {
                if (displays_.main()->videoClient) displays_.main()->videoClient->setDisplayRect(info->logicalRect());
            } else if (HVRemoteDisplay* display = displayForID(info->displayID()); display && display->videoClient) {
                display->videoClient->setDisplayRect(info->logicalRect());
            }
        }
    } else {
        HVDisplayInfo* info = displayInfoForID(displays_.main()->displayID);
        // The main display's id can be missing from the layout, for example while it is still -1,
        // and then the first display stands in.
        if (!info) info = layout_.displayAt(0);
        if (!info) return;
        const YIntRect shown{0, 0, info->logicalRect().width, info->logicalRect().height};
        if (renderer) renderer->setDesktopRect(shown);
        displays_.main()->displayID = info->displayID();
        if (displays_.main()->videoClient) displays_.main()->videoClient->setDisplayRect(shown);
        width = shown.width;
        height = shown.height;
    }
    reportSize(width, height);
}

void HVRemoteConnectionHVP::reportSize(int64_t width, int64_t height)
{
    if (layout_.takeReportedSize(width, height)) fire(onSizeChanged, width, height);
}

// The scale takes effect through the size in a start request, so a new value needs a restart of
// the video. That is done here when scaling is enabled and the session is in validation or a later
// state, neither cancelled nor reconnecting. The result is 0 in either case.
YResult HVRemoteConnectionHVP::setServerScale(double scale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Values above 1 are cut to 1, so the stream is not enlarged: 1.5 becomes 1 and 0.5 stays.
    scale = std::min(scale, 1.0);
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "set server scale %f", scale);
    if (desktopSize_.takeServerScale(scale)) {
        if (hvp() && hvp()->boolForKey(YStr("hvp.enableScaling").get()) && state_ >= kHVPStateValidate && !lifecycle_.isCancelled() &&
            !lifecycle_.isReconnecting())
            startVideo();
    }
    return 0;
}

// Takes the layers from the clients and holds them until dropSavedLayers removes them from the
// renderer, which onMainNewFrame asks for once a new frame is in.
void HVRemoteConnectionHVP::saveLayers()
{
    // A second call before the drop keeps the first set. Replacing it would lose the references
    // with which the renderer is asked to remove the old layers.
    if (savedLayers_) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "saving layers");
    savedLayers_ = YMutableArray::array();
    auto take = [this](HVPVideoClient* video) {
        if (!video) return;
        if (YSmartPtr<HVPLayer> layer = video->takeLayer()) savedLayers_->addObject(layer.get());
    };
    take(displays_.main()->videoClient.get());
    for (uint64_t i = 0; i < displays_.others()->count(); ++i)
        if (HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i)))
            take(display->videoClient.get());
}

void HVRemoteConnectionHVP::dropSavedLayers()
{
    if (!savedLayers_) return;
    if (MHVPRenderer* renderer = this->renderer()) {
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "dropping saved layers");
        for (uint64_t i = 0; i < savedLayers_->count(); ++i)
            if (HVPLayer* layer = YCastPtr<HVPLayer>(savedLayers_->objectAtIndex(i))) renderer->removeLayer(layer);
    }
    savedLayers_ = nullptr;
}

HVRemoteDisplay* HVRemoteConnectionHVP::displayForVideoClient(HVPVideoClient* video) const
{
    return displays_.forVideoClient(video);
}

HVRemoteDisplay* HVRemoteConnectionHVP::displayForID(int32_t displayID) const
{
    return displays_.forID(displayID);
}

HVDisplayInfo* HVRemoteConnectionHVP::displayInfoForID(int32_t displayID) const
{
    return layout_.displayForID(displayID);
}

// Gives the chosen display if the layout has it, else -1. Settings can name a display that is
// gone, so a result other than -1 is one that displayInfoForID has found.
int32_t HVRemoteConnectionHVP::activeDisplayID() const
{
    const int32_t active = hvp() ? hvp()->activeDisplayID() : -1;
    return active != -1 && displayInfoForID(active) ? active : -1;
}

// Missing settings or an unknown level give 0.
int64_t HVRemoteConnectionHVP::qualityLevelIndex() const
{
    const std::string level = hvp() ? YUTF8OrEmpty(hvp()->stringForKey(YStr("hvp.qualityLevel").get()).get()) : "";
    if (level == "hvp.qualityLevel.balanced") return 1;
    if (level == "apple.qualityLevel.sharp") return 2;
    return 0;
}

bool HVRemoteConnectionHVP::isViewResizeable() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return desktopSize_.isViewResizable();
}

YIntSize HVRemoteConnectionHVP::sizeForProposedSize(int64_t, int64_t, YIntSize size) const
{
    return size;
}

YIntSize HVRemoteConnectionHVP::resizeHint(int64_t, int64_t, int64_t newWidth, int64_t newHeight) const
{
    return YIntSize{newWidth, newHeight};
}

// Passes the view's new size to the main client while playing. In other states the size is
// dropped, not stored for later.
void HVRemoteConnectionHVP::setSize(int64_t width, int64_t height)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!desktopSize_.isViewResizable()) return;
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "setSize %d:%d", int(width), int(height));
    if (state_ == kHVPStatePlaying && displays_.main()->videoClient) displays_.main()->videoClient->setScreenSize(width, height);
}

void HVRemoteConnectionHVP::setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "desktop size %d:%d, normscale %f devscale %f", width, height, scale,
         retinaScale);
    if (lifecycle_.isCancelled()) return;
    // The rectangle is stored in whatever state the session is, and before start-up goes on,
    // because startVideo reads it as the custom size.
    if (MHVPRenderer* renderer = this->renderer()) renderer->setDesktopRect(YIntRect{0, 0, width, height});
    // Only the question of state 6 is answered with the next start-up step.
    if (state_ == kHVPStateWaitDesktopSize) preAuthNotify();
}

bool HVRemoteConnectionHVP::isScreenLockingSupported() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The comparison relies on the order of the state constants: a state placed after
    // channels-ready must also be one in which the main client's features can be asked for.
    if (state_ < kHVPStateChannelsReady || !displays_.main()->videoClient) return false;
    const std::vector<int64_t> features = displays_.main()->videoClient->serverFeatures();
    return std::find(features.begin(), features.end(), kVideoFeatureScreenLock) != features.end();
}

bool HVRemoteConnectionHVP::isScreenLockStateKnown() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return screenLock_.isStateKnown();
}

bool HVRemoteConnectionHVP::isScreenLocked() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return screenLock_.isLocked();
}

void HVRemoteConnectionHVP::setScreenLocked(bool locked, const YString* message)
{
    requestScreenLock(locked, message);
}

// Sends the request at once when screenLock_ agrees, which it decides knowing whether the channels
// are ready and a client exists. The failure result means that nothing was sent now; a request
// that is kept waiting can still go out with a later frame in onMainNewFrame.
YResult HVRemoteConnectionHVP::requestScreenLock(bool locked, const YString* message)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (screenLock_.request(locked, message, state_ >= kHVPStateChannelsReady && displays_.main()->videoClient))
        return displays_.main()->videoClient->lockScreen(locked ? 1 : 0, screenLock_.message());
    return kYResultFail;
}

// Picks the start-up path. Without custom modes the layout is published and start-up goes on. With
// them the view may be asked for a size first, and start-up then pauses until setDesktopSize
// brings the answer.
void HVRemoteConnectionHVP::onChannelsReady()
{
    if (lifecycle_.isCancelled() || (link_.client() && link_.client()->isCancelled())) return;
    if (layout_.hasCustomModes()) {
        if (!desktopSize_.useCustomSize()) {
            preAuthNotify();
        } else {
            // The state is set before the event is fired, because setDesktopSize takes the next
            // step in this state alone; an answer met by the old state would leave the session
            // waiting.
            setState(kHVPStateWaitDesktopSize);
            fire(onCurrentSizeRequest);
        }
    } else {
        publishDisplayList();
        preAuthNotify();
    }
    // Sound of a live session starts here even while the desktop size is still awaited.
    if (!isPlayback()) startSound(-1);
}

double HVRemoteConnectionHVP::serverScale() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return desktopSize_.serverScale();
}

YIntSize HVRemoteConnectionHVP::desktopLayoutSize() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return YIntSize{layout_.logicalDesktop().width, layout_.logicalDesktop().height};
}

// A new mode is asked of the agent; the copy keeps the old one until the agent's layout says so.
void HVRemoteConnectionHVP::applyDisplayModes(HVPSettings* current, HVPSettings* changed)
{
    HVPVideoClient* video = displays_.main() ? displays_.main()->videoClient.get() : nullptr;
    if (!video || !layout_.displays()) return;
    // The position picks the settings key and the display id goes into the request: a display with
    // id 42 at position 1 is compared under hvp.display1ModeID and changed as 42.
    for (uint64_t i = 0; i < layout_.displayCount() && i < kHVPDisplaysModeKeys; ++i) {
        HVDisplayInfo* info = layout_.displayAt(i);
        if (!info) continue;
        YSmartPtr<YString> key = YStr(("hvp.display" + std::to_string(i) + "ModeID").c_str());
        YSmartPtr<YNumber> now = YCast<YNumber>(current->valueForKey(key.get()).get());
        YSmartPtr<YNumber> wanted = YCast<YNumber>(changed->valueForKey(key.get()).get());
        // An absent or non-numeric value on either side is passed over, as is an unchanged one.
        if (!now || !wanted || now->longLongValue() == wanted->longLongValue()) continue;
        YLog(kHVPDisplaysTag, this, kYLogLevelDebug, "Setting new display mode: %x -> %x", unsigned(now->longLongValue()),
             unsigned(wanted->longLongValue()));
        video->setDisplayMode(uint32_t(info->displayID()), uint32_t(wanted->longLongValue()));
    }
}

// What a new connection starts from: no frame yet, the desktop size not asked, no further displays.
void HVRemoteConnectionHVP::resetDisplays()
{
    // Takes back the mark that the first frame sets in onMainNewFrame.
    displays_.main()->framebuffer->setComplete(false);
    desktopSize_.reset();
    // Clears the layout flag, so the layout of the earlier connection does not count as an answer
    // for the new one.
    displays_.reset();
}
