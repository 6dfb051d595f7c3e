/*
 * Reads one session's incoming bytes on its own thread and hands them out as messages, channel
 * data and control events, for a live connection or a recording. runLoop() repeats single steps:
 * message mode cuts frames, transport mode parses packets or reads a socket that has channels.
 * Channel 0 data is cut into frames again, other channels go to their handlers, and the remaining
 * types to handleControlLocked(). Methods ending in Locked expect mutex_ held; several give it up
 * around waits, reads and callbacks, so state must be checked again afterwards. A stream must be
 * in place before start().
 */
#include "Engine/HVP/HVPTransportSrc.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPFrame.h"
#include "Engine/HVP/Protocol/HVPString.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/MStreamSeeking.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName HVPTransportSrc::kClassName = "HVPTransportSrc";

namespace {

constexpr const char* kHVPTransportSrcTag = "HVPTransportSrc";
constexpr const char* kHVPTransportSrcSource = "Engine/HVP/HVPTransportSrc";
constexpr double kHVPTransportSrcPauseStep = 0.01;
constexpr double kHVPTransportSrcPaceStep = 0.1;
constexpr double kHVPTransportSrcIdleWait = 60.0;
// Microseconds: a record 100,000 late still plays on the old clock, one more restarts it.
constexpr int64_t kHVPTransportSrcBehindLimit = 100001;
constexpr uint64_t kHVPTransportSrcInitialBuffer = 32768;

// The 0x80 bit is no type of its own: a type byte that has it set is followed by a timestamp
// varint between channel and length.
enum : uint8_t {
    kHVPTransportSrcData = 0,
    kHVPTransportSrcAckRequest = 1,
    kHVPTransportSrcAck = 2,
    kHVPTransportSrcProxyRateInfo = 4,
    kHVPTransportSrcQueryLockScreenStatus = 11,
    kHVPTransportSrcPeerInfo = 12,
    kHVPTransportSrcTimed = 0x80,
};

YResult HVPTransportSrcFail(int32_t line, YResult result)
{
    return YMediaCodingFailure(kHVPTransportSrcSource, line, result);
}

// Keeps the low 32 bits of a 64-bit varint; a failed read leaves *value as it was.
YResult HVPTransportSrcReadVarInt32(YReadByteBuffer* reader, int32_t* value)
{
    int64_t wide = 0;
    const YResult result = reader->readVarInt(&wide);
    if (result >= 0) *value = static_cast<int32_t>(wide);
    return result;
}

} // namespace

HVPTransportSrc::HVPTransportSrc(HVPTransportDest* destination) : destination_(destination)
{
    packetBuffer_.resize(kHVPTransportSrcInitialBuffer);
    // A test clock that jumps ahead ends the pacing waits at once.
    YAddMonotonicClockObserver(&HVPTransportSrc::clockAdvanced, this);
}

// The observer goes first, so the clock no longer calls into an object being torn down. The last
// reference may be the one run() releases, which puts this destructor on the reader thread;
// joining itself would never end, hence the comparison.
HVPTransportSrc::~HVPTransportSrc()
{
    YRemoveMonotonicClockObserver(&HVPTransportSrc::clockAdvanced, this);
    cancel();
    if (thread_ && YThread::currentThread().get() != thread_.get()) thread_->join();
}

void HVPTransportSrc::clockAdvanced(void* context)
{
    static_cast<HVPTransportSrc*>(context)->condition_.broadcast();
}

void* HVPTransportSrc::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int64_t HVPTransportSrc::now() const
{
    return static_cast<int64_t>(YMonotonicMicroseconds());
}

// Swaps the stream under the lock; a step under way keeps its own reference to the old one, and
// the next step meets the new one.
void HVPTransportSrc::replaceTransportStreams(YInputStream* input)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "replacing transport streams");
    input_ = input;
    multichannelSource_ = nullptr;
    multichannelSocket_ = nullptr;
    MStreamSocketInfo* info = input ? YCastPtr<MStreamSocketInfo>(input) : nullptr;
    YSmartPtr<YSocket> socket = info ? info->socket() : nullptr;
    if (MMultichannelSource* source = socket ? YCastPtr<MMultichannelSource>(socket.get()) : nullptr) {
        multichannelSource_ = source;
        multichannelSocket_ = socket;
    }
}

void HVPTransportSrc::setVarintFraming()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    varintFraming_ = true;
}

void HVPTransportSrc::setTransportMode()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    transportMode_ = true;
    // -1 means no answer is awaited: the login watch ends here and the transport silence starts
    // counting from now.
    replySilentSince_ = -1;
    silence_.heard(double(now()) / 1e6);
}

YResult HVPTransportSrc::start()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // thread_ stays set after the reader ends, so a source that was started does not start a
    // second thread.
    if (thread_) return kYResultOK;
    // The reader keeps the source alive until it is done: a channel client it delivered to may
    // let go of its last reference on the reader thread, and the source must not be freed under
    // the running reader. Cancel or stop ends the reader, and with it this reference.
    retain();
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &HVPTransportSrc::run).get(), "HVPTransportSrc");
    if (!thread_ || thread_->start() < 0) {
        thread_ = nullptr;
        // No reader runs to give this reference back, so it is dropped here.
        release();
        return kYResultFail;
    }
    return kYResultOK;
}

void HVPTransportSrc::pauseLocked()
{
    state_ = kPaused;
    clock_.pause(now());
}

void HVPTransportSrc::pause()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "pausing");
    // Pausing an ended source would overwrite its stopped or cancelled state and let the loop go
    // on.
    if (!endedLocked()) pauseLocked();
    condition_.broadcast();
}

void HVPTransportSrc::resume()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "resuming");
    if (endedLocked()) return;
    state_ = kRunning;
    // Nothing was read while paused: the silence counts from the resume.
    silence_.heard(double(now()) / 1e6);
    // Marking the clock started keeps paceLocked() from resetting it to the next record's
    // timestamp.
    if (clock_.paused) {
        clock_.resume(now());
        clock_.started = true;
    }
    condition_.broadcast();
}

bool HVPTransportSrc::isPaused()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return state_ == kPaused;
}

void HVPTransportSrc::setPlaybackRate(int32_t numerator, int32_t denominator)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    clock_.setRate(numerator, denominator, now());
    condition_.broadcast();
}

int64_t HVPTransportSrc::playbackPosition()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return clock_.value(now());
}

// Ends the loop but does not cancel the stream, so a reader inside a wait finishes that wait
// before it sees the state.
void HVPTransportSrc::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "stop");
    state_ = kStopped;
    input_ = nullptr;
    condition_.broadcast();
}

// Ends the source for good: a second call returns at once, and resume() does nothing afterwards.
// After stop() the input is already released, so its stream is left uncancelled. The thread is
// cancelled outside the lock, which the reader needs to finish.
void HVPTransportSrc::cancel()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (state_ == kCancelled) return;
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "cancelling");
        if (state_ != kStopped && input_) input_->cancel();
        state_ = kCancelled;
        thread = thread_;
        channels_.clear();
        condition_.broadcast();
    }
    if (thread) thread->cancel();
}

// Joins without holding mutex_, since the reader must take it to reach its end. On the reader
// thread it returns at once instead of waiting for itself.
void HVPTransportSrc::waitForReader()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (thread && YThread::currentThread().get() != thread.get()) thread->join();
}

// A number added twice is not refused: the earlier entry gets the data until
// removeChannelHandler() takes it out, then the later one does.
void HVPTransportSrc::addChannelHandler(uint64_t channel, MHVPTransportCallback* handler, const YData* parameters)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "add handler for channel %d", int(channel));
    channels_.push_back(YMake<HVPTransportChannelInfo>(channel, handler, parameters));
}

void HVPTransportSrc::removeChannelHandler(uint64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    auto found = std::find_if(channels_.begin(), channels_.end(), [&](const auto& info) { return info->channel == channel; });
    if (found != channels_.end()) channels_.erase(found);
}

YSmartPtr<HVPTransportChannelInfo> HVPTransportSrc::channelInfo(uint64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const auto& info : channels_)
        if (info->channel == channel) return info;
    return nullptr;
}

uint64_t HVPTransportSrc::allocateChannel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return nextChannel_++;
}

void HVPTransportSrc::setRecording(HVPRecording* recording)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    recording_ = recording;
}

YSmartPtr<HVPRecording> HVPTransportSrc::recording()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return recording_;
}

void HVPTransportSrc::run()
{
    runLoop();
    // The reference start() took; nothing of the source is touched after it.
    release();
}

// Holds mutex_ except where a step gives it up. The mode is read anew for each step, so a message
// handler that calls setTransportMode() has the next step read packets. A negative result ends the
// reader for good and reaches the error subscribers unless the source was stopped or cancelled.
void HVPTransportSrc::runLoop()
{
    // Steps unlock mutex_ directly, behind this object's back, and must have it locked again on
    // return.
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!endedLocked()) {
        const YResult result = transportMode_ ? transportStepLocked() : messageStepLocked();
        if (result < 0) {
            // Without the lock, as for messages: the client core takes its own lock in the handler
            // while other threads hold it and call in here.
            if (!endedLocked()) {
                lock.unlock();
                events_.errors().call(result);
                lock.lock();
            }
            break;
        }
        waitWhilePausedLocked();
    }
    YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "thread finished");
}

// Looks again after 10 ms at the latest and also leaves on stop or cancel, so callers check for
// the end themselves. The wait lets go of mutex_, which resume() needs.
void HVPTransportSrc::waitWhilePausedLocked()
{
    while (state_ == kPaused) condition_.wait(&mutex_, kHVPTransportSrcPauseStep);
}

// Subscribers run without mutex_, so they may call back into the source; on return the state, mode
// and framing may have changed.
void HVPTransportSrc::deliverMessageLocked(uint32_t type, const uint8_t* body, uint64_t length)
{
    // A copy: the buffer it came from may move while the subscribers run without the lock.
    const std::vector<uint8_t> copy(body, body + length);
    mutex_.unlock();
    events_.messages().call(type, copy.data(), copy.size());
    mutex_.lock();
}

// Message mode reads only the bytes of the frame at hand (a byte at a time for a varint length),
// never beyond it: what follows may be a transport packet or enciphered. The bytes of a frame
// read so far are kept across a time-out.
YResult HVPTransportSrc::messageStepLocked()
{
    for (;;) {
        uint64_t needed = 0;
        HVPFrame frame;
        const YResult cut = HVPFrameCut(pendingFrame_.data(), pendingFrame_.size(), varintFraming_, &frame);
        // The frame is moved out before delivery, so pendingFrame_ is already empty when the
        // handler runs.
        if (cut == 0) {
            const std::vector<uint8_t> whole = std::move(pendingFrame_);
            pendingFrame_.clear();
            // Answered; a request the handler sends in turn awaits its own answer.
            replySilentSince_ = -1;
            deliverMessageLocked(frame.type, whole.data() + (frame.frameLength - frame.bodyLength), frame.bodyLength);
            return endedLocked() ? kYResultCancelled : kYResultOK;
        }
        if (cut == kYResultFail) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "bad varint");
            return kYResultFail;
        }
        if (cut != kYResultIncomplete) return cut;
        if (!varintFraming_) {
            // The legacy header is 4 bytes, with the body length little-endian in the last two.
            // With 0A 00 05 00 at hand, 4 + 5 - 4 asks for 5 more bytes.
            if (pendingFrame_.size() < 4) {
                needed = 4 - pendingFrame_.size();
            } else {
                const uint64_t body = uint64_t(pendingFrame_[2]) | uint64_t(pendingFrame_[3]) << 8;
                needed = 4 + body - pendingFrame_.size();
            }
        } else {
            // While the length itself is incomplete, one byte is asked for. Once 0A is read,
            // length 5 in one byte, 1 + 5 - 1 asks for the other 5.
            int64_t length = 0;
            uint64_t lengthBytes = 0;
            const YResult known = HVPFrameReadLength(pendingFrame_.data(), pendingFrame_.size(), &length, &lengthBytes);
            needed = known == 0 ? lengthBytes + uint64_t(length) - pendingFrame_.size() : 1;
        }
        // stop() or a stream swap may drop input_ while the lock is off; this reference keeps the
        // stream alive.
        YSmartPtr<YInputStream> input = input_;
        if (!input) return kYResultCancelled;
        const uint64_t have = pendingFrame_.size();
        pendingFrame_.resize(have + needed);
        // An awaited answer's silence is looked at every second (a test's clock every tenth of
        // one); the request may go out while the reader waits.
        const double wait = std::min(input->timeout(), YMonotonicClockIsReplaced() ? 0.1 : 1.0);
        mutex_.unlock();
        uint64_t count = 0;
        YResult result = input->waitForBytes(wait);
        if (result >= 0) result = input->read(pendingFrame_.data() + have, needed, &count);
        mutex_.lock();
        // Back to what really came: with 4 bytes held, 5 asked for and 3 read, 7 stay. At the end
        // of the stream the count still holds; on other errors it is ignored.
        pendingFrame_.resize(have + (result >= 0 || result == kYResultEOF ? count : 0));
        if (endedLocked()) return kYResultCancelled;
        if (count > 0 && replySilentSince_ >= 0) replySilentSince_ = now();
        // A time-out or nothing yet: the bytes so far stay for the next step.
        if (result == kYResultTimeout || result == kYResultSocketEmpty) return answerLoginSilenceLocked();
        if (result < 0) return result;
    }
}

// For a socket that separates channels itself: what it returns is bare channel data with no packet
// header, so it goes straight to handleDataLocked().
YResult HVPTransportSrc::multichannelStepLocked()
{
    YSmartPtr<YInputStream> input = input_;
    // The socket must outlive the wait, because source belongs to it and the streams may be
    // replaced meanwhile.
    YSmartPtr<YObject> keep = multichannelSocket_;
    MMultichannelSource* source = multichannelSource_;
    if (!input) return kYResultCancelled;
    mutex_.unlock();
    YResult result = input->waitForBytes(kHVPTransportSrcIdleWait);
    mutex_.lock();
    if (endedLocked()) return kYResultCancelled;
    if (result == kYResultSocketEmpty) return kYResultOK;
    if (result < 0) return result;
    uint8_t buffer[kReadSize];
    uint8_t channel = 0;
    uint64_t count = 0;
    result = source->readFromChannel(&channel, buffer, sizeof buffer, &count);
    // Readable can mean an acknowledgement or a whole message arrived: no channel bytes yet.
    if (result == kYResultSocketEmpty) return kYResultOK;
    if (result != 0) return result;
    return handleDataLocked(channel, buffer, count);
}

// One round of transport mode: send a due ack, read behind the bytes kept from the last round, and
// parse the whole packets. playbackRemaining_ counts a recording's unread record bytes; below zero
// no such limit applies, and -2 marks a cut-short recording whose end was already told.
YResult HVPTransportSrc::transportStepLocked()
{
    if (multichannelSource_) return multichannelStepLocked();
    double wait = kHVPTransportSrcIdleWait;
    // The wait ends when the next ack falls due, so acks go out on a quiet line as well.
    if (acks_.isAnswering()) wait = acks_.secondsUntilDue(now());
    // A live session looks at its silence every second (a test's clock every tenth of one).
    if (destination_) wait = std::min(wait, YMonotonicClockIsReplaced() ? 0.1 : 1.0);
    YSmartPtr<YInputStream> input = input_;
    if (!input) return kYResultCancelled;
    YResult result = kYResultOK;
    // The record bytes are used up; what may be left in the buffer is part of a record and is not
    // played.
    if (playbackRemaining_ == 0 && cutShort_) return endCutShortLocked();
    // A resume() after the end leads back into the pause instead of a second end event.
    if (playbackRemaining_ == -2) {
        pauseLocked();
        return kYResultOK;
    }
    // A recording with a trailer has no record bytes left to wait for, so the step ends as at the
    // end of a stream.
    if (playbackRemaining_ == 0) {
        result = kYResultEOF;
    } else if (!moreLikely_) {
        // After a read that filled its buffer more bytes are most likely there already: the read
        // itself (which never blocks) tells, and the wait comes once it finds none.
        mutex_.unlock();
        result = input->waitForBytes(wait);
        mutex_.lock();
    }
    if (endedLocked()) return kYResultCancelled;
    // The ack goes out before the wait's result is looked at, because running into the wait's
    // limit is how a quiet line gets here.
    const int64_t current = now();
    if (acks_.isDue(current) && destination_) {
        destination_->sendAck(current, acks_.receivedBytes(), acks_.lastDataTime());
        acks_.noteSent(current);
    }
    if (result == kYResultSocketEmpty || result == kYResultTimeout)
        return destination_ && playbackRemaining_ < 0 ? answerSilenceLocked(current) : kYResultOK;
    if (result < 0) return result;
    uint64_t capacity = kStreamReadSize;
    // This stops the reads at the trailer, which would otherwise be parsed as records.
    if (playbackRemaining_ >= 0) capacity = std::min<uint64_t>(capacity, uint64_t(playbackRemaining_));
    // An incomplete packet from the last round lies at the front, and new bytes go behind it. If
    // room is short the buffer at least doubles, as from 32,768 to 65,536.
    const uint64_t have = packetLength_;
    // The buffer only grows, so the room for a read is not cleared again each time.
    if (packetBuffer_.size() < have + capacity)
        packetBuffer_.resize(std::max<uint64_t>(have + capacity, 2 * packetBuffer_.size()));
    uint64_t count = 0;
    mutex_.unlock();
    result = input->read(packetBuffer_.data() + have, capacity, &count);
    mutex_.lock();
    if (result < 0 && result != kYResultEOF) count = 0;
    count = std::min(count, capacity);
    packetLength_ = have + count;
    if (count > 0) silence_.heard(double(now()) / 1e6);
    moreLikely_ = result == kYResultOK && count == capacity;
    if (playbackRemaining_ >= 0) playbackRemaining_ -= int64_t(count);
    if (endedLocked()) return kYResultCancelled;
    if (result == kYResultSocketEmpty || result == kYResultTimeout) return kYResultOK;
    // With bytes in hand the end of the stream waits: they are parsed now, and a later read that
    // brings none reports it.
    if (result < 0 && count == 0) return result;
    return parsePacketsLocked();
}

// Lets silence_ decide between waiting, asking for acks and giving up. The probe gives a live but
// idle agent a reason to send, and arriving bytes reset the count in transportStepLocked().
// destination_ must not be null, which the caller has checked.
YResult HVPTransportSrc::answerSilenceLocked(int64_t now)
{
    const double seconds = double(now) / 1e6;
    switch (silence_.check(seconds)) {
    case HVServerSilence::Step::Wait:
        return kYResultOK;
    case HVServerSilence::Step::Probe:
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "nothing from the agent for %.0f s: asking for its acks",
             silence_.silentFor(seconds));
        destination_->sendAckRequest(kSilenceAckInterval);
        return kYResultOK;
    case HVServerSilence::Step::Lost:
        break;
    }
    // An agent that ignores the ack requests answers nothing that could tell a live connection
    // from a dead one: its silence ends the connection as any other's does.
    YLog(kHVPTransportSrcTag, this, kYLogLevelInfo,
         agentAcks_ ? "nothing came from the agent for %.0f s: connection lost"
                    : "nothing came from the agent for %.0f s and it answers no ack request: connection lost",
         silence_.silentFor(seconds));
    return kYResultTimeout;
}

// Starts the login watch. A count under way is kept, so repeated requests do not put off the
// limit; in transport mode answerSilenceLocked() does the watching.
void HVPTransportSrc::awaitReply()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (transportMode_ || replySilentSince_ >= 0) return;
    replySilentSince_ = now();
}

YResult HVPTransportSrc::answerLoginSilenceLocked()
{
    if (replySilentSince_ < 0) return kYResultOK;
    const double silent = double(now() - replySilentSince_) / 1e6;
    if (silent < HVServerSilence::kLostAfter) return kYResultOK;
    YLog(kHVPTransportSrcTag, this, kYLogLevelInfo,
         "nothing came from the agent for %.0f s while connecting: connection lost", silent);
    return kYResultTimeout;
}

// A packet is a type byte, a channel varint, a timestamp varint if the 0x80 bit is set, a length
// varint and the payload: 02 00 18 opens an ack on channel 0 with 12 bytes. An incomplete packet
// stays in the buffer and is read again from its type byte once more bytes have come.
YResult HVPTransportSrc::parsePacketsLocked()
{
    uint64_t consumed = 0;
    YResult result = kYResultOK;
    while (consumed < packetLength_ && state_ == kRunning) {
        YReadByteBuffer reader(packetBuffer_.data() + consumed, packetLength_ - consumed);
        const uint8_t type = reader.bytes[0];
        reader.position = 1;
        // Without its trailer the file may end in damage: a record of no recorded kind ends it.
        if (cutShort_ && (type < kHVPCRecordedData || type > kHVPCRecordingEnd)) {
            result = endCutShortLocked();
            break;
        }
        int64_t channel = 0;
        int64_t timestamp = 0;
        int64_t length = 0;
        YResult field = reader.readVarInt(&channel);
        if (field >= 0 && (type & kHVPTransportSrcTimed)) field = reader.readVarInt(&timestamp);
        if (field >= 0) field = reader.readVarInt(&length);
        if (field == kYResultInsufficientData) break;
        if (field < 0) { result = field; break; }
        // Checked before the cast below, which would turn a negative length into a huge one. The
        // limit also bounds how far the buffer grows for one packet.
        if (length < 0 || length > kPacketLimit || channel < 0) { result = kYResultOverflow; break; }
        if (uint64_t(length) > reader.remaining()) break;
        if (type & kHVPTransportSrcTimed) {
            if ((result = paceLocked(timestamp)) < 0) break;
        }
        // The packet stays in the buffer (not consumed yet) while it is handled.
        const uint64_t start = consumed + reader.position;
        // Counted as consumed before the handler runs, so a packet that fails is dropped and not
        // parsed again.
        consumed = start + uint64_t(length);
        result = handlePacketLocked(type, uint64_t(channel), packetBuffer_.data() + start, uint64_t(length));
        if (result < 0) break;
        ++recordsPlayed_;
        waitWhilePausedLocked();
    }
    consumed = std::min(consumed, packetLength_);
    if (consumed > 0) {
        // The rest moves to the front: of 100 bytes with 85 consumed, the last 15 start the next
        // round.
        std::memmove(packetBuffer_.data(), packetBuffer_.data() + consumed, size_t(packetLength_ - consumed));
        packetLength_ -= consumed;
    }
    if (result < 0) return result;
    return endedLocked() ? kYResultCancelled : kYResultOK;
}

// Holds a timed record until the playback clock reaches its timestamp; the first one sets the
// clock, so it plays at once. A negative result means the source ended during the wait.
YResult HVPTransportSrc::paceLocked(int64_t timestamp)
{
    int64_t current = now();
    if (!clock_.started) {
        clock_.restart(timestamp, current);
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "play reset ts %f clock %f", double(timestamp) / 1e6,
             double(clock_.value(current)) / 1e6);
    }
    // A pause while the record waits for its time holds it there: played at once, the next record
    // (the end, after a still screen) would come while the player is paused.
    while (state_ != kRunning || timestamp > clock_.value(current)) {
        waitWhilePausedLocked();
        if (endedLocked()) return kYResultCancelled;
        current = now();
        if (timestamp <= clock_.value(current)) break;
        // Record time is turned into real seconds: 300,000 microseconds ahead at double rate is
        // 0.15 s, waited as 0.1 and then 0.05. A rate of zero or less counts as 1 in the division.
        const double rate = double(clock_.numerator) / double(clock_.denominator);
        const double ahead = double(timestamp - clock_.value(current)) / 1e6 / (rate > 0 ? rate : 1.0);
        condition_.wait(&mutex_, std::min(kHVPTransportSrcPaceStep, ahead));
        if (endedLocked()) return kYResultCancelled;
        current = now();
    }
    // A late record sets the clock back to itself, so the following ones keep their spacing
    // instead of rushing to catch up: at clock 5,200,000 a record for 5,000,000 restarts it, one
    // for 5,100,000 does not.
    if (clock_.value(current) - timestamp >= kHVPTransportSrcBehindLimit) clock_.restart(timestamp, current);
    return kYResultOK;
}

YResult HVPTransportSrc::handlePacketLocked(uint8_t type, uint64_t channel, const uint8_t* payload, uint64_t length)
{
    if (type == kHVPTransportSrcData || type == kHVPCRecordedData) return handleDataLocked(channel, payload, length);
    return handleControlLocked(type, payload, length);
}

YResult HVPTransportSrc::handleDataLocked(uint64_t channel, const uint8_t* payload, uint64_t length)
{
    // The bytes count for the acks even if no handler takes them.
    acks_.noteData(length, now());
    if (channel == 0) {
        // A frame may be split over packets and a packet may hold several frames, so the bytes are
        // gathered first.
        channelZero_.insert(channelZero_.end(), payload, payload + length);
        return cutChannelZeroLocked();
    }
    YSmartPtr<HVPTransportChannelInfo> info;
    for (const auto& candidate : channels_)
        if (candidate->channel == channel) {
            info = candidate;
            break;
        }
    if (!info) {
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "ignoring channel data on unknown channel %d", int(channel));
        return kYResultOK;
    }
    // The record and its handler stay alive while the handler runs without the lock.
    mutex_.unlock();
    info->handler->transportData(channel, payload, length);
    mutex_.lock();
    return kYResultOK;
}

// Delivers the whole frames gathered for channel 0 and keeps an incomplete tail for the next data.
// The framing is looked up for each frame, since a handler may have changed it.
YResult HVPTransportSrc::cutChannelZeroLocked()
{
    uint64_t consumed = 0;
    YResult result = kYResultOK;
    while (consumed < channelZero_.size() && state_ == kRunning) {
        HVPFrame frame;
        const YResult cut = HVPFrameCut(channelZero_.data() + consumed, channelZero_.size() - consumed, varintFraming_, &frame);
        if (cut == kYResultIncomplete) break;
        if (cut < 0) {
            if (cut == kYResultFail) YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "bad varint");
            result = cut;
            break;
        }
        const uint64_t bodyOffset = consumed + (frame.frameLength - frame.bodyLength);
        consumed += frame.frameLength;
        deliverMessageLocked(frame.type, channelZero_.data() + bodyOffset, frame.bodyLength);
        waitWhilePausedLocked();
    }
    channelZero_.erase(channelZero_.begin(), channelZero_.begin() + int64_t(consumed));
    return result;
}

// Parses one control payload and raises its event. Unlike messages and channel data, these events
// are called with mutex_ held. A payload too short for its required fields gives a negative
// result, which ends the reader; unknown types and bad peer info are passed over.
YResult HVPTransportSrc::handleControlLocked(uint8_t type, const uint8_t* payload, uint64_t length)
{
    YReadByteBuffer reader(payload, length);
    YResult result = kYResultOK;
    switch (type) {
    case kHVPTransportSrcAckRequest: {
        int64_t interval = 0;
        if ((result = reader.readVarInt(&interval)) < 0) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "bad ack request");
            return result;
        }
        // -1 turns acking off; other intervals are microseconds, so 250,000 is logged as 250 ms.
        if (interval == -1) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "ack request - no acking");
            acks_.request(interval, 0);
        } else {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "ack request - every %d ms", int(interval / 1000));
            acks_.request(interval, now());
        }
        return kYResultOK;
    }
    // A short ack still shows that the agent acks, but it takes the full payload to be passed on
    // to the writer.
    case kHVPTransportSrcAck:
        if (!agentAcks_) YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "the agent acks");
        agentAcks_ = true;
        if (length >= HVPMultichannelWriter::kAckPayloadLength && destination_) destination_->handleAck(payload, length);
        return kYResultOK;
    case 3: {
        int64_t value = 0;
        if ((result = reader.readVarInt(&value)) < 0) return HVPTransportSrcFail(__LINE__, result);
        events_.type3Events().call(value);
        return kYResultOK;
    }
    case kHVPTransportSrcProxyRateInfo: {
        int64_t roundTrip = 0, rate = 0, buffered = 0;
        if ((result = reader.readVarInt(&roundTrip)) < 0 || (result = reader.readVarInt(&rate)) < 0 ||
            (result = reader.readVarInt(&buffered)) < 0)
            return HVPTransportSrcFail(__LINE__, result);
        if (destination_) destination_->setProxyRateInfo(roundTrip, rate, buffered);
        return kYResultOK;
    }
    case 5: {
        int32_t value = 0;
        const uint8_t* list = nullptr;
        uint64_t listLength = 0;
        if ((result = HVPTransportSrcReadVarInt32(&reader, &value)) < 0 || (result = reader.readDataBlock(&list, &listLength)) < 0)
            return HVPTransportSrcFail(__LINE__, result);
        YSmartPtr<YDictionary> dictionary =
            listLength > 0 ? YCast<YDictionary>(YPropertyList::objectWithBinaryBytes(list, listLength).get()) : nullptr;
        events_.type5Events().call(value, dictionary.get());
        return kYResultOK;
    }
    case 6: {
        int32_t value = 0;
        if ((result = HVPTransportSrcReadVarInt32(&reader, &value)) < 0) return HVPTransportSrcFail(__LINE__, result);
        events_.type6Events().call(value);
        return kYResultOK;
    }
    case 7: {
        int64_t value = 0;
        uint8_t byte = 0;
        if ((result = reader.readVarInt(&value)) < 0 || (result = HVPReadLittleEndian(&reader, &byte)) < 0)
            return HVPTransportSrcFail(__LINE__, result);
        events_.type7Events().call(value, byte);
        return kYResultOK;
    }
    case 8:
        events_.type8Events().call();
        return kYResultOK;
    case 9: {
        uint8_t flag = 0;
        YSmartPtr<YString> text;
        if ((result = HVPReadLittleEndian(&reader, &flag)) < 0) return HVPTransportSrcFail(__LINE__, result);
        // The text may be missing altogether; subscribers then get null.
        if (reader.remaining() > 0 && (result = HVPReadString(&reader, &text)) < 0) return HVPTransportSrcFail(__LINE__, result);
        events_.type9Events().call(flag != 0, text.get());
        return kYResultOK;
    }
    case 10: {
        uint8_t a = 0, b = 0;
        int32_t value = 0;
        if ((result = HVPReadLittleEndian(&reader, &a)) < 0 || (result = HVPReadLittleEndian(&reader, &b)) < 0)
            return HVPTransportSrcFail(__LINE__, result);
        // The value is optional and stays 0 when the payload ends after the two bytes.
        if (reader.remaining() > 0 && (result = HVPTransportSrcReadVarInt32(&reader, &value)) < 0)
            return HVPTransportSrcFail(__LINE__, result);
        events_.type10Events().call(a != 0, b != 0, value);
        return kYResultOK;
    }
    case kHVPTransportSrcQueryLockScreenStatus:
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "query lock screen status");
        events_.type11Events().call();
        return kYResultOK;
    case kHVPTransportSrcPeerInfo: {
        YSmartPtr<YDictionary> info = YCast<YDictionary>(YPropertyList::objectWithBinaryBytes(payload, length).get());
        if (!info) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "Bad peer info");
            return kYResultOK;
        }
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "Got peer info");
        events_.peerInfoEvents().call(info.get());
        return kYResultOK;
    }
    case kHVPCRecordedChannelOpen: {
        int64_t channel = 0;
        const uint8_t* parameters = nullptr;
        uint64_t parametersLength = 0;
        if ((result = reader.readVarInt(&channel)) < 0 || (result = reader.readDataBlock(&parameters, &parametersLength)) < 0) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "failed to parse HVPC_RecordedChannelOpen");
            return result;
        }
        // parameters points into the packet buffer, which later reads overwrite, so subscribers
        // get a copy.
        YSmartPtr<YData> copy = YData::dataWithBytes(parameters, parametersLength);
        events_.recordedChannelOpenEvents().call(uint64_t(channel), copy.get());
        // No further record is handled until resume(), which must come after the event call has
        // returned, since this pause would undo an earlier one. That leaves time to add the
        // channel's handler before its data.
        pauseLocked();
        return kYResultOK;
    }
    case kHVPCRecordedChannelClose: {
        int64_t channel = 0;
        if ((result = reader.readVarInt(&channel)) < 0) {
            YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "failed to parse HVPC_RecordedChannelClose");
            return result;
        }
        events_.recordedChannelCloseEvents().call(uint64_t(channel));
        pauseLocked();
        return kYResultOK;
    }
    case kHVPCReconnectMarker:
        events_.reconnectMarkerEvents().call();
        return kYResultOK;
    case kHVPCRecordingEnd:
        // Paused before the event, so the position stands still when subscribers hear of the end.
        pauseLocked();
        events_.recordingEndEvents().call();
        return kYResultOK;
    default:
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "unknown packet type %d, ignoring", int(type));
        return kYResultOK;
    }
}

// Has to come before start(), which would otherwise read the records as messages. The stream and
// transport mode are set once the steps have succeeded, so a bad recording leaves the present
// stream in place.
YResult HVPTransportSrc::readPlaybackInfo(YInputStream* stream, HVPVersion* version, YSmartPtr<YDictionary>* info)
{
    const YResult result = readPlaybackInfoSteps(stream, version, info);
    if (result < 0) {
        YLog(kHVPTransportSrcTag, this, kYLogLevelDebug, "bad playback info");
        return result;
    }
    replaceTransportStreams(stream);
    setTransportMode();
    return kYResultOK;
}

YResult HVPTransportSrc::readPlaybackInfoSteps(YInputStream* stream, HVPVersion* version, YSmartPtr<YDictionary>* info)
{
    uint8_t header[kHVPVersionTextLength];
    uint64_t count = 0;
    YResult result = stream ? stream->readFully(header, sizeof header, &count) : kYResultInvalidArguments;
    if (result < 0) return HVPTransportSrcFail(__LINE__, result);
    if (HVPParseVersionText(header, sizeof header, version) < 0) return HVPTransportSrcFail(__LINE__, kYResultFail);
    MStreamSeeking* seeking = YCastPtr<MStreamSeeking>(stream);
    if (!seeking) return HVPTransportSrcFail(__LINE__, kYResultNotImplemented);
    const int64_t recordsStart = seeking->position();
    const int64_t end = seeking->seekToEnd();
    if (recordsStart < 0 || end < 0) return HVPTransportSrcFail(__LINE__, kYResultFail);
    if (end == recordsStart) return HVPTransportSrcFail(__LINE__, kYResultInsufficientData);
    int64_t trailerStart = end;
    YSmartPtr<YDictionary> dictionary = readTrailer(stream, recordsStart, end, &trailerStart);
    if (!dictionary) {
        YLog(kHVPTransportSrcTag, this, kYLogLevelInfo, "the recording has no trailer: playing it as cut short");
        dictionary = YDictionary::dictionary();
        // readTrailer() may have moved trailerStart before it failed.
        trailerStart = end;
    }
    if ((result = seeking->seek(recordsStart)) < 0) return HVPTransportSrcFail(__LINE__, result);
    if (info) *info = dictionary;
    std::lock_guard<YMutexInline> lock(mutex_);
    // With records from 100, a file end at 1,000 and a 196-byte trailer, the trailer starts at 800
    // and 700 bytes remain to be read. A valid trailer takes at least 5 bytes with its length
    // field, so trailerStart equals end just for a cut-short file.
    playbackRemaining_ = trailerStart - recordsStart;
    cutShort_ = trailerStart == end;
    return kYResultOK;
}

// Works from the end of the file: the last 4 bytes give the trailer's length, little-endian, and
// the trailer is a varint tag followed by a binary property list. Null means no usable trailer,
// and the caller then plays the file as cut short.
YSmartPtr<YDictionary> HVPTransportSrc::readTrailer(YInputStream* stream, int64_t recordsStart, int64_t end,
                                                    int64_t* trailerStart)
{
    MStreamSeeking* seeking = YCastPtr<MStreamSeeking>(stream);
    if (end - recordsStart < 4) return nullptr;
    uint8_t lengthBytes[4];
    uint64_t count = 0;
    if (seeking->seek(end - 4) < 0 || stream->readFully(lengthBytes, sizeof lengthBytes, &count) < 0) return nullptr;
    YReadByteBuffer lengthReader(lengthBytes, sizeof lengthBytes);
    uint32_t trailerLength = 0;
    HVPReadLittleEndian(&lengthReader, &trailerLength);
    // The trailer must lie between the header and its own length field.
    if (trailerLength < 1 || int64_t(trailerLength) > end - 4 - recordsStart || int64_t(trailerLength) > kPacketLimit)
        return nullptr;
    *trailerStart = end - 4 - int64_t(trailerLength);
    std::vector<uint8_t> trailer(trailerLength);
    if (seeking->seek(*trailerStart) < 0 || stream->readFully(trailer.data(), trailer.size(), &count) < 0) return nullptr;
    YReadByteBuffer reader(trailer.data(), trailer.size());
    int64_t tag = 0;
    // In a cut file the last bytes are record data that may pass for a length; the tag tells the
    // two apart.
    if (reader.readVarInt(&tag) < 0 || tag != kHVPRecordingTrailerTag) return nullptr;
    return YCast<YDictionary>(
        YPropertyList::objectWithBinaryBytes(trailer.data() + reader.position, reader.remaining()).get());
}

bool HVPTransportSrc::isCutShort()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cutShort_;
}

// Reached when the record bytes are used up or when parsing meets a type outside the recorded
// range. It raises the same event as an end record, so subscribers need no second way to learn of
// the end.
YResult HVPTransportSrc::endCutShortLocked()
{
    // Not one whole record: no recording at all.
    if (recordsPlayed_ == 0) return HVPTransportSrcFail(__LINE__, kYResultHVPRecordingCutShort);
    YLog(kHVPTransportSrcTag, this, kYLogLevelInfo, "the recording was cut short: it ends here");
    // Told once: after it the source waits, as after an end record, until it is stopped.
    playbackRemaining_ = -2;
    pauseLocked();
    events_.recordingEndEvents().call();
    return kYResultOK;
}
