/*
 * Turns calls into client-to-server messages (standard RFB, UltraVNC, Apple and rich clipboard)
 * and writes them to one output stream. A send method lays out its bytes, takes the recursive
 * mutex and passes them to writeLocked, which sends them as they are or, once startEncryption has
 * installed a cryptor, cuts them into encrypted packets through writePacket. The mutex guards the
 * cryptor, packet buffer, digest object and packet counter, and it keeps a message written in
 * several pieces together. Packets must leave in the order they were encrypted, because cipher
 * chain and counter run on from one to the next.
 */
#include "Engine/RFB/RFBNetworkDest.h"

#include "Engine/RFB/RFBAppleEncryptedPacket.h"
#include "Engine/RFB/RFBMessageBuilder.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/RandomStream/YRandomStream.h"
#include "ZoduDideruz/Sockets/MDestStreamBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

const YClassName RFBNetworkDest::kClassName = "RFBNetworkDest";

namespace {

constexpr const char* kRFBNetworkDestTag = "RFBNetworkDest";
using Lock = std::lock_guard<std::recursive_mutex>;

// The UTF-8 bytes of a text (none for null).
YSmartPtr<YData> utf8Of(const YString* text)
{
    return text ? text->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
}

uint64_t lengthOf(const YData* data)
{
    return data ? data->length() : 0;
}

// A cut of at most `limit` UTF-8 bytes that does not split a character.
size_t cutUTF8(const uint8_t* bytes, size_t length, size_t limit)
{
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until it stands on a
    // first byte. With the bytes C3 A9 and a limit of 1, bytes[1] is a continuation, so the cut
    // drops to 0 and the character is left out whole.
    if (length <= limit) return length;
    size_t cut = limit;
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

// One deflate call with sync flush (zlib format, default level) into a buffer sized as the
// peers expect to receive it.
YResult compressScrap(const YData* scrap, std::unique_ptr<uint8_t[]>* out, size_t* outLength,
                      const void* context)
{
    const uint64_t n = scrap->length();
    // zlib counts input in a uInt, so a scrap too long for that is refused before anything is
    // allocated.
    if (n > UINT32_MAX - 20000) return kYResultInvalidArguments;
    // Deflate can make incompressible data longer, hence the allowance on top of n: 16384 bytes
    // get 16384 + 32 + 10006 = 26422.
    const size_t capacity = size_t(n + (n / 16384) * 32 + 10006);
    out->reset(new (std::nothrow) uint8_t[capacity]);
    if (!*out) return kYResultFail;
    z_stream stream{};
    int result = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK) {
        YLog(kRFBNetworkDestTag, context, kYLogLevelInfo, "error: deflateInit2() returns %d.", result);
        return kYResultFail;
    }
    // zlib declares next_in without const by default, but deflate only reads through it.
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(scrap->bytes()));
    stream.avail_in = uInt(n);
    stream.next_out = out->get();
    stream.avail_out = uInt(capacity);
    // The sync flush brings pending output to a byte boundary, so a peer can decode the whole
    // scrap although the stream is not ended with Z_FINISH.
    result = deflate(&stream, Z_SYNC_FLUSH);
    // Z_OK alone is not enough: input left over means the output buffer filled up before the whole
    // scrap was taken.
    const bool complete = result == Z_OK && stream.avail_in == 0;
    *outLength = capacity - stream.avail_out;
    // Releases zlib's state on success and failure alike, so it stands ahead of the check.
    deflateEnd(&stream);
    if (!complete) {
        YLog(kRFBNetworkDestTag, context, kYLogLevelInfo, "error: deflate() returns %d.", result);
        return kYResultFail;
    }
    return kYResultOK;
}

void appendU32(std::vector<uint8_t>* out, uint32_t value)
{
    // The shifts 24, 16, 8 and 0 give the most significant byte first: 0x01020304 is appended as
    // 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(uint8_t(value >> shift));
}

// A rich-clipboard text: its UTF-8 byte length, then the bytes; an absent text as length 0.
void appendText(std::vector<uint8_t>* out, const YData* utf8)
{
    const uint64_t length = lengthOf(utf8);
    appendU32(out, uint32_t(length));
    if (length)
        out->insert(out->end(), static_cast<const uint8_t*>(utf8->bytes()),
                    static_cast<const uint8_t*>(utf8->bytes()) + length);
}

std::vector<uint8_t> richClipboardHeader(uint8_t type, uint32_t value)
{
    // Type, three zero bytes and a 32-bit value make the eight bytes that open a rich clipboard
    // message.
    std::vector<uint8_t> out = {type, 0, 0, 0};
    appendU32(&out, value);
    return out;
}

} // namespace

RFBNetworkDest::RFBNetworkDest(YOutputStream* output) : output_(output) {}

RFBNetworkDest::~RFBNetworkDest() = default;

void* RFBNetworkDest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return nullptr;
}

// Infrastructure ---------------------------------------------------------------------------------

YResult RFBNetworkDest::write(const void* bytes, uint64_t length)
{
    // A null pointer is accepted only with length 0, which writeLocked then treats as nothing to
    // do.
    if (length > 0 && !bytes) return kYResultInvalidArguments;
    Lock lock(mutex_);
    return writeLocked(static_cast<const uint8_t*>(bytes), size_t(length));
}

// The caller must hold mutex_. Without an output it fails; with length 0 it succeeds without
// touching bytes, so callers may pass a null pointer for an empty body.
YResult RFBNetworkDest::writeLocked(const uint8_t* bytes, size_t length)
{
    if (!output_) return kYResultFail;
    if (length == 0) return kYResultOK;
    // Until startEncryption sets cryptor_, bytes go out in the clear and in a single write.
    if (!cryptor_) return output_->write(bytes, length);
    // A long message leaves as several packets in order; the reader sees one byte stream.
    while (length > 0) {
        // A write of 100000 bytes leaves as packets with 65498 and 34502 payload bytes. If a later
        // packet fails, the earlier ones have already been written.
        const size_t n = std::min(length, RFBAppleEncryptedPacket::kMaximumSentPayload);
        const YResult result = writePacket(bytes, n);
        if (result < 0) return result;
        bytes += n;
        length -= n;
    }
    return kYResultOK;
}

YResult RFBNetworkDest::fillRandom(uint8_t* bytes, size_t length)
{
    // The stream may deliver fewer bytes than asked for, so reading goes on until the range is
    // full. A read of zero bytes counts as failure, as the loop would otherwise not end.
    while (length > 0) {
        uint64_t count = 0;
        const YResult result = random_->read(bytes, length, &count);
        if (result < 0 || count == 0) return kYResultFail;
        // A count above the request would make the unsigned length wrap, so it is capped.
        count = std::min<uint64_t>(count, length);
        bytes += count;
        length -= size_t(count);
    }
    return kYResultOK;
}

// Builds one packet in packet_ and writes it. The caller holds mutex_ and passes at most
// kMaximumSentPayload bytes: 65498 + 22 = 65520 is already a multiple of 16, and the next block
// size, 65536, would no longer fit the 16-bit length field.
YResult RFBNetworkDest::writePacket(const uint8_t* bytes, size_t n)
{
    namespace P = RFBAppleEncryptedPacket;
    // One payload byte gives (1 + 22 + 15) rounded down to 32. Then body[2] is the payload, bytes
    // 3 to 11 are filler and bytes 12 to 31 are the digest.
    const size_t bodyLength = P::bodyLength(n);
    uint8_t* packet = packet_.get();
    uint8_t* body = packet + P::kHeaderSize;
    packet[0] = uint8_t(bodyLength >> 8);
    packet[1] = uint8_t(bodyLength);
    body[0] = uint8_t(n >> 8);
    body[1] = uint8_t(n);
    std::memcpy(body + 2, bytes, n);
    // The filler must be in place before the digest is taken, because the digest covers it too.
    if (fillRandom(body + 2 + n, bodyLength - n - P::kOverhead) < 0) return kYResultFail;
    uint8_t* digest = body + bodyLength - P::kDigestSize;
    if (P::digest(digest_.get(), packetCounter_, body, bodyLength, digest) < 0) return kYResultFail;
    // Advances only after a digest was made, so the first packet is numbered 0 and the next one 1.
    ++packetCounter_;
    // Encrypts in place and comes after the digest, which is taken over the plain body and is
    // itself encrypted. The two length bytes in front stay readable, so the receiver knows how
    // much to read.
    if (cryptor_->encrypt(body, bodyLength, nullptr) < 0) return kYResultFail;
    return output_->write(packet, P::kHeaderSize + bodyLength);
}

YResult RFBNetworkDest::startEncryption(YAESCryptorCBC* cryptor)
{
    if (!cryptor) return kYResultInvalidArguments;
    YSmartPtr<YInputStream> random = YRandomStream::randomStream();
    // Allocated before the mutex is taken and before a member changes, so a failure here leaves
    // the connection writing as it did.
    std::unique_ptr<uint8_t[]> packet(new (std::nothrow)
                                          uint8_t[RFBAppleEncryptedPacket::kMaximumSentPacket]);
    if (!random || !packet) return kYResultFail;
    Lock lock(mutex_);
    digest_ = YSHA::sha1();
    packet_ = std::move(packet);
    random_ = random;
    // writeLocked tests this member to choose between clear and encrypted output, so setting it is
    // the actual switch. It happens under the mutex, together with the counter and buffer that the
    // next packet needs.
    cryptor_ = cryptor;
    packetCounter_ = 0;
    return kYResultOK;
}

YResult RFBNetworkDest::sendAppleSetEncryptionAndEncrypt(YAESCryptorCBC* cryptor)
{
    if (!cryptor) return kYResultInvalidArguments;
    // Held across both, so that no other thread's message falls between the switch the server
    // reads and the first packet it expects.
    Lock lock(mutex_);
    // The message goes out before the cryptor is installed, so on a connection not yet encrypting
    // it is sent in the clear. Both calls take mutex_ again, which works because it is recursive.
    // If sending fails, encryption is not started.
    if (YResult result = sendAppleSetEncryptionMessage(2, 1); result < 0) return result;
    return startEncryption(cryptor);
}

bool RFBNetworkDest::isEncrypting() const
{
    Lock lock(mutex_);
    return cryptor_ != nullptr;
}

void RFBNetworkDest::cancel()
{
    // Without the writer's mutex: a blocked write holds it.
    if (output_) output_->cancel();
}

// Reports whether the buffered output is empty, that is, its free space equals its capacity. An
// output that is not an MDestStreamBuffer counts as drained. The mutex is not taken, so asking
// does not wait behind a blocked write.
bool RFBNetworkDest::isOutputDrained() const
{
    auto* buffer = YCastPtr<MDestStreamBuffer>(output_.get());
    if (!buffer) return true;
    return buffer->freeSpace() == buffer->capacity();
}

// Handshake --------------------------------------------------------------------------------------

YResult RFBNetworkDest::sendProtocolVersionMessage(int32_t major, int32_t minor)
{
    // The range keeps both numbers at three digits, so the text is exactly 12 bytes long: 3 and 8
    // give "RFB 003.008" and a newline.
    if (major < 0 || major > 999 || minor < 0 || minor > 999) return kYResultInvalidArguments;
    char text[16];
    std::snprintf(text, sizeof text, "RFB %03d.%03d\n", int(major), int(minor));
    Lock lock(mutex_);
    // The precision of 11 leaves the newline out of the log.
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "(INIT) sending ProtocolVersion message %.11s", text);
    return writeLocked(reinterpret_cast<const uint8_t*>(text), 12);
}

YResult RFBNetworkDest::sendSecurityMessage(uint8_t type)
{
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "(INIT) sending Security message with securityType %d.", int(type));
    return writeLocked(&type, 1);
}

YResult RFBNetworkDest::sendClientInitMessage(uint8_t flag)
{
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "(INIT) sending ClientInit message 0x%02x", unsigned(flag));
    return writeLocked(&flag, 1);
}

YResult RFBNetworkDest::sendAppleSessionSelectMessage(uint8_t command)
{
    // The first field, 72, counts the bytes after itself: 2 + 4 + 1 + 1 + 64, for 74 in total.
    RFBMessageBuilder<74> m;
    char name[64] = {};
    // Copies at most 63 bytes into a zeroed array, so the name stays terminated and the rest of
    // the field is zero.
    std::strncpy(name, kViewerName, sizeof name - 1);
    m.u16(72).u16(1).zeros(4).u8(command).u8(0).raw(name, sizeof name);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple session select message: %d.", int(command));
    return writeLocked(m.data(), m.size());
}

// Standard RFB -----------------------------------------------------------------------------------

YResult RFBNetworkDest::sendSetPixelFormatMessage(const RFBPixelFormat& f)
{
    // One type byte, three of padding and the 16-byte pixel format fill the 20 bytes exactly.
    RFBMessageBuilder<20> m;
    m.u8(0).zeros(3).u8(f.bitsPerPixel).u8(f.depth).u8(f.bigEndian).u8(f.trueColour);
    m.u16(f.redMax).u16(f.greenMax).u16(f.blueMax).u8(f.redShift).u8(f.greenShift).u8(f.blueShift);
    m.raw(f.padding, 3);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending SetPixelFormat message");
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendSetEncodingsMessage(std::span<const int32_t> encodings)
{
    // An empty list is refused, and the upper limit comes from the 16-bit count field.
    if (encodings.empty()) return kYResultFail;
    if (encodings.size() > 0xFFFF) return kYResultInvalidArguments;
    std::vector<uint8_t> m = {2, 0, uint8_t(encodings.size() >> 8), uint8_t(encodings.size())};
    // A negative encoding goes out in two's complement: -239 becomes FF FF FF 11.
    for (int32_t encoding : encodings)
        appendU32(&m, uint32_t(encoding));
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending SetEncodings message, count = %d.", int(encodings.size()));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendFramebufferUpdateRequestMessage(uint16_t x, uint16_t y, uint16_t width,
                                                            uint16_t height, bool incremental)
{
    RFBMessageBuilder<10> m;
    m.u8(3).u8(incremental ? 1 : 0).u16(x).u16(y).u16(width).u16(height);
    Lock lock(mutex_);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendKeyEventMessage(uint32_t key, bool down)
{
    RFBMessageBuilder<8> m;
    m.u8(4).u8(down ? 1 : 0).zeros(2).u32(key);
    Lock lock(mutex_);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendPointerEventMessage(uint8_t buttonMask, uint16_t x, uint16_t y)
{
    RFBMessageBuilder<6> m;
    m.u8(5).u8(buttonMask).u16(x).u16(y);
    Lock lock(mutex_);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendClientCutTextMessage(const void* bytes, uint32_t length)
{
    // Null bytes are fine with length 0; the message is then just its 8-byte header.
    if (length > 0 && !bytes) return kYResultInvalidArguments;
    RFBMessageBuilder<8> m;
    m.u8(6).zeros(3).u32(length);
    // Held over both writes, so that no other message can fall between the header and the text it
    // announces.
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelInfo, "(INIT) sending ClientCutText message.");
    YResult result = writeLocked(m.data(), m.size());
    if (result < 0) return result;
    return writeLocked(static_cast<const uint8_t*>(bytes), length);
}

// UltraVNC ---------------------------------------------------------------------------------------

YResult RFBNetworkDest::sendUltraSetScaleFactorMessage(uint8_t scale)
{
    // Type 8 is also used by sendAppleSetServerScalingMessage with a 10-byte layout, so the caller
    // has to pick the one its server speaks.
    RFBMessageBuilder<4> m;
    m.u8(8).u8(scale).zeros(2);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Ultra SetScaleFactor message, scale = %d", int(scale));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendUltraExtendedClipboardMessage(uint32_t flags, const YData* data)
{
    const uint64_t length = lengthOf(data);
    // Leaves room for the 4 flag bytes, so that 4 + length still fits a signed 32-bit number
    // before it is negated.
    if (length > INT32_MAX - 4) return kYResultInvalidArguments;
    RFBMessageBuilder<12> m;
    // The negative length sets this form apart from plain cut text, which shares type 6. Ten data
    // bytes give -14, sent as FF FF FF F2; without data the field is -4.
    m.u8(6).zeros(3).u32(uint32_t(-int32_t(4 + length))).u32(flags);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug,
         "sending Ultra extended clipboard ClientCutText message, caps %8.8x, length %d.", unsigned(flags),
         data ? int(length) : -1);
    YResult result = writeLocked(m.data(), m.size());
    if (result < 0 || !length) return result;
    return writeLocked(static_cast<const uint8_t*>(data->bytes()), size_t(length));
}

// Apple Remote Desktop ---------------------------------------------------------------------------

YResult RFBNetworkDest::sendAppleSetServerScalingMessage(double scale)
{
    // The scale travels as the eight bytes of an IEEE double, high word first.
    RFBMessageBuilder<10> m;
    m.u8(8).u8(0).f64(scale);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple SetServerScaling message, scale = %f.", scale);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleAutoFramebufferUpdateMessage(int32_t state, uint16_t x, uint16_t y,
                                                              uint16_t width, uint16_t height)
{
    RFBMessageBuilder<16> m;
    // The state is sent less one: 1 becomes 0, and 0 wraps to 0xFFFFFFFF, which unsigned
    // arithmetic defines.
    m.u8(9).u8(0).u16(1).u32(uint32_t(state) - 1).u16(x).u16(y).u16(width).u16(height);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple AutoFramebufferUpdate message: %d rect %d:%d %d:%d.",
         int(state), int(x), int(y), int(width), int(height));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleSetModeMessage(uint16_t mode)
{
    RFBMessageBuilder<4> m;
    m.u8(10).u8(0).u16(mode);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple SetMode message, mode %d.", int(mode));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleClipboardRequestMessage(bool onlyPromises, uint32_t requestId)
{
    RFBMessageBuilder<8> m;
    m.u8(11).u8(onlyPromises ? 1 : 0).zeros(2).u32(requestId);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug,
         "sending Apple ClipboardRequest message, onlyPromises %d, requestId 0x%08X.", int(onlyPromises),
         unsigned(requestId));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleChangeSessionVisibilityMessage(uint16_t action, const YString* text)
{
    YSmartPtr<YData> utf8 = utf8Of(text);
    const auto* bytes = utf8 ? static_cast<const uint8_t*>(utf8->bytes()) : nullptr;
    // A null text gives length 0 and a null pointer, which writeLocked accepts. A longer text is
    // shortened at a character boundary, and the header then carries the shortened length.
    const size_t length = bytes ? cutUTF8(bytes, size_t(utf8->length()), kMaximumVisibilityText) : 0;
    RFBMessageBuilder<6> m;
    // The length field counts bytes of UTF-8, not characters.
    m.u8(12).u8(0).u16(action).u16(uint32_t(length));
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple ChangeSessionVisibility message, action %s.",
         action == 0 ? "hide" : "show");
    YResult result = writeLocked(m.data(), m.size());
    if (result < 0) return result;
    return writeLocked(bytes, length);
}

YResult RFBNetworkDest::sendAppleSetDisplayMessage(uint32_t displayId, bool combineAllDisplays)
{
    RFBMessageBuilder<8> m;
    m.u8(13).u8(combineAllDisplays ? 1 : 0).zeros(2).u32(displayId);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug,
         "sending Apple SetDisplay message, combineAllDisplaysFlag = %d, displayId = %8.8X.",
         int(combineAllDisplays), unsigned(displayId));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleDragEventMessage(uint32_t sessionId)
{
    RFBMessageBuilder<8> m;
    m.u8(14).zeros(3).u32(sessionId);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple DragEvent message with sessionID 0x%x.",
         unsigned(sessionId));
    return writeLocked(m.data(), m.size());
}

// Encrypts the 16-byte block in the caller's buffer and sends it behind a type and flag byte. In
// ECB mode a block does not depend on earlier ones. When the connection itself is encrypting,
// writeLocked encrypts the whole message once more.
YResult RFBNetworkDest::sendEncryptedEvent(YAESCryptorECB* cryptor, uint8_t flag, uint8_t* block)
{
    // The session has no event cryptor before the Apple authentication gave one.
    if (!cryptor) return kYResultNotReady;
    if (cryptor->encrypt(block, 16, nullptr) < 0) return kYResultFail;
    RFBMessageBuilder<18> m;
    m.u8(16).u8(flag).raw(block, 16);
    Lock lock(mutex_);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleEncryptedKeyEventMessage(YAESCryptorECB* cryptor, bool down, uint32_t keysym,
                                                          uint16_t keyboardType, uint16_t keyCode,
                                                          uint32_t timeDelta)
{
    RFBMessageBuilder<16> block;
    // The fields add up to one cipher block: 1 + 1 + 4 + 4 + 2 + 4 = 16. Adding a field would make
    // the builder refuse it, and validity is not checked here.
    block.u8(0xFF).u8(down ? 1 : 0).u32(keysym).u32(timeDelta).zeros(2);
    // A keyboard type of 0 means that no key code is sent: keyCode is ignored, the last four bytes
    // are zero, and the flag byte outside the encrypted block is 0 instead of 1.
    if (keyboardType != 0)
        block.u16(keyboardType).u16(keyCode);
    else
        block.zeros(4);
    return sendEncryptedEvent(cryptor, keyboardType != 0 ? 1 : 0, block.data());
}

YResult RFBNetworkDest::sendAppleEncryptedPointerEventMessage(YAESCryptorECB* cryptor, uint8_t buttonMask,
                                                              uint16_t x, uint16_t y, uint32_t timeDelta)
{
    RFBMessageBuilder<16> block;
    // Here 0xFF stands at offset 10 and offset 0 is zero, whereas a key event has 0xFF at offset
    // 0. The fields again fill exactly 16 bytes.
    block.zeros(6).u32(timeDelta).u8(0xFF).u8(buttonMask).u16(x).u16(y);
    return sendEncryptedEvent(cryptor, 0, block.data());
}

YResult RFBNetworkDest::sendAppleSetEncryptionMessage(uint16_t command, uint16_t level)
{
    RFBMessageBuilder<12> m;
    // Command 1 makes a 12-byte message, other commands one of 8 bytes, so the length sent must
    // come from m.size(). The call from sendAppleSetEncryptionAndEncrypt gives 18, 0, 0, 2, 0, 1,
    // 0, 0.
    m.u8(18).u8(0).u16(command).u16(level);
    if (command == 1)
        m.u16(1).u32(1);
    else
        m.u16(0);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple SetEncryption message, level = %d.", int(level));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleChangeSessionVisibility2Message(uint16_t command)
{
    RFBMessageBuilder<8> m;
    // The 4 equals the number of bytes behind it, the zero word and the command.
    m.u8(20).u8(0).u16(4).u16(0).u16(command);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple ChangeSessionVisibility2 message with command %d.",
         int(command));
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleAutoPasteboardMessage(uint16_t command)
{
    RFBMessageBuilder<8> m;
    m.u8(21).u8(0).u16(command).zeros(4);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple AutoPasteboard message with command %d.", int(command));
    return writeLocked(m.data(), m.size());
}

// Gestures ---------------------------------------------------------------------------------------

YResult RFBNetworkDest::sendGesture(uint16_t kind, const uint8_t* fields, size_t length)
{
    // Common frame of the gesture messages: 8 bytes, then the fields. The length counts what
    // follows it, so a start gesture with 8 field bytes carries 12 and takes 16 bytes in total.
    RFBMessageBuilder<64> m;
    m.u8(23).u8(0).u16(uint32_t(length + 4)).u16(1).u16(kind).raw(fields, length);
    // More than 56 field bytes do not fit behind the frame. The builder then drops them and turns
    // invalid, and nothing is sent.
    if (!m.valid()) return kYResultInvalidArguments;
    Lock lock(mutex_);
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleGestureStartMessage(uint32_t subtype, uint16_t x, uint16_t y)
{
    RFBMessageBuilder<8> f;
    f.u32(subtype).u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture Start message: subtype %d, x %d, y %d.",
         int(subtype), int(x), int(y));
    return sendGesture(1, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGestureEndMessage(uint32_t subtype, uint16_t x, uint16_t y)
{
    RFBMessageBuilder<8> f;
    f.u32(subtype).u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture End message: subtype %d, x %d, y %d.",
         int(subtype), int(x), int(y));
    return sendGesture(2, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGestureMagnifyMessage(uint16_t x, uint16_t y, double zoom)
{
    RFBMessageBuilder<12> f;
    // The zoom precedes the point on the wire, the reverse of the parameter order.
    f.f64(zoom).u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture Magnify message: zoom %lf, x %d, y %d.", zoom,
         int(x), int(y));
    return sendGesture(3, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGestureSmartMagnifyMessage(uint16_t x, uint16_t y)
{
    RFBMessageBuilder<4> f;
    f.u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture SmartMagnify message: x %d, y %d.", int(x),
         int(y));
    return sendGesture(4, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGestureRotationMessage(uint16_t x, uint16_t y, double rotation)
{
    RFBMessageBuilder<12> f;
    f.f64(rotation).u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture Rotation message: rotation %lf, x %d, y %d.",
         rotation, int(x), int(y));
    return sendGesture(5, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGesturePageSwipeMessage(uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4,
                                                         uint16_t x, float f1, float f2, float f3, float f4,
                                                         float f5, float f6, uint16_t y)
{
    RFBMessageBuilder<44> f;
    // Wire order differs from parameter order: i3 and i4 follow the six floats, and x and y close
    // the message side by side. The sum is 8 + 24 + 8 + 4 = 44 bytes.
    f.u32(i1).u32(i2).f32(f1).f32(f2).f32(f3).f32(f4).f32(f5).f32(f6).u32(i3).u32(i4).u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture Page Swipe message: x %d, y %d.", int(x),
         int(y));
    return sendGesture(6, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGestureLookupMessage(uint16_t x, uint16_t y)
{
    RFBMessageBuilder<4> f;
    f.u16(x).u16(y);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple Gesture Lookup message: x %d, y %d.", int(x), int(y));
    return sendGesture(7, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGesture8Message(uint32_t i1, uint32_t i2, uint32_t i3, uint16_t i4,
                                                 uint16_t i5, float f1, float f2, float f3)
{
    RFBMessageBuilder<28> f;
    // The floats go ahead of the integers, although the parameters list them last.
    f.f32(f1).f32(f2).f32(f3).u32(i1).u32(i2).u32(i3).u16(i4).u16(i5);
    return sendGesture(8, f.data(), f.size());
}

YResult RFBNetworkDest::sendAppleGesture11Message(const std::array<uint32_t, 15>& a)
{
    RFBMessageBuilder<50> f;
    // Elements 0 to 2, 13 and 14 are sent as 16 bits, so only their low halves reach the server;
    // the ten between them keep 32 bits. That makes 6 + 40 + 4 = 50 bytes.
    f.u16(a[0]).u16(a[1]).u16(a[2]);
    for (size_t i = 3; i < 13; ++i)
        f.u32(a[i]);
    f.u16(a[13]).u16(a[14]);
    return sendGesture(11, f.data(), f.size());
}

// Scrap, viewer information and file copy --------------------------------------------------------

YResult RFBNetworkDest::sendCompressedScrap(const uint8_t* header, size_t headerLength,
                                            const std::unique_ptr<uint8_t[]>& body, size_t bodyLength)
{
    // Expects mutex_ to be held by the caller, so that header and body stay adjacent. A body
    // length of 0 writes the header alone, even when body holds no buffer.
    YResult result = writeLocked(header, headerLength);
    if (result < 0) return result;
    return writeLocked(body.get(), bodyLength);
}

YResult RFBNetworkDest::sendAppleClipboardSendMessage(const YData* scrap, bool onlyPromises)
{
    if (!scrap) return kYResultInvalidArguments;
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple ClipboardSend message, isOnlyPromises %d.",
         int(onlyPromises));
    // Compressed before the mutex is taken, so other messages are not held up by it.
    std::unique_ptr<uint8_t[]> compressed;
    size_t compressedLength = 0;
    // If compression fails, nothing has been written yet and the message is not sent.
    if (YResult result = compressScrap(scrap, &compressed, &compressedLength, this); result < 0)
        return result;
    Lock lock(mutex_);
    RFBMessageBuilder<16> m;
    // The header gives the uncompressed length first and the compressed one after it; the second
    // tells the reader how many bytes follow.
    m.u8(31).u8(0).u8(onlyPromises ? 1 : 0).u8(0).zeros(4).u32(uint32_t(scrap->length()));
    m.u32(uint32_t(compressedLength));
    YResult result = sendCompressedScrap(m.data(), m.size(), compressed, compressedLength);
    if (result == kYResultOK)
        YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sent %d (%d uncompressed) bytes of pasteboard scrap data.",
             int(compressedLength), int(scrap->length()));
    return result;
}

YResult RFBNetworkDest::sendAppleDropEventMessage(uint32_t sessionId, const YData* scrap)
{
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple DropEvent message with sessionID 0x%x.",
         unsigned(sessionId));
    std::unique_ptr<uint8_t[]> compressed;
    size_t compressedLength = 0;
    const uint64_t length = lengthOf(scrap);
    // Unlike the clipboard message, a drop is still sent when there is no scrap or its compression
    // fails. The compressed length is then 0 and no body follows.
    if (length > 0 && compressScrap(scrap, &compressed, &compressedLength, this) < 0) compressedLength = 0;
    Lock lock(mutex_);
    RFBMessageBuilder<16> m;
    m.u8(32).zeros(3).u32(sessionId).u32(uint32_t(length)).u32(uint32_t(compressedLength));
    YResult result = sendCompressedScrap(m.data(), m.size(), compressed, compressedLength);
    if (result == kYResultOK)
        YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sent %d (%d uncompressed) bytes of pasteboard scrap data.",
             int(compressedLength), int(length));
    return result;
}

YResult RFBNetworkDest::sendAppleViewerInfoMessage(const std::array<uint32_t, 8>& values,
                                                   std::span<const int32_t> commands)
{
    uint8_t supported[32] = {};
    for (int32_t command : commands) {
        // Checked before the array is indexed; valid numbers give byte indexes 0 to 31.
        if (command < 0 || command > 255) return kYResultInvalidArguments;
        // The highest bit of a byte stands for the lowest number: command 10 sets 0x80 >> 2 = 0x20
        // in byte 1. Repeating a command changes nothing.
        supported[command / 8] |= uint8_t(0x80 >> (command % 8));
    }
    RFBMessageBuilder<66> m;
    // The 62 counts the bytes after it: 2 for values[0], of which the low 16 bits are sent, 28 for
    // the other seven values and 32 for the command bits.
    m.u8(33).u8(0).u16(62).u16(values[0]);
    for (size_t i = 1; i < 8; ++i)
        m.u32(values[i]);
    m.raw(supported, sizeof supported);
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending Apple ViewerInfo message.");
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendAppleFileTransferMessage(uint16_t field, uint16_t command, uint32_t sessionId,
                                                     const YData* payload)
{
    const uint64_t length = lengthOf(payload);
    // Keeps length + 8 within the 32-bit length field.
    if (length > UINT32_MAX - 8) return kYResultInvalidArguments;
    RFBMessageBuilder<14> m;
    // The length covers field, command and session id as well as the payload: 100 payload bytes
    // give 108, in a message of 114 bytes.
    m.u8(34).u8(0).u32(uint32_t(length + 8)).u16(field).u16(command).u32(sessionId);
    Lock lock(mutex_);
    YResult result = writeLocked(m.data(), m.size());
    if (result < 0 || !length) return result;
    return writeLocked(static_cast<const uint8_t*>(payload->bytes()), size_t(length));
}

// Rich clipboard ---------------------------------------------------------------------------------

YResult RFBNetworkDest::sendRichClipboardAvailableMessage(uint32_t sequence, const YString* name,
                                                          const YArray* types)
{
    std::vector<uint8_t> m = richClipboardHeader(131, sequence);
    // The temporary data object lives until the end of this statement, long enough for appendText
    // to copy its bytes.
    appendText(&m, utf8Of(name).get());
    std::vector<uint8_t> joined;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        YSmartPtr<YData> type = utf8Of(YCastPtr<YString>(types->objectAtIndex(i)));
        // An entry without text still gets its tab, so the later types keep their position. Two
        // types "a" and "b" become 61 09 62 with length 3, and a null array gives length 0.
        if (i > 0) joined.push_back('\t');
        if (type)
            joined.insert(joined.end(), static_cast<const uint8_t*>(type->bytes()),
                          static_cast<const uint8_t*>(type->bytes()) + type->length());
    }
    appendU32(&m, uint32_t(joined.size()));
    m.insert(m.end(), joined.begin(), joined.end());
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending RichClipboardAvailable message.");
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendRichClipboardRequestMessage(uint32_t requestId, const YString* first,
                                                        const YString* second)
{
    std::vector<uint8_t> m = richClipboardHeader(132, requestId);
    // Both texts carry their own length, so an absent first one is sent as length 0 and cannot be
    // confused with the second.
    appendText(&m, utf8Of(first).get());
    appendText(&m, utf8Of(second).get());
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending RichClipboardRequest message.");
    return writeLocked(m.data(), m.size());
}

YResult RFBNetworkDest::sendRichClipboardDataMessage(uint32_t id, const YString* first, const YString* second,
                                                     const YData* data)
{
    // The data object is required but may be empty; its length has to fit the 32-bit field.
    if (!data || data->length() > UINT32_MAX) return kYResultInvalidArguments;
    std::vector<uint8_t> m = richClipboardHeader(133, id);
    appendText(&m, utf8Of(first).get());
    appendText(&m, utf8Of(second).get());
    appendU32(&m, uint32_t(data->length()));
    Lock lock(mutex_);
    YLog(kRFBNetworkDestTag, this, kYLogLevelDebug, "sending RichClipboardData message.");
    // The data is written separately instead of being copied into m. The lock is still held, so it
    // follows its header directly.
    YResult result = writeLocked(m.data(), m.size());
    if (result < 0) return result;
    return writeLocked(static_cast<const uint8_t*>(data->bytes()), size_t(data->length()));
}
