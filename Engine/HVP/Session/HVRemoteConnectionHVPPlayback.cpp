// Playback of a session recording by the HVP session: the recorded channel openings start video
// and sound clients on their recorded channels, the closings stop them, a reconnect marker
// continues the same stream after a fast reconnect, and the end is told to the user interface.
// Also the player's controls, and the sound channel whose speed and volume follow them: the
// agent's sound, started once the channels are ready when the entry asks for it and stopped when
// the user turns it off, or a recording's.

#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTimer.h"

#include <cstring>
#include <mutex>

namespace {

constexpr const char* kHVPPlaybackTag = "HVRemoteConnHVP";

// Compares just the first five bytes, so a description that goes on after the name still matches.
// Null or shorter descriptions are turned away before memcmp could read past their end. The name
// passed in must have at least five characters, as "VIDEO" and "SOUND" do.
bool hvpPlaybackChannelIs(const YData* description, const char* name)
{
    return description && description->length() >= 5 && std::memcmp(description->bytes(), name, 5) == 0;
}

} // namespace

// A VIDEO opening goes to the main display while that has no video client, and to an additional
// display otherwise, so the order of the openings decides which picture is the main one. The
// channel number is handed on because the clients read their data from that recorded channel.
void HVRemoteConnectionHVP::onRecordedChannelOpen(uint64_t channel, YData* description)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !link_.source()) return;
    if (hvpPlaybackChannelIs(description, "VIDEO")) {
        if (displays_.main()->videoClient) {
            YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "recorded open chan %d, adding other display", int(channel));
            startAdditionalVideo(nullptr, int64_t(channel));
        } else {
            startMainVideo(int64_t(channel));
        }
    } else if (hvpPlaybackChannelIs(description, "SOUND")) {
        startSound(int64_t(channel));
    }
    // Reached for channels of other names too, and when startSound declined to start. It comes
    // after the start calls, so a new client is in place before the source is told to go on.
    link_.source()->resume();
}

// Looks for the channel among the additional displays first, then at the main video, then at the
// sound. An additional display is removed together with its client, while the main display stays
// and only its client is stopped.
void HVRemoteConnectionHVP::onRecordedChannelClose(uint64_t channel)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !link_.source()) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "recorded close of channel %d", int(channel));
    const int64_t number = int64_t(channel);
    for (uint64_t i = 0; i < displays_.others()->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i));
        // Entries without a video client are skipped before the channel number is asked of it.
        if (!display || !display->videoClient || display->videoClient->channelNumber() != number) continue;
        YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "closing disp %x", unsigned(display->displayID));
        display->videoClient->stop();
        // The list may hold the last reference, so the display is stopped before this and not
        // touched after it. Removal also shifts the later indexes, which does no harm because the
        // method returns without continuing the loop.
        displays_.others()->removeObjectAtIndex(i);
        link_.source()->resume();
        return;
    }
    if (displays_.main()->videoClient && displays_.main()->videoClient->channelNumber() == number) {
        YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "closing main video channel");
        displays_.main()->videoClient->stop();
    } else if (soundClient_ && soundClient_->channelNumber() == number) {
        YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "closing main sound channel");
        soundClient_->stop();
        // Cleared so that a later SOUND opening can start a new client: startSound does nothing
        // while one is set.
        soundClient_ = nullptr;
    } else {
        YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "channel %d for close is not found", int(channel));
    }
    link_.source()->resume();
}

// The display is found by its video client, not by its id, since the recorded start request is
// what supplies the id here. An unknown client is ignored and not resumed.
void HVRemoteConnectionHVP::onRecordedStartVideo(HVPVideoClient* video, uint32_t displayID)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "got recorded startvideo for display %x", displayID);
    HVRemoteDisplay* display = displayForVideoClient(video);
    if (!display) {
        YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "display with video client not found, ignoring start video");
        return;
    }
    display->displayID = int32_t(displayID);
    // An id without display information leaves the rectangle as it was; the video is resumed all
    // the same. The rectangle is set first so that the resumed client already has it.
    if (HVDisplayInfo* info = displayInfoForID(int32_t(displayID))) video->setDisplayRect(info->logicalRect());
    video->resume();
    reconfigureDisplays(true);
}

// The marker travels as a result code through handleError, not through the handleErrorOrDefer that
// onPlaybackError uses.
void HVRemoteConnectionHVP::onRecordedReconnect()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "recorded reconnect");
    // Part of the recording's flow, so handled at once, also while paused.
    handleError(kYResultHVPReconnectMarker);
}

// The listener is called with the session mutex held. A state below kHVPStateValidate stands for
// no picture shown yet, and the check of cutShortTimer_ keeps a second end event from scheduling
// another timer while one is pending.
void HVRemoteConnectionHVP::onRecordedEOF()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "recorded EOF");
    if (!playbackControl_.onPlaybackEnded.isEmpty()) playbackControl_.onPlaybackEnded.call(&playbackControl_);
    // Cut short before its first picture was shown, a recording may still have one on its way to
    // the screen (decoded on the video client's thread); none by then, it has nothing to show.
    if (state_ < kHVPStateValidate && link_.source() && link_.source()->isCutShort() && !cutShortTimer_)
        cutShortTimer_ = YTimer::scheduledTimer(
            YMakeSelectorMethod(this, &HVRemoteConnectionHVP::onCutShortWithoutPicture).get(), false, nullptr,
            kCutShortPictureWait);
}

void HVRemoteConnectionHVP::onCutShortWithoutPicture(YTimer*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Cleared before the early return, so a later end event can schedule a new wait. The state is
    // tested again below because a picture may have arrived during the wait.
    cutShortTimer_ = nullptr;
    if (lifecycle_.isCancelled() || state_ >= kHVPStateValidate) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelInfo, "the recording was cut short before its first picture");
    handleErrorOrDefer(kYResultHVPRecordingCutShort);
}

void HVRemoteConnectionHVP::onPlaybackError(YResult code)
{
    handleErrorOrDefer(code);
}

// Before the session has started the stream is only stored, and runPlayback picks it up later.
// Once there is a source, or the state has reached kHVPStateClientStarted, the session restarts
// with the new stream. A null stream is refused and the one before is kept.
YResult HVRemoteConnectionHVP::setPlaybackStream(YInputStream* stream)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !stream) return kYResultFail;
    playback_.setStream(stream);
    if (state_ < kHVPStateClientStarted && !link_.source()) return 0;
    YLog(kHVPPlaybackTag, this, kYLogLevelInfo, "restarting playback");
    reconnect(true, false, "Restarting playback...");
    return 0;
}

// Converts the source's microseconds to seconds, so 2500000 gives 2.5. Without a source the
// position is 0.0.
double HVRemoteConnectionHVP::playbackPosition() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.source() ? double(link_.source()->playbackPosition()) / 1000000.0 : 0.0;
}

// Needs no source, unlike the position: the value comes from the last header that had a duration,
// and is 0 until then.
double HVRemoteConnectionHVP::playbackDuration() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return playback_.durationSeconds();
}

bool HVRemoteConnectionHVP::isPlaybackCutShort() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.source() && link_.source()->isCutShort();
}

bool HVRemoteConnectionHVP::isPlaying() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.source() && !link_.source()->isPaused();
}

// Does nothing without a source, and the wish is not remembered for a source made later.
void HVRemoteConnectionHVP::pausePlayback()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (link_.source()) link_.source()->pause();
}

void HVRemoteConnectionHVP::resumePlayback()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (link_.source()) link_.source()->resume();
}

// The listeners are added before the header is read and the source started, so no event is missed.
// The stored rate is applied before the start, which lets a speed chosen earlier hold from the
// first data on.
YResult HVRemoteConnectionHVP::runPlayback()
{
    link_.setSource(YMake<HVPTransportSrc>(nullptr).get());
    {
        std::lock_guard<YMutexInline> sourceLock(link_.source()->mutex());
        link_.source()->recordedChannelOpenEvents().add(this, &HVRemoteConnectionHVP::onRecordedChannelOpen);
        link_.source()->recordedChannelCloseEvents().add(this, &HVRemoteConnectionHVP::onRecordedChannelClose);
        link_.source()->reconnectMarkerEvents().add(this, &HVRemoteConnectionHVP::onRecordedReconnect);
        link_.source()->recordingEndEvents().add(this, &HVRemoteConnectionHVP::onRecordedEOF);
        link_.source()->errors().add(this, &HVRemoteConnectionHVP::onPlaybackError);
    }
    HVPVersion version{};
    YSmartPtr<YDictionary> info;
    const YResult result = link_.source()->readPlaybackInfo(playback_.stream(), &version, &info);
    // A negative result leaves before the state changes or the source starts. The source stays
    // set, so a later setPlaybackStream takes the restart path.
    if (result < 0) return result;
    playback_.takeInfo(info.get());
    if (info) {
        if (YSmartPtr<YString> machine = YCast<YString>(info->objectForKey(YStr("machineuid").get())))
            settings()->setAgentMachineUID(machine.get());
    }
    setState(kHVPStateClientStarted);
    link_.source()->setPlaybackRate(int32_t(playback_.rateNumerator()), int32_t(playback_.rateDenominator()));
    link_.source()->start();
    return result;
}

// Returns an owning pointer, so the caller's client stays alive after the lock is released even if
// the session drops its own reference.
YSmartPtr<HVPSoundClient> HVRemoteConnectionHVP::soundClient() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return soundClient_;
}

// A negative channel means the agent's live sound; zero or more is a recorded channel. Takes no
// lock itself: onRecordedChannelOpen calls it with the session mutex held.
void HVRemoteConnectionHVP::startSound(int64_t channel)
{
    if (soundClient_ || !soundWanted()) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "Starting sound");
    soundClient_ = YMake<HVPSoundClient>(isRecording());
    soundClient_->setPlaybackRate(playback_.rateNumerator(), playback_.rateDenominator());
    // Added before either start call, so a failure during the start is reported too.
    soundClient_->errorCallback.add(this, &HVRemoteConnectionHVP::onSoundFailed);
    if (channel < 0) {
        soundClient_->start(link_.source(), link_.destination());
    } else {
        // With the volume set to 0.25 before any sound channel opened, the new client starts at
        // 0.25.
        soundClient_->setVolume(playback_.volume());
        soundClient_->startRecordedAudio(link_.source(), channel);
    }
}

void HVRemoteConnectionHVP::stopSound()
{
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "stopping sound channel");
    if (soundClient_) soundClient_->stop();
    soundClient_ = nullptr;
}

// A sound failure is only logged and not passed to handleError, so it does not end the session.
void HVRemoteConnectionHVP::onSoundFailed(HVPClientModule*, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    if (detail)
        YLog(kHVPPlaybackTag, this, kYLogLevelWarn, "sound failed: %d, %s", code, YUTF8OrEmpty(detail));
    else
        YLog(kHVPPlaybackTag, this, kYLogLevelWarn, "sound failed: %d (no description)", code);
}

YResult HVRemoteConnectionHVP::setPlaybackSpeed(int64_t numerator, int64_t denominator)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The order matters: setRate comes last, so a live session or one without a source fails with
    // the stored rate untouched. For 3 and 2, source and sound client both get 3/2 and stay in
    // step; for 0 and 1, setRate refuses and neither is told.
    if (!isPlayback() || !link_.source() || !playback_.setRate(numerator, denominator)) return kYResultFail;
    link_.source()->setPlaybackRate(int32_t(numerator), int32_t(denominator));
    if (soundClient_) soundClient_->setPlaybackRate(numerator, denominator);
    return 0;
}

// While a sound client runs its volume is the valid one, and reading it also copies it into
// playback_, hence the const_cast. A client started later then begins with that value.
double HVRemoteConnectionHVP::playbackVolume() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!soundClient_) return playback_.volume();
    auto* self = const_cast<HVRemoteConnectionHVP*>(this);
    self->playback_.setVolume(soundClient_->volume());
    return playback_.volume();
}

void HVRemoteConnectionHVP::setPlaybackVolume(double volume)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Stored even without a sound client, so that startSound can apply it to the next recorded
    // one.
    playback_.setVolume(volume);
    if (soundClient_) soundClient_->setVolume(volume);
}

void HVRemoteConnectionHVP::stopSoundChannel()
{
    if (!soundClient_) return;
    YLog(kHVPPlaybackTag, this, kYLogLevelDebug, "stopping sound client");
    soundClient_->stop();
    soundClient_ = nullptr;
}
