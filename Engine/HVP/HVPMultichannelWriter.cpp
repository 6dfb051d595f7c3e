#include "Engine/HVP/HVPMultichannelWriter.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>

const YClassName HVPMultichannelWriter::kClassName = "HVPMultichannelWriter";

namespace {

constexpr const char* kHVPMultichannelWriterTag = "HVPMultichannelWriter";
constexpr uint64_t kHVPMultichannelWriterSecond = 1000000;

// The length of the control packet at the start of the bytes ([type][varint channel][varint
// length][payload]), or 0 when no whole packet is there.
uint64_t HVPMultichannelWriterPacketLength(const uint8_t* bytes, uint64_t length)
{
    YReadByteBuffer reader(bytes, length);
    int64_t channel = 0;
    int64_t payload = 0;
    if (length < 1) return 0;
    reader.position = 1;
    if (reader.readVarInt(&channel) < 0 || reader.readVarInt(&payload) < 0 || payload < 0) return 0;
    if (static_cast<uint64_t>(payload) > reader.remaining()) return 0;
    return reader.position + static_cast<uint64_t>(payload);
}

} // namespace

HVPMultichannelWriter::HVPMultichannelWriter(YOutputStream* output) : output_(output) {}

HVPMultichannelWriter::~HVPMultichannelWriter()
{
    YLog(kHVPMultichannelWriterTag, this, kYLogLevelDebug, "~HVPMultichannelWriter");
    cancel();
    if (thread_ && YThread::currentThread().get() != thread_.get()) thread_->join();
    for (const auto& stream : streams_) stream->detach();
}

void* HVPMultichannelWriter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MMultichannelDest::kClassName)
        return static_cast<MMultichannelDest*>(const_cast<HVPMultichannelWriter*>(this));
    if (name == MNetworkRateInfo::kClassName)
        return static_cast<MNetworkRateInfo*>(const_cast<HVPMultichannelWriter*>(this));
    return YObject::cast(name);
}

YResult HVPMultichannelWriter::start()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (thread_) return kYResultOK;
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &HVPMultichannelWriter::run).get(), "HVPMultichannelWriter");
    if (!thread_ || thread_->start() < 0) {
        thread_ = nullptr;
        return kYResultFail;
    }
    return kYResultOK;
}

void HVPMultichannelWriter::cancel()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!cancelled_) YLog(kHVPMultichannelWriterTag, this, kYLogLevelDebug, "cancelling");
        cancelled_ = true;
        YResult expected = 0;
        failure_.compare_exchange_strong(expected, kYResultCancelled);
        thread = thread_;
        condition_.broadcast();
        drained_.broadcast();
    }
    if (thread) thread->cancel();
}

YSmartPtr<HVPMultichannelDest> HVPMultichannelWriter::outputStreamForChannel(uint64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i] == channel) return streams_[i];
    YSmartPtr<HVPMultichannelDest> stream = YMake<HVPMultichannelDest>(this, channel);
    channels_.push_back(channel);
    streams_.push_back(stream);
    return stream;
}

YSmartPtr<YOutputStream> HVPMultichannelWriter::destStreamForChannel(uint8_t channel)
{
    return outputStreamForChannel(channel);
}

YResult HVPMultichannelWriter::writeMessage(uint16_t, const void*, uint64_t, double)
{
    return kYResultFail;
}

void HVPMultichannelWriter::wake()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    wake_ = true;
    condition_.broadcast();
}

void HVPMultichannelWriter::enqueueControlPacket(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const uint8_t* start = static_cast<const uint8_t*>(bytes);
    controlQueue_.insert(controlQueue_.end(), start, start + length);
    wake_ = true;
    condition_.broadcast();
}

void HVPMultichannelWriter::handleAck(const void* payload, uint64_t length)
{
    if (length < kAckPayloadLength) return;
    YReadByteBuffer reader(payload, length);
    uint32_t bytes = 0;
    uint32_t dataTime = 0;
    uint32_t sendTime = 0;
    HVPReadLittleEndian(&reader, &bytes);
    HVPReadLittleEndian(&reader, &dataTime);
    HVPReadLittleEndian(&reader, &sendTime);

    std::lock_guard<YMutexInline> lock(mutex_);
    const int64_t now = static_cast<int64_t>(YMonotonicMicroseconds());
    if (bytes < lastAckBytes_) byteCountExtension_ += uint64_t(1) << 32; // the peer's counter wrapped
    const uint64_t total = byteCountExtension_ + bytes;
    const uint64_t newBytes = total > acknowledgedTotal_ ? total - acknowledgedTotal_ : 0;
    if (lastAckSendTime_ != 0 && newBytes > 0) {
        // The peer's times are sent modulo one second, so acks a second or more apart are
        // measured by our own clock instead.
        const uint64_t localGap = static_cast<uint64_t>(now - lastAckTime_);
        const uint64_t elapsed = localGap >= kHVPMultichannelWriterSecond
                                     ? localGap
                                     : (uint64_t(dataTime) + kHVPMultichannelWriterSecond - lastAckDataTime_) %
                                           kHVPMultichannelWriterSecond;
        if (elapsed > 0) {
            // In integers, so the truncation is exact (a double quotient can land just below).
            using Wide = unsigned __int128;
            const Wide sample = Wide(newBytes) * kHVPMultichannelWriterSecond / elapsed;
            const Wide smoothed = rate_ ? (sample + 9 * Wide(rate_)) / 10 : sample;
            rate_ = smoothed > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(smoothed);
        }
    }
    lastAckBytes_ = bytes;
    lastAckDataTime_ = dataTime;
    lastAckSendTime_ = sendTime;
    acknowledgedTotal_ = total;
    lastAckTime_ = now;
}

YNetworkRateInfo HVPMultichannelWriter::rateInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YNetworkRateInfo info;
    info.bytesPerSecond = static_cast<int64_t>(rate_);
    for (const auto& stream : streams_) info.bytesWaiting += static_cast<int64_t>(stream->bufferedBytes());
    info.sampleMicroseconds = static_cast<int64_t>(YMonotonicMicroseconds());
    return info;
}

bool HVPMultichannelWriter::waitForBacklog(uint64_t limit, double seconds)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    const uint64_t deadline = YMonotonicMicroseconds() + static_cast<uint64_t>(seconds * 1e6);
    for (;;) {
        uint64_t waiting = 0;
        for (const auto& stream : streams_) waiting += stream->bufferedBytes();
        if (waiting <= limit) return true;
        const uint64_t now = YMonotonicMicroseconds();
        if (cancelled_ || failure_.load() != 0 || now >= deadline) return false;
        drained_.wait(&mutex_, static_cast<double>(deadline - now) / 1e6);
    }
}

void HVPMultichannelWriter::run()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!cancelled_) {
        wake_ = false;
        do {
            if (cancelled_) break;
            YResult result = flushControlQueueLocked();
            if (result < 0) return failLocked(result, "fail write1");
            result = schedulingPassLocked();
            if (result < 0) return failLocked(result, "fail write2");
        } while (anyPendingLocked());
        if (cancelled_) break;
        if (!wake_) condition_.wait(&mutex_, -1);
    }
}

void HVPMultichannelWriter::failLocked(YResult result, const char* line)
{
    if (cancelled_) return; // a write ended by cancel is no failure of the connection
    YLog(kHVPMultichannelWriterTag, this, kYLogLevelDebug, "%s", line);
    YResult expected = 0;
    failure_.compare_exchange_strong(expected, result);
    drained_.broadcast();
    errorEvent_.call(result);
}

bool HVPMultichannelWriter::anyPendingLocked() const
{
    for (const auto& stream : streams_)
        if (stream->bufferedBytes() > 0) return true;
    return !controlQueue_.empty();
}

YResult HVPMultichannelWriter::writeUnlocked(const void* bytes, uint64_t length)
{
    YSmartPtr<YOutputStream> output = output_;
    mutex_.unlock();
    const YResult result = output ? output->write(bytes, length) : kYResultFail;
    mutex_.lock();
    return result;
}

YResult HVPMultichannelWriter::flushControlQueueLocked()
{
    while (!controlQueue_.empty() && !cancelled_) {
        // Whole packets up to 8,192 bytes at a time; a longer single packet goes out whole.
        uint64_t prefix = 0;
        while (prefix < controlQueue_.size()) {
            const uint64_t next =
                HVPMultichannelWriterPacketLength(controlQueue_.data() + prefix, controlQueue_.size() - prefix);
            if (next == 0 || (prefix > 0 && prefix + next > kControlWriteLimit)) break;
            prefix += next;
            if (prefix >= kControlWriteLimit) break;
        }
        if (prefix == 0) {
            controlQueue_.clear(); // not a packet: nothing the peer could read
            break;
        }
        std::vector<uint8_t> chunk(controlQueue_.begin(), controlQueue_.begin() + static_cast<int64_t>(prefix));
        controlQueue_.erase(controlQueue_.begin(), controlQueue_.begin() + static_cast<int64_t>(prefix));
        const YResult result = writeUnlocked(chunk.data(), chunk.size());
        if (result < 0) {
            YLog(kHVPMultichannelWriterTag, this, kYLogLevelDebug, "write fail %d", int(result));
            return result;
        }
    }
    return kYResultOK;
}

YResult HVPMultichannelWriter::writePreRawLocked(const std::vector<YSmartPtr<HVPMultichannelDest>>& streams)
{
    for (const auto& stream : streams) {
        for (;;) {
            packet_.resize(kPacketDataLimit);
            const uint64_t taken = stream->takePreRaw(packet_.data(), kPacketDataLimit);
            if (taken == 0) break;
            YLog(kHVPMultichannelWriterTag, this, kYLogLevelDebug, "writing pre raw");
            const YResult result = writeUnlocked(packet_.data(), taken);
            if (result < 0) return result;
            if (cancelled_) return kYResultCancelled;
        }
    }
    return kYResultOK;
}

YResult HVPMultichannelWriter::writeDataPacketLocked(HVPMultichannelDest* stream)
{
    uint8_t header[1 + 2 * kYVarIntMaximumLength];
    const uint64_t headerRoom = sizeof header;
    packet_.resize(headerRoom + kPacketDataLimit);
    const uint64_t taken = stream->takeData(packet_.data() + headerRoom, kPacketDataLimit);
    if (taken == 0) return 0;
    // The backlog shrank: a producer waiting for room refills while the packet goes out.
    drained_.broadcast();
    uint64_t headerLength = 0;
    header[headerLength++] = 0;
    headerLength += YVarIntEncode(static_cast<int64_t>(stream->channel()), header + headerLength);
    headerLength += YVarIntEncode(static_cast<int64_t>(taken), header + headerLength);
    // The header right before the data, so the packet leaves in one write without a copy.
    uint8_t* start = packet_.data() + headerRoom - headerLength;
    std::copy(header, header + headerLength, start);
    const YResult result = writeUnlocked(start, headerLength + taken);
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    const YResult control = flushControlQueueLocked();
    return control < 0 ? control : 1;
}

YResult HVPMultichannelWriter::schedulingPassLocked()
{
    // A copy: the list may grow while a write has the mutex let go.
    const std::vector<YSmartPtr<HVPMultichannelDest>> streams = streams_;
    YResult result = writePreRawLocked(streams);
    if (result < 0) return result;
    for (;;) {
        bool lastWrote = true;
        while (lastWrote) {
            lastWrote = false;
            bool visited = false;
            for (const auto& stream : streams) {
                if (stream->priority() < kHighPriority) continue;
                if ((result = writeDataPacketLocked(stream.get())) < 0) return result;
                visited = true;
                lastWrote = result > 0;
            }
            if (!visited) break;
        }
        bool wrote = false;
        for (const auto& stream : streams) {
            if ((result = writeDataPacketLocked(stream.get())) < 0) return result;
            if (result > 0) {
                wrote = true;
                break;
            }
        }
        if (!wrote) return kYResultOK;
    }
}
