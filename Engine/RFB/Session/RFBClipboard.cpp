/*
 * Converts the clipboard to and from the compressed payload of a VNC clipboard message. A payload
 * is one zlib stream of fields, each a four-byte big-endian length followed by its bytes, in the
 * order text, RTF, HTML, DIB; the flags alone tell which are present. providePayload() writes the
 * fields through FieldDeflater, and setFromProvidePayload() reads them back through
 * PayloadInflater. setServerCaps() has to run before providePayload(), which picks formats by the
 * stored flags.
 */
#include "Engine/RFB/Session/RFBClipboard.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <algorithm>
#include <memory>
#include <string>

const YClassName RFBClipboard::kClassName = "RFBClipboard";

namespace {

const char* const kRFBClipboardTag = "RFBClipboard";
constexpr int32_t kLevel = 9;
constexpr uint32_t kChunk = 65536;

// Deflates fields into one growing data object; the stream is left open after a sync flush.
class FieldDeflater {
public:
    // step() advances next and left, so the pointer carries over from piece to piece. Lengths are
    // split because the compressor counts input in 32 bits. A buffer error only means that a call
    // made no progress, so the loop goes on.
    YResult write(const void* bytes, uint64_t length)
    {
        const auto* next = static_cast<const uint8_t*>(bytes);
        while (length) {
            uint32_t piece = uint32_t(std::min<uint64_t>(length, UINT32_MAX));
            uint32_t left = piece;
            while (left) {
                YResult result = step(&next, &left, Z_NO_FLUSH);
                if (result < 0 && result != kYResultZLibBufError) return result;
            }
            length -= piece;
        }
        return kYResultOK;
    }
    YResult syncFlush()
    {
        // A full buffer (room 0) may mean that more output is pending, so the same flush is
        // repeated until a call leaves room.
        for (;;) {
            uint32_t room = 0;
            YResult result = step(nullptr, nullptr, Z_SYNC_FLUSH, &room);
            if (result < 0 && result != kYResultZLibBufError) return result;
            if (room) return kYResultOK; // the flush fitted: everything is out
        }
    }
    YSmartPtr<YMutableData> output() const { return output_; }

private:
    YResult step(const uint8_t** next, uint32_t* left, int32_t flush, uint32_t* roomLeft = nullptr)
    {
        uint8_t* out = buffer_;
        uint32_t room = sizeof(buffer_);
        YResult result = zlib_->compressBufferPart(next, left, &out, &room, flush, kYZLibModeZLib, kLevel);
        if (result < 0 && result != kYResultZLibBufError) return result;
        // The next call fills the buffer from its start again, so the used part is copied out at
        // once: room 65,000 of 65,536 means 536 bytes.
        if (output_->appendBytes(buffer_, sizeof(buffer_) - room) != kYResultOK) return kYResultFail;
        if (roomLeft) *roomLeft = room;
        return result;
    }

    YSmartPtr<YZLibHelper> zlib_ = YMake<YZLibHelper>();
    YSmartPtr<YMutableData> output_ = YMutableData::data();
    uint8_t buffer_[kChunk];
};

// Inflates a payload of a known compressed length from a stream. Never asks the stream for more
// than the payload holds, and drain() consumes the rest so the next message starts aligned.
class PayloadInflater {
public:
    PayloadInflater(YInputStream* stream, uint32_t length) : stream_(stream), remaining_(length) {}

    // Exactly `length` inflated bytes: 0; -10 when the payload ends first; -4 past the cap;
    // the inflater's or the stream's failure.
    YResult read(uint8_t* out, uint64_t length)
    {
        while (length) {
            uint32_t room = uint32_t(std::min<uint64_t>(length, kChunk));
            uint32_t wanted = room;
            // Input is fetched only when the last piece is used up. With 40,000 payload bytes the
            // fetches are 16,384, 16,384 and 7,232.
            if (available_ == 0 && remaining_ && !ended_) {
                YResult fetched = fetch();
                if (fetched < 0) return fetched;
            }
            if (ended_) return kYResultInsufficientData;
            YResult result =
                zlib_->decompressBufferPart(&next_, &available_, &out, &room, false, kYZLibModeZLib);
            uint32_t produced = wanted - room;
            length -= produced;
            inflated_ += produced;
            // The total covers headers, skipped fields and kept ones, so many small fields cannot
            // add up past the cap either.
            if (inflated_ > RFBClipboard::kMaximumInflatedSize) return kYResultOverflow;
            if (result == kYResultEOF) {
                ended_ = true;
                // A zlib stream may end exactly with the wanted bytes; a later read then fails at
                // the ended_ check above.
                if (length) return kYResultInsufficientData;
            } else if (result == kYResultZLibBufError) {
                // A buffer error is final only when no input is left here or in the payload and
                // the round gave nothing; otherwise the next round fetches or continues.
                if (available_ == 0 && remaining_ == 0 && produced == 0) return kYResultInsufficientData;
            } else if (result < 0) {
                return result;
            }
        }
        return kYResultOK;
    }
    YResult skip(uint64_t length)
    {
        uint8_t scratch[4096];
        while (length) {
            uint64_t piece = std::min<uint64_t>(length, sizeof(scratch));
            YResult result = read(scratch, piece);
            if (result < 0) return result;
            length -= piece;
        }
        return kYResultOK;
    }
    // Reads and drops whatever compressed bytes of the payload are still in the stream.
    YResult drain()
    {
        available_ = 0;
        // After a stream failure nothing more is read and the answer is 0, as the fetch() that
        // failed has already returned its error.
        while (remaining_ && !streamFailed_) {
            YResult result = fetch();
            if (result < 0) return result;
            available_ = 0;
        }
        return kYResultOK;
    }

private:
    YResult fetch()
    {
        uint64_t piece = std::min<uint64_t>(remaining_, sizeof(input_));
        uint64_t count = 0;
        YResult result = stream_ ? stream_->readFully(input_, piece, &count) : kYResultFail;
        if (result != kYResultOK) {
            streamFailed_ = true;
            return result < 0 ? result : kYResultFail;
        }
        remaining_ -= uint32_t(piece);
        next_ = input_;
        available_ = uint32_t(piece);
        return kYResultOK;
    }

    YInputStream* stream_;
    uint32_t remaining_;
    YSmartPtr<YZLibHelper> zlib_ = YMake<YZLibHelper>();
    uint8_t input_[16384];
    const uint8_t* next_ = input_;
    uint32_t available_ = 0;
    uint64_t inflated_ = 0;
    bool ended_ = false;
    bool streamFailed_ = false;
};

// UTF-8 text with every lone LF made CR LF (a CR already before it stays alone).
std::string withCRLF(const YData* utf8)
{
    const auto* bytes = static_cast<const char*>(utf8->bytes());
    uint64_t length = utf8->length();
    std::string out;
    out.reserve(length + length / 32 + 16);
    uint64_t runStart = 0;
    for (uint64_t i = 0; i < length; ++i) {
        // Comparing single bytes is enough, because no byte of a multi-byte UTF-8 character is
        // below 0x80. "a\nb" becomes "a\r\nb": the run "a" and a CR are appended here, and the run
        // from the LF on follows after the loop.
        if (bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r')) continue;
        out.append(bytes + runStart, i - runStart);
        out.push_back('\r');
        runStart = i; // the LF starts the next run
    }
    out.append(bytes + runStart, length - runStart);
    return out;
}

// Text of a field: a terminating 0 removed, CR LF made LF; null when it is not UTF-8.
YSmartPtr<YString> fieldText(const YData* field)
{
    const auto* bytes = static_cast<const char*>(field->bytes());
    uint64_t length = field->length();
    if (length && bytes[length - 1] == '\0') --length;
    std::string text;
    text.reserve(length);
    // Only a CR directly before an LF is dropped, so a lone or final CR stays. "a\r\nb" with its 0
    // is five bytes, four after the cut above, and three here.
    for (uint64_t i = 0; i < length; ++i)
        if (bytes[i] != '\r' || i + 1 >= length || bytes[i + 1] != '\n') text.push_back(bytes[i]);
    return YString::stringWithBytes(text.data(), text.size(), kYStringEncodingUTF8);
}

YResult writeField(FieldDeflater& deflater, const void* bytes, uint64_t length)
{
    // The length counts the terminating 0: "hi" goes out as 0 0 0 3, the two letters and a 0,
    // seven bytes before compression.
    uint32_t n = uint32_t(length + 1);
    uint8_t header[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    static const uint8_t kTerminator = 0;
    YResult result = deflater.write(header, 4);
    if (result >= 0) result = deflater.write(bytes, length);
    if (result >= 0) result = deflater.write(&kTerminator, 1);
    return result;
}

} // namespace

RFBClipboard::RFBClipboard() = default;

void* RFBClipboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVClipboard::cast(name);
}

void RFBClipboard::setServerCaps(uint32_t flags, uint32_t textSize, uint32_t rtfSize, uint32_t htmlSize,
                                 uint32_t dibSize)
{
    serverCapsFlags_ = flags;
    serverMaxSizes_ = {textSize, rtfSize, htmlSize, dibSize};
}

void RFBClipboard::setSingleType(const YString* type, const YData* data)
{
    // Cleared first so that no type from the earlier contents stays beside the single one.
    clear();
    setDataForType(type, data);
}

YResult RFBClipboard::setRichTypes(const YArray* types)
{
    YLog(kRFBClipboardTag, this, kYLogLevelDebug, "rich types %@", types);
    static const char* const kTaken[] = {kUTF8TextType, kPNGType, kJPEGType, kTIFFType, kRTFType};
    bool listed = false;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        YSmartPtr<YString> type = types->stringAtIndex(i);
        if (!type) continue;
        for (const char* taken : kTaken) {
            if (type->compareCString(taken, kYStringEncodingUTF8) != 0) continue;
            // Only the type is known here, so it goes in with null data. Unlike setSingleType(),
            // this method does not call clear().
            setDataForType(type.get(), nullptr);
            listed = true;
        }
    }
    return listed ? kYResultOK : kYResultFail;
}

uint32_t RFBClipboard::capsPayload(bool autoSync, YSmartPtr<YData>* data)
{
    uint32_t size = autoSync ? 4096 : 0;
    uint8_t bytes[8] = {};
    // Two sizes go out, one for each announced format, text and RTF. 4,096 is 0x1000, so each
    // becomes 0 0 16 0; the upper two bytes stay 0 from the initializer, which is right only for
    // sizes below 65,536.
    for (int i = 0; i < 2; ++i) {
        bytes[i * 4 + 2] = uint8_t(size >> 8);
        bytes[i * 4 + 3] = uint8_t(size);
    }
    if (data) *data = YData::dataWithBytes(bytes, sizeof(bytes));
    return kActionCaps | kActionRequest | kActionNotify | kActionProvide | kFormatText | kFormatRTF;
}

YResult RFBClipboard::providePayload(uint32_t* flags, YSmartPtr<YData>* data)
{
    uint32_t result = kActionProvide;
    // Set before any work, so after a failure the caller holds the bare action with no format
    // bits, and data is left untouched.
    if (flags) *flags = result;
    auto offered = [this](uint32_t format) {
        return (serverCapsFlags_ & kActionCaps) && (serverCapsFlags_ & format);
    };
    auto deflater = std::make_unique<FieldDeflater>();
    YResult status = kYResultOK;
    if (offered(kFormatText)) {
        YSmartPtr<YString> string = text();
        YSmartPtr<YData> utf8 = string ? string->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
        if (utf8) {
            std::string field = withCRLF(utf8.get());
            status = writeField(*deflater, field.data(), field.size());
            // The bit is set only when there was text to write: with RTF but no text on the
            // clipboard, the RTF field comes first and the flags say so.
            result |= kFormatText;
        }
    }
    if (status >= 0 && offered(kFormatRTF)) {
        YSmartPtr<YString> string = rtf();
        YSmartPtr<YData> utf8 = string ? string->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
        if (utf8) {
            std::string field = withCRLF(utf8.get());
            status = writeField(*deflater, field.data(), field.size());
            result |= kFormatRTF;
        }
    }
    if (status >= 0 && offered(kFormatHTML)) {
        if (YSmartPtr<YData> bytes = html()) {
            status = writeField(*deflater, bytes->bytes(), bytes->length());
            result |= kFormatHTML;
        }
    }
    if (status >= 0 && offered(kFormatDIB)) {
        if (YSmartPtr<YData> bytes = dib()) {
            status = writeField(*deflater, bytes->bytes(), bytes->length());
            result |= kFormatDIB;
        }
    }
    if (status >= 0) status = deflater->syncFlush();
    if (status < 0) return status;
    if (flags) *flags = result;
    if (data) *data = deflater->output();
    return status;
}

YResult RFBClipboard::setFromProvidePayload(uint32_t flags, YInputStream* stream, uint32_t length)
{
    auto inflater = std::make_unique<PayloadInflater>(stream, length);
    // The order must match the one providePayload() writes in, since a field does not name its own
    // format.
    static const uint32_t kFormats[] = {kFormatText, kFormatRTF, kFormatHTML, kFormatDIB};
    YResult result = kYResultOK;
    for (uint32_t format : kFormats) {
        if (!(flags & format)) continue;
        uint8_t header[4];
        result = inflater->read(header, 4);
        if (result < 0) break;
        uint32_t size =
            uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
        if (size > kMaximumFieldSize) {
            YLog(kRFBClipboardTag, this, kYLogLevelInfo, "dropping a clipboard field of %u bytes.", size);
            // The field still has to be inflated, because the next header lies behind it in the
            // same stream.
            result = inflater->skip(size);
            if (result < 0) break;
            continue;
        }
        // Grown as bytes arrive: the announced size alone allocates nothing.
        YSmartPtr<YMutableData> field = YMutableData::data();
        // 65,538 announced bytes are read as 65,536 and 2. A size of 0 skips the loop, and an
        // empty field goes on below.
        for (uint64_t have = 0; have < size && result >= 0;) {
            uint64_t piece = std::min<uint64_t>(size - have, kChunk);
            if (field->setLength(have + piece) != kYResultOK) {
                result = kYResultFail;
                break;
            }
            result = inflater->read(static_cast<uint8_t*>(field->mutableBytes()) + have, piece);
            have += piece;
        }
        if (result < 0) break;
        if (format == kFormatText) {
            // Text that is not UTF-8 is left out, and the remaining fields are still read.
            if (YSmartPtr<YString> string = fieldText(field.get())) setText(string.get());
        } else if (format == kFormatRTF) {
            if (YSmartPtr<YString> string = fieldText(field.get())) setRTF(string.get());
        } else if (format == kFormatHTML) {
            setHTML(field.get());
        } else {
            setDIB(field.get());
        }
    }
    YResult drained = inflater->drain();
    // A failure while reading fields wins over one from draining. Formats stored before the
    // failure are not taken back.
    return result < 0 ? result : drained < 0 ? drained : kYResultOK;
}
