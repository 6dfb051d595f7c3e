/*
 * Plays the sound blocks a server sends and answers its format, training and wave messages. A PDU
 * enters through receivePDU, is handled under the mutex, and leaves its replies and any tick
 * request in outgoing_ and wantedInterval_, which deliverOutgoing hands to the plugin after the
 * mutex is released. A block takes two PDUs: onWaveInfo stores its description and sets up the
 * output if the format changed, then onWaveData plays it and queues a confirm. tick later sends
 * the confirms that are due and carries out a delayed close. The format list must be agreed first,
 * because wave blocks name their format by its index in that list.
 */
#include "RDP/channels/RDPSoundChannel.h"

#include "RDP/codec/CodecByteReader.h"

#include "ZoduDideruz/Media/YAudioDecoder.h"
#include "ZoduDideruz/Media/YAudioOut.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kRDPSoundChannelTag = "RDPSoundChannel";
constexpr uint64_t kRDPSoundChannelHeaderBytes = 4;
// dwFlags, dwVolume, dwPitch, wDGramPort, wNumberOfFormats, cLastBlockConfirmed, wVersion, bPad.
constexpr uint64_t kRDPSoundChannelFormatsFixedBytes = 20;
// wTimeStamp, wFormatNo, cBlockNo, three pad bytes and the block's first four bytes.
constexpr uint64_t kRDPSoundChannelWaveInfoBytes = 12;
constexpr uint64_t kRDPSoundChannelWaveFirstBytes = 4;
// A wave block this much later than the quickest after the server's stamp is logged.
constexpr int kRDPSoundChannelLateTransitMilliseconds = 100;

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void rdpSoundChannelPut16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void rdpSoundChannelPut32(std::vector<uint8_t>* out, uint32_t v)
{
    rdpSoundChannelPut16(out, uint16_t(v));
    rdpSoundChannelPut16(out, uint16_t(v >> 16));
}

} // namespace

const YClassName RDPSoundChannel::kClassName = "RDPSoundChannel";

// The factory is kept as a plain pointer and used again in connecting, acceptsFormat and
// configureOutput, so the caller must keep it alive as long as the channel.
RDPSoundChannel::RDPSoundChannel(RDPSVCPlugin* plugin, uint16_t qualityMode, const YClassFactory* factory)
    : RDPChannel(plugin), factory_(factory), qualityMode_(qualityMode), pool_(YMake<YMediaSampleBufferPool>())
{
}

// Stops sound that is still playing when the channel goes away without a close having run its
// course.
RDPSoundChannel::~RDPSoundChannel()
{
    if (output_) output_->setState(YAudioOut::kStateStop);
}

void* RDPSoundChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPChannel::cast(name);
}

// A monotonic clock, so a change of the wall clock neither delays nor hastens the confirms and the
// close deadline.
uint64_t RDPSoundChannel::nowMilliseconds()
{
    return YMonotonicMicroseconds() / 1000;
}

void RDPSoundChannel::connecting()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "connecting");
    confirms_.clear();
    // Without a device the channel still answers: acceptsFormat then refuses each format, and the
    // server gets a list of zero formats.
    output_ = factory_ ? YAudioOut::create(factory_, 0) : YAudioOut::create();
    if (!output_) YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "no sound device.");
}

void RDPSoundChannel::receivePDU(YSmartPtr<wStream> stream)
{
    if (!stream) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        handlePDU(stream.get());
    }
    deliverOutgoing();
}

void RDPSoundChannel::deliverOutgoing()
{
    // Sent and asked for with the channel's mutex free: the plugin takes its own mutex for both.
    std::vector<YSmartPtr<wStream>> outgoing;
    // -1 means that no change of the ticks was asked for; 0 is a real request, to stop them.
    int32_t interval = -1;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // The swaps take the queued work and leave an empty queue and -1 behind, so nothing is
        // sent or requested twice.
        outgoing.swap(outgoing_);
        std::swap(interval, wantedInterval_);
    }
    for (YSmartPtr<wStream>& message : outgoing) sendPDU(message);
    if (interval >= 0)
        if (RDPSVCPlugin* plugin = this->plugin()) plugin->setInterval(interval);
}

void RDPSoundChannel::handlePDU(wStream* stream)
{
    const uint8_t* data = stream->data;
    const uint64_t length = ws_length(stream);
    // The PDU after a wave information has no header of its own, so this test must come before the
    // header is parsed; otherwise sound bytes would be read as a message type.
    if (expectingWave_) {
        onWaveData(data, length);
        return;
    }
    CodecByteReader header(data, length);
    uint8_t type = 0, pad = 0;
    uint16_t bodySize = 0;
    if (!header.u8(type) || !header.u8(pad) || !header.u16(bodySize)) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "PDU of %d bytes has no header", int(length));
        return;
    }
    // The body is what BodySize says, as far as it arrived.
    const uint8_t* body = data + kRDPSoundChannelHeaderBytes;
    // The subtraction cannot wrap, since the header reads above succeeded and length is therefore
    // at least 4.
    const uint64_t bodyLength = std::min<uint64_t>(bodySize, length - kRDPSoundChannelHeaderBytes);
    switch (type) {
    case kClose: onClose(); break;
    // Wave information also needs the announced size, because that counts sound arriving in the
    // next PDU. For a block of 1024 bytes bodySize is 1032, while only 12 body bytes are here.
    case kWave: onWaveInfo(body, bodyLength, bodySize); break;
    case kSetVolume: onVolume(body, bodyLength); break;
    case kTraining: onTraining(body, bodyLength); break;
    case kFormats: onFormats(body, bodyLength); break;
    default: YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "unknown msgType %d", int(type)); break;
    }
}

void RDPSoundChannel::onClose()
{
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "server closes.");
    // The sound queued before the close plays out: a server closes right after its last block
    // (xrdp as soon as the session's sound stops), and those blocks are confirmed as played. The
    // output stops once the grace time has passed without new wave information.
    closeDeadline_ = nowMilliseconds() + kCloseDelayMilliseconds;
    // The deadline is checked only in ticks, and none may be running if no block was played.
    askForTicks(true);
}

void RDPSoundChannel::onVolume(const uint8_t* body, uint64_t length)
{
    CodecByteReader reader(body, length);
    uint32_t volume = 0;
    if (!reader.u32(volume)) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "volume PDU too short (%d bytes)", int(length));
        return;
    }
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "dwVolume 0x%X", volume);
    // Two 16-bit levels, left in the low word, 0xFFFF full: the louder one sets the output.
    const uint16_t loudest = std::max(uint16_t(volume), uint16_t(volume >> 16));
    // For example 0x40008000 has the levels 0x8000 and 0x4000; the louder, 32768, gives a volume
    // of about 0.5.
    if (output_) output_->setVolume(float(loudest) / 65535.0f);
}

// Echoes the server's time stamp and pack size; whatever bytes follow these two fields are
// ignored.
void RDPSoundChannel::onTraining(const uint8_t* body, uint64_t length)
{
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "training");
    CodecByteReader reader(body, length);
    uint16_t timeStamp = 0, packSize = 0;
    if (!reader.u16(timeStamp) || !reader.u16(packSize)) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "training PDU too short (%d bytes)", int(length));
        return;
    }
    std::vector<uint8_t> answer;
    rdpSoundChannelPut16(&answer, timeStamp);
    rdpSoundChannelPut16(&answer, packSize);
    sendMessage(kTraining, answer);
}

// A format passes if the output lists a compatible type or, for AAC alone, if some registered
// decoder takes it as input. The decoder made here is only a probe and is dropped; configureOutput
// creates the one that is used.
bool RDPSoundChannel::acceptsFormat(const RDPAudioFormat& format) const
{
    if (!output_) return false;
    YSmartPtr<YMediaType> type = format.mediaType();
    if (!type) return false;
    YSmartPtr<YArray> supported = output_->supportedTypes();
    for (uint64_t i = 0; supported && i < supported->count(); ++i) {
        YSmartPtr<YMediaType> candidate = supported->objectAtIndexAs<YMediaType>(i);
        if (candidate && candidate->isCompatible(type.get())) return true;
    }
    if (format.wFormatTag != RDPAudioFormat::kTagAAC) return false;
    const YClassFactory* factory = factory_ ? factory_ : YClassFactory::sharedFactory().get();
    const int64_t decoders = factory->implementationCount(true, YAudioDecoder::kClassName);
    for (int64_t i = 0; i < decoders; ++i) {
        YSmartPtr<YAudioDecoder> decoder = YAudioDecoder::create(factory, i);
        if (decoder && decoder->setInputType(type.get()) == 0) return true;
    }
    return false;
}

// Reads the server's list, keeps the formats that can be played, and answers with those. From then
// on wFormatNo counts within the answer, not the offer: if only the second of three formats is
// accepted, the server calls it number 0.
void RDPSoundChannel::onFormats(const uint8_t* body, uint64_t length)
{
    CodecByteReader reader(body, length);
    uint32_t flags = 0, volume = 0, pitch = 0;
    uint16_t port = 0, count = 0, version = 0;
    uint8_t lastConfirmed = 0, pad = 0;
    if (!reader.u32(flags) || !reader.u32(volume) || !reader.u32(pitch) || !reader.u16(port) || !reader.u16(count) ||
        !reader.u8(lastConfirmed) || !reader.u16(version) || !reader.u8(pad)) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "formats PDU too short (%d bytes)", int(length));
        return;
    }
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "wNumberOfFormats %d wVersion %d", int(count), int(version));
    // Every record is read before anything changes, so a bad list leaves the formats agreed before.
    std::vector<RDPAudioFormat> offered(count);
    // The records start right after the fixed fields read above (4+4+4+2+2+1+2+1 = 20 bytes), and
    // each read moves the offset to the next record.
    uint64_t offset = kRDPSoundChannelFormatsFixedBytes;
    for (uint16_t i = 0; i < count; ++i) {
        if (!RDPAudioFormat::read(body, length, &offset, &offered[i])) {
            YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "format %d runs past the PDU", int(i));
            return;
        }
    }
    formats_.clear();
    formatNo_ = -1; // the next wave information sets the output up from the new list
    if (count == 0) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "wNumberOfFormats is 0");
        return;
    }
    std::vector<uint8_t> records;
    for (const RDPAudioFormat& format : offered) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug,
             "wFormatTag=%d nChannels=%d nSamplesPerSec=%d nBlockAlign=%d wBitsPerSample=%d cbSize=%d",
             int(format.wFormatTag), int(format.nChannels), int(format.nSamplesPerSec), int(format.nBlockAlign),
             int(format.wBitsPerSample), int(format.cbSize));
        if (!acceptsFormat(format)) continue;
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "format supported.");
        // The record and the entry in formats_ are added together, so both lists keep the same
        // order. A mismatch would make blocks play in the wrong format.
        format.append(&records);
        formats_.push_back(format);
    }
    if (formats_.empty()) YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "no formats supported");
    sendFormats(records, uint16_t(formats_.size()));
    // Queued after the formats answer, and the queue is sent in order, so the server sees the
    // format list first.
    if (version > 5) sendQualityMode();
}

// Writes the same 20-byte fixed part that onFormats reads, then the records. The count must match
// the number of records appended.
void RDPSoundChannel::sendFormats(const std::vector<uint8_t>& records, uint16_t count)
{
    std::vector<uint8_t> body;
    rdpSoundChannelPut32(&body, kFlagAlive);
    rdpSoundChannelPut32(&body, 0); // dwVolume
    rdpSoundChannelPut32(&body, 0); // dwPitch
    rdpSoundChannelPut16(&body, 0); // wDGramPort
    rdpSoundChannelPut16(&body, count);
    body.push_back(0); // cLastBlockConfirmed
    rdpSoundChannelPut16(&body, kClientVersion);
    body.push_back(0); // bPad
    body.insert(body.end(), records.begin(), records.end());
    sendMessage(kFormats, body);
}

void RDPSoundChannel::sendQualityMode()
{
    std::vector<uint8_t> body;
    rdpSoundChannelPut16(&body, qualityMode_);
    rdpSoundChannelPut16(&body, 0);
    sendMessage(kQualityMode, body);
}

// Stores what the block's second PDU needs and prepares the output. The sound's first four bytes
// travel here and are kept until play puts them in place.
void RDPSoundChannel::onWaveInfo(const uint8_t* body, uint64_t length, uint16_t bodySize)
{
    CodecByteReader reader(body, length);
    uint16_t timeStamp = 0, formatNo = 0;
    uint8_t blockNo = 0;
    const uint8_t* first = nullptr;
    if (bodySize < kRDPSoundChannelWaveInfoBytes || !reader.u16(timeStamp) || !reader.u16(formatNo) ||
        !reader.u8(blockNo) || !reader.skip(3) || !(first = reader.bytes(kRDPSoundChannelWaveFirstBytes))) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "wave information too short (BodySize %d, %d bytes)",
             int(bodySize), int(length));
        return;
    }
    waveTimeStamp_ = timeStamp;
    waveBlockNo_ = blockNo;
    std::memcpy(waveFirstBytes_, first, sizeof waveFirstBytes_);
    // The next PDU holds four filler bytes and the sound after its first four bytes. bodySize
    // counts 8 bytes of fields plus all the sound, so 1032 announces 1024 bytes. The minimum of 12
    // checked above keeps this at 4 or more, which play relies on.
    waveSize_ = bodySize - 8;
    waveArrival_ = nowMilliseconds();
    noteTransit(timeStamp, blockNo, waveArrival_);
    // Set before the format is judged: the sound PDU follows even if the block cannot be played,
    // and it has to be consumed as such.
    expectingWave_ = true;
    discardWave_ = false;
    // New sound cancels a pending close, so the output keeps running.
    closeDeadline_ = 0;
    // Setup is skipped while the format stays the same, so consecutive blocks play without a
    // restart. After a new format list formatNo_ is -1, which no wire value equals.
    if (!output_ || (configured_ && formatNo == formatNo_)) return;
    if (formatNo >= formats_.size()) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "wFormatNo %d beyond the %d client formats", int(formatNo),
             int(formats_.size()));
        discardWave_ = true;
        return;
    }
    configureOutput(formatNo);
}

// Works modulo 2^16, as the stamps wrap. With stamp 65000 and arrival 66000 (464 in 16 bits) the
// transit is 1000. If a later block has transit 1150, it is 150 ms behind the quickest and is
// logged; one with 990 becomes the new quickest.
void RDPSoundChannel::noteTransit(uint16_t timeStamp, uint8_t blockNo, uint64_t arrival)
{
    const uint16_t transit = uint16_t(uint16_t(arrival) - timeStamp);
    if (quickestTransit_ < 0) quickestTransit_ = transit;
    // Read as signed, so a transit slightly below the quickest comes out negative instead of near
    // 65535.
    const int16_t later = int16_t(uint16_t(transit - uint16_t(quickestTransit_)));
    if (later < 0) {
        quickestTransit_ = transit;
        return;
    }
    if (later < kRDPSoundChannelLateTransitMilliseconds) return;
    YLog(kRDPSoundChannelTag, this, kYLogLevelDebug,
         "wave block %d came %d ms later after the server's stamp than the quickest, %.0f ms queued", int(blockNo),
         int(later), output_ ? output_->bufferedDuration() * 1000.0 : 0.0);
}

// Needs an output and a valid index, both checked by onWaveInfo. The format is recorded as
// configured even if setup fails, so further blocks of that format are dropped through playable_
// without trying the setup again for each one.
void RDPSoundChannel::configureOutput(uint16_t formatNo)
{
    mediaType_ = formats_[formatNo].mediaType();
    decoder_ = nullptr;
    configured_ = true;
    formatNo_ = formatNo;
    playable_ = false;
    YSmartPtr<YMediaType> outputType = mediaType_;
    if (formats_[formatNo].wFormatTag == RDPAudioFormat::kTagPCM) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "latency is %d", -1);
    } else {
        const YClassFactory* factory = factory_ ? factory_ : YClassFactory::sharedFactory().get();
        const int64_t decoders = factory->implementationCount(true, YAudioDecoder::kClassName);
        // The first decoder that accepts the format wins; the output is then set to the type the
        // decoder produces, not to the type on the wire.
        for (int64_t i = 0; i < decoders && !decoder_; ++i) {
            YSmartPtr<YAudioDecoder> decoder = YAudioDecoder::create(factory, i);
            if (decoder && decoder->setInputType(mediaType_.get()) == 0) decoder_ = decoder;
        }
        outputType = decoder_ ? decoder_->outputType() : nullptr;
    }
    if (!outputType || output_->setInputType(outputType.get()) != 0) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "the output takes no type of format %d", int(formatNo));
        return;
    }
    playable_ = output_->setState(YAudioOut::kStatePlay) == 0;
    if (!playable_) YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "the output does not start");
}

void RDPSoundChannel::onWaveData(const uint8_t* data, uint64_t length)
{
    // Cleared before any check, so a block of the wrong size costs only itself and the next PDU is
    // read as a header again.
    expectingWave_ = false;
    if (length != waveSize_) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "size error");
        return;
    }
    if (!output_ || discardWave_ || !playable_) {
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "wave block %d not played: nothing plays its format",
             int(waveBlockNo_));
        return;
    }
    play(data, length);
    // Read after play, so sound the output has just taken from this block is counted too. A
    // negative duration counts as zero, since converting it to an unsigned number would be
    // undefined.
    const uint64_t queued = uint64_t(std::max(0.0, output_->bufferedDuration()) * 1000.0);
    const uint64_t now = nowMilliseconds();
    // The server's stamp advanced by the time spent here and the time still queued. With stamp
    // 1000, arrival at 5000, now 5003 and 50 ms queued, the confirm is due at 5053 and carries
    // 1053. The cast wraps it to 16 bits like the server's own stamps.
    const uint16_t timeStamp = uint16_t(waveTimeStamp_ + (now - waveArrival_) + queued);
    confirms_.push_back({now + queued, timeStamp, waveBlockNo_});
    askForTicks(true);
}

void RDPSoundChannel::play(const uint8_t* data, uint64_t length)
{
    // The block's one copy: into a pooled buffer, its first four bytes from the wave information.
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool_->takeBuffer();
    if (!buffer || buffer->setBytes(data, length) != 0) return;
    // Overwrites the PDU's four filler bytes with the real start of the sound. This stays in
    // bounds because onWaveData has matched length to waveSize_, which is at least 4.
    std::memcpy(buffer->mutableBytes(), waveFirstBytes_, kRDPSoundChannelWaveFirstBytes);
    // The sample carries the type on the wire, which is the decoder's input type when there is
    // one; its time is the server's stamp in seconds.
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBuffer(mediaType_.get(), buffer.get(), 0, nullptr, waveTimeStamp_ / 1000.0);
    if (!decoder_) {
        output_->putSample(sample.get());
        return;
    }
    // One input sample may yield none, one or several decoded ones, so the decoder is drained
    // until it returns null.
    decoder_->putSample(sample.get());
    while (YSmartPtr<YMediaSample> decoded = decoder_->pullSample()) output_->putSample(decoded.get());
}

void RDPSoundChannel::tick()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        sendDueConfirms();
    }
    deliverOutgoing();
}

// Runs under the mutex from tick: sends what is due, then stops the output if a close has waited
// long enough, then ends the ticks if nothing is left to wait for.
void RDPSoundChannel::sendDueConfirms()
{
    const uint64_t now = nowMilliseconds();
    // Only the front is tested, so confirms leave in the order the blocks came; one that is
    // already due still waits behind an earlier one that is not.
    while (!confirms_.empty() && confirms_.front().due <= now) {
        const Confirm confirm = confirms_.front();
        confirms_.pop_front();
        std::vector<uint8_t> body;
        rdpSoundChannelPut16(&body, confirm.timeStamp);
        body.push_back(confirm.blockNo);
        body.push_back(0);
        sendMessage(kWaveConfirm, body);
    }
    if (configured_ && closeDeadline_ != 0 && closeDeadline_ <= now) {
        output_->setState(YAudioOut::kStateStop);
        // Forgetting the setup makes the next wave information configure and start the output
        // again, even for the same format.
        configured_ = false;
        playable_ = false;
        closeDeadline_ = 0;
        YLog(kRDPSoundChannelTag, this, kYLogLevelDebug, "processed close");
    }
    // While the output is configured the ticks go on without pending confirms, until a close has
    // been processed.
    if (confirms_.empty() && !configured_) askForTicks(false);
}

// Only records the wish, and the last call before deliverOutgoing wins. A PDU or tick that never
// calls this leaves the interval as it is.
void RDPSoundChannel::askForTicks(bool on)
{
    wantedInterval_ = on ? kTickMilliseconds : 0;
}

// Puts the 4-byte header before the body: type, a zero byte and the body's size without the
// header. A training answer therefore has size 4 and is 8 bytes long. If the stream cannot be
// allocated, the message is dropped.
void RDPSoundChannel::sendMessage(uint8_t type, const std::vector<uint8_t>& body)
{
    YSmartPtr<wStream> stream = YMake<wStream>();
    if (!stream->initWithCapacity(kRDPSoundChannelHeaderBytes + body.size())) return;
    ws_put_u8(stream.get(), type);
    ws_put_u8(stream.get(), 0);
    ws_put_u16(stream.get(), uint16_t(body.size()));
    if (!body.empty()) ws_put_bytes(stream.get(), body.data(), body.size());
    outgoing_.push_back(stream);
}

// Returns a copy made under the mutex, so the caller can read it while a new format list replaces
// the channel's own.
std::vector<RDPAudioFormat> RDPSoundChannel::clientFormats() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return formats_;
}

bool RDPSoundChannel::outputConfigured() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return configured_;
}

uint64_t RDPSoundChannel::pendingConfirmCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return confirms_.size();
}

// The returned reference keeps the output alive, but the caller uses it without the channel's
// mutex.
YSmartPtr<YAudioOut> RDPSoundChannel::output() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_;
}
