// The HVP session's optional interfaces: view resize, desktop size, screen locking and the
// recording of a live session; the keyboard kind and the file client of a file-transfer-only
// session.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kHVPInterfacesTag = "HVRemoteConnHVP";
constexpr int64_t kVideoFeatureScreenLock = 1;

} // namespace

int32_t HVRemoteConnectionHVP::keyboardKind() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YSmartPtr<YString> system = settings() ? settings()->hostOS() : nullptr;
    return system && YUTF8OrEmpty(system.get()) == std::string("macosx") ? 0 : 1;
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

void HVRemoteConnectionHVP::setSize(int64_t width, int64_t height)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!desktopSize_.isViewResizable()) return;
    YLog(kHVPInterfacesTag, this, kYLogLevelDebug, "setSize %d:%d", int(width), int(height));
    if (state_ == kHVPStatePlaying && displays_.main()->videoClient) displays_.main()->videoClient->setScreenSize(width, height);
}

void HVRemoteConnectionHVP::setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPInterfacesTag, this, kYLogLevelDebug, "desktop size %d:%d, normscale %f devscale %f", width, height, scale,
         retinaScale);
    if (lifecycle_.isCancelled()) return;
    if (MHVPRenderer* renderer = this->renderer()) renderer->setDesktopRect(YIntRect{0, 0, width, height});
    // Only the question of state 6 is answered with the next start-up step.
    if (state_ == kHVPStateWaitDesktopSize) preAuthNotify();
}

bool HVRemoteConnectionHVP::isScreenLockingSupported() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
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

YResult HVRemoteConnectionHVP::requestScreenLock(bool locked, const YString* message)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (screenLock_.request(locked, message, state_ >= kHVPStateChannelsReady && displays_.main()->videoClient))
        return displays_.main()->videoClient->lockScreen(locked ? 1 : 0, screenLock_.message());
    return kYResultFail;
}

void HVRemoteConnectionHVP::startRecording(YOutputStream* stream)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !stream) return;
    recording_ = YMake<HVPRecording>(stream);
    // A running session starts over, so that the recording sees every channel open.
    if (state_ > kHVPStateIdle) reconnect(false, false, nullptr);
}

void HVRemoteConnectionHVP::finishRecording()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    finishRecordingLocked();
    // The connected time goes on counting for a later recording.
    if (link_.client() && state_ > kHVPStateIdle) connectedTime_.start();
}

YSmartPtr<YObject> HVRemoteConnectionHVP::fileClient() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.object();
}

bool HVRemoteConnectionHVP::isFileTransferBusy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.isBusy();
}

bool HVRemoteConnectionHVP::isFileTransferReady() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.client() && state_ == kHVPStatePlaying;
}

int32_t HVRemoteConnectionHVP::closeDenialReason() const
{
    return isFileTransferBusy() ? 1 : 0;
}

YSmartPtr<YString> HVRemoteConnectionHVP::errorMessage() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return errorDetail_.text();
}

