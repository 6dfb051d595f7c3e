// The server-message half of RFBClient: the streams and decoders it reads with, the dispatch,
// FramebufferUpdate with its rectangle loop and pseudo-encodings, the standard and UltraVNC
// messages, and the requests the reader sends.

#include "Engine/RFB/Client/RFBClient.h"

#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/RFB/Stream/RFBByteOrder.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kRFBClientServerMessagesTag = "RFBClient";

constexpr int32_t kEncodingCopyRect = 1;
// Negative codes arrive as large unsigned values: 0xFFFFFF21 read as a signed 32-bit number is
// -223.
constexpr int32_t kEncodingDesktopSize = -223;
constexpr int32_t kEncodingLastRect = -224;
constexpr int32_t kEncodingPointerPos = -232;
constexpr int32_t kEncodingCursor = -239;
constexpr int32_t kEncodingAppleCursorPosition = 1100;
constexpr int32_t kEncodingAppleCursor = 1104;
constexpr int32_t kEncodingAppleDisplayInfo = 1101;
constexpr int32_t kEncodingAppleUserInfo = 1102;
constexpr int32_t kEncodingAppleEncryptionInfo = 1103;
constexpr int32_t kEncodingAppleDisplayInfo2 = 1105;

// The text logged when a decoder of the encoding fails, or null.
const char* failureText(int32_t encoding)
{
    // Encodings 0, 2, 4 and 5 are decoded too but have no text here; for them fbUpdate logs only
    // its general failure line.
    switch (encoding) {
    case 6:
        return "fbUpdate: zlib fail";
    case 7:
        return "fbUpdate: tight fail";
    case 8:
        return "fbUpdate: zlibhex fail";
    case 16:
        return "fbUpdate: zrle fail";
    case 1000:
        return "zlib1000 fail";
    case 1001:
        return "fbUpdate: zlib1001 fail";
    case 1002:
        return "fbUpdate: zlib1002 fail";
    case 1011:
        return "fbUpdate: MVS fail";
    case -65528:
        return "fbUpdate: sol mono zip fail";
    default:
        return nullptr;
    }
}

// Encodings that go to a decoder object. An encoding missing here is refused by handleRectangle
// even if decoders_ could supply a decoder. CopyRect is absent because it moves local pixels and
// needs none.
bool isPixelEncoding(int32_t encoding)
{
    switch (encoding) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 16:
    case 1000:
    case 1001:
    case 1002:
    case 1011:
    case -65528:
        return true;
    default:
        return false;
    }
}

// Edges may touch: in a 37 by 23 framebuffer x 30 with width 7 ends at 37 and passes, width 8 does
// not. Empty rectangles pass as well when their corner is within the bounds.
bool liesInside(YIntRect rect, YIntSize size)
{
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= size.width && rect.y + rect.height <= size.height;
}

// A plain cast would wrap, turning 65536 into 0; here it becomes 65535, and -1 becomes 0.
uint16_t clampU16(int64_t value)
{
    return static_cast<uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

} // namespace

// Streams -------------------------------------------------------------------------------------

void RFBClient::attachStreams(YInputStream* input, YOutputStream* output)
{
    // The mutex is the one waitForServerData takes to fetch the source. The streams are attached
    // first because the decoders are then given the source that comes from them.
    std::lock_guard<YMutexInline> guard(mutex_);
    streams_.attach(input, output);
    decoders_.attach(streams_.source(), screen_.layer(), formats_.format32());
}

// Dispatch ------------------------------------------------------------------------------------

YResult RFBClient::processServerMessage(bool* update, bool* displayInfo)
{
    if (update) *update = false;
    bool ignoredDisplayInfo = false;
    // A caller's own flag is cleared only by fbUpdate, so after any message that does not reach
    // that point it keeps its earlier value.
    if (!displayInfo) displayInfo = &ignoredDisplayInfo;
    // Checked before the type byte is read, so a stopped session consumes nothing from the stream.
    if (streams_.messagesStopped()) return -2006;
    uint8_t type = 0;
    if (YResult result = streams_.readU8(&type); result < 0) return result;
    // Messages carry no common length field, so the next type byte is found only if each handler
    // reads its body exactly to the end. A type without a reader therefore fails instead of being
    // skipped.
    switch (type) {
    case 0: {
        if (update) *update = true;
        YResult result = fbUpdate(displayInfo);
        if (result < 0) YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "fb update failed");
        return result;
    }
    case 1:
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "unsupported SetColourMapEntries message");
        return kYResultFail;
    case 2:
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "Bell message.");
        if (delegate_) delegate_->rfbClientDidReceiveBell(this);
        return kYResultOK;
    case 3:
        return serverCutText();
    case 4: {
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "Ultra ResizeFrameBuffer Message");
        // One byte that is not used, then width and height: 00 02 80 01 E0 means 640 by 480.
        uint8_t body[5];
        if (YResult result = streams_.readBytes(body, sizeof body); result < 0) return result;
        return desktopSize(RFBReadBE16(body + 1), RFBReadBE16(body + 3));
    }
    case 15:
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "unsupported ResizeFrameBuffer message");
        return kYResultFail;
    case 20:
        return appleMiscStatus();
    case 30:
        return appleFileRequest();
    case 31:
        return appleClipboardResponse();
    case 32:
        return appleDragEvent();
    case 34:
        return appleFileCopy();
    case 131:
        return richClipboardAvailable();
    case 132:
        return richClipboardRequest();
    case 133:
        return richClipboardData();
    default:
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "unknown server message of type %d, failing",
             type);
        return kYResultFail;
    }
}

YResult RFBClient::waitForServerData(double seconds)
{
    YSmartPtr<RFBNetworkSource> source;
    {
        // The mutex covers only taking a reference. Waiting under it would block attachStreams for
        // the whole time, and the reference keeps the source alive if the streams are replaced
        // meanwhile.
        std::lock_guard<YMutexInline> guard(mutex_);
        source = streams_.retainedSource();
    }
    if (!source) return kYResultFail;
    return source->waitForBytes(seconds);
}

// FramebufferUpdate ---------------------------------------------------------------------------

YResult RFBClient::fbUpdate(bool* displayInfo)
{
    // The type byte is already gone; what is left is one padding byte and the big-endian rectangle
    // count.
    uint8_t header[3];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    *displayInfo = false;
    uint16_t count = RFBReadBE16(header + 1);
    // The delegate hears of the update even when it holds no rectangles.
    if (delegate_) delegate_->rfbClientWillReadFramebufferUpdate(this);
    if (count == 0) return kYResultOK;
    bool pixelSucceeded = false;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t bytes[12];
        if (YResult result = streams_.readBytes(bytes, sizeof bytes); result < 0) return result;
        YIntRect rect = YMakeIntRect(RFBReadBE16(bytes), RFBReadBE16(bytes + 2), RFBReadBE16(bytes + 4),
                                     RFBReadBE16(bytes + 6));
        int32_t encoding = static_cast<int32_t>(RFBReadBE32(bytes + 8));
        bool pixel = false, last = false;
        YResult result = handleRectangle(rect, encoding, &pixel, &last, displayInfo);
        // The failed rectangle may be only partly read, so the loop cannot find the next header
        // and gives up the whole update, without calling finishUpdate.
        if (result < 0) {
            if (const char* text = failureText(encoding))
                YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "%s", text);
            YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "fbUpdate: decoder fail");
            return result;
        }
        // A LastRect ends the update early, which makes the announced count only an upper bound.
        if (last) break;
        if (!pixel) continue;
        // Progress reports go out only before the first complete frame.
        bool report = !complete_ && delegate_;
        YIntRect changed;
        // The rectangle is marked dirty only after decoding succeeded. The result is copied under
        // the lock so that the delegate can be called after it is released. The framebuffer is
        // known to exist here, since handleRectangle refuses pixel rectangles without one.
        lockLayer();
        screen_.framebuffer()->addDirtyRect(rect);
        if (report) changed = screen_.framebuffer()->dirtyRect();
        unlockLayer();
        if (report) delegate_->rfbClientDidUpdateFramebuffer(this, false, changed);
        pixelSucceeded = true;
    }
    finishUpdate(pixelSucceeded);
    return kYResultOK;
}

YResult RFBClient::handleRectangle(YIntRect rect, int32_t encoding, bool* pixel, bool* last,
                                   bool* displayInfo)
{
    if (encoding == kEncodingCopyRect || isPixelEncoding(encoding)) {
        // This check is what lets copyRect and fbUpdate use the framebuffer without testing it,
        // and it comes before any pixel is written.
        if (!screen_.framebuffer() || !liesInside(rect, screen_.framebuffer()->size())) {
            YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo,
                 "fbUpdate: rectangle %d:%d %dx%d outside the framebuffer.", int(rect.x), int(rect.y),
                 int(rect.width), int(rect.height));
            return kYResultFBInvalidMessageFormat;
        }
        *pixel = true;
        return encoding == kEncodingCopyRect ? copyRect(rect) : decodePixels(rect, encoding);
    }
    // Pseudo-encodings skip the bounds check because their rectangle fields carry something else,
    // such as a new size or a pointer position. They leave pixel false, so they neither dirty the
    // framebuffer nor count towards a complete frame.
    switch (encoding) {
    case kEncodingDesktopSize:
        return desktopSize(rect.width, rect.height);
    case kEncodingLastRect:
        *last = true;
        return kYResultOK;
    case kEncodingPointerPos:
    case kEncodingAppleCursorPosition:
        if (delegate_) delegate_->rfbClientDidMoveCursor(this, rect.x, rect.y);
        return kYResultOK;
    case kEncodingCursor:
        return cursorShape(decoders_.cursor(), rect, true, false);
    case kEncodingAppleCursor:
        return cursorShape(decoders_.appleCursor(), rect, false, true);
    case kEncodingAppleDisplayInfo:
        return appleDisplayInfo(rect, displayInfo);
    case kEncodingAppleUserInfo:
        return appleUserInfo(rect);
    case kEncodingAppleEncryptionInfo:
        return appleEncryptionInfo();
    case kEncodingAppleDisplayInfo2:
        return appleDisplayInfo2(rect, displayInfo);
    default:
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "fbUpdate: error: unsupported encoding 0x%x.",
             static_cast<uint32_t>(encoding));
        return kYResultFail;
    }
}

YResult RFBClient::decodePixels(YIntRect rect, int32_t encoding)
{
    RFBDecoder* decoder = decoders_.decoderFor(encoding, streams_.source(), screen_.layer());
    if (!decoder) {
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "fbUpdate: error: unsupported encoding 0x%x.",
             static_cast<uint32_t>(encoding));
        return kYResultFail;
    }
    // The current format is the last one sent successfully by sendSetPixelFormat, or set otherwise
    // through formats_; the decoder interprets the incoming pixels by it.
    return decoder->decode(formats_.current(), rect);
}

YResult RFBClient::copyRect(YIntRect rect)
{
    // The source position is read before any lock is taken, so a slow network does not hold up
    // users of the framebuffer.
    uint8_t bytes[4];
    if (YResult result = streams_.readBytes(bytes, sizeof bytes); result < 0) return result;
    int64_t sourceX = RFBReadBE16(bytes), sourceY = RFBReadBE16(bytes + 2);
    YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "CopyRect %d:%d:%d:%d to %d:%d", int(sourceX),
         int(sourceY), int(rect.width), int(rect.height), int(rect.x), int(rect.y));
    // Layer lock first, then the framebuffer's own. Failures set the result instead of returning,
    // because unlockLayer has to be called by hand on the way out.
    lockLayer();
    std::lock_guard<YMutexInline> framebufferGuard(screen_.framebuffer()->lock());
    YResult result = kYResultOK;
    // Only the source needs checking here; handleRectangle has already checked the target.
    if (!liesInside(YMakeIntRect(sourceX, sourceY, rect.width, rect.height), screen_.framebuffer()->size())) {
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo,
             "CopyRect source %d:%d outside the framebuffer.", int(sourceX), int(sourceY));
        result = kYResultFBInvalidMessageFormat;
    } else if (rect.width > 0 && rect.height > 0) {
        int64_t pixelBytes = YBitmapBytesPerPixel(screen_.framebuffer()->pixelFormat());
        int64_t stride = screen_.framebuffer()->rowBytes();
        uint8_t* base = screen_.framebuffer()->pixelData();
        size_t rowLength = static_cast<size_t>(rect.width * pixelBytes);
        // Bottom-up when the target lies below the source, so overlapping rows are read before
        // they are overwritten.
        bool upwards = rect.y > sourceY;
        for (int64_t i = 0; i < rect.height; ++i) {
            // Copying five rows from y 0 to y 2 goes 4, 3, 2, 1, 0. Starting at the top would
            // overwrite source row 2 before it had been copied.
            int64_t row = upwards ? rect.height - 1 - i : i;
            uint8_t* to = base + (rect.y + row) * stride + rect.x * pixelBytes;
            const uint8_t* from = base + (sourceY + row) * stride + sourceX * pixelBytes;
            // memmove, since with equal source and target rows a sideways copy can overlap within
            // one row.
            std::memmove(to, from, rowLength);
        }
    }
    unlockLayer();
    return result;
}

YResult RFBClient::desktopSize(int64_t width, int64_t height)
{
    YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "DesktopResize message, %d:%d.", int(width),
         int(height));
    YIntRect shown = screen_.shownDesktop();
    // The comparison is with what the renderer shows, not with the size stored from ServerInit. A
    // repeated size is accepted silently; a new one is only reported, and nothing is resized here.
    if (shown.width == width && shown.height == height) return kYResultOK;
    YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "display size changed, notifying");
    if (delegate_) delegate_->rfbClientDidResizeFramebuffer(this, width, height, width, height);
    return kYResultOK;
}

YResult RFBClient::cursorShape(RFBCursorDecoder* decoder, YIntRect rect, bool scaled, bool always)
{
    if (!decoder) return kYResultFail;
    // The shape is decoded even if nobody will be told, as its bytes must leave the stream.
    // Afterwards an empty or null bitmap is reported only when always is set, as it is for the
    // Apple cursor.
    if (YResult result = decoder->decode(formats_.current(), rect); result < 0) return result;
    YSmartPtr<YBitmapGeneric> bitmap = decoder->cursorBitmap();
    YIntPoint hotspot = decoder->hotspot();
    bool shown = bitmap && bitmap->size().width > 0 && bitmap->size().height > 0;
    if ((always || shown) && delegate_)
        delegate_->rfbClientDidChangeCursorShape(this, bitmap.get(), hotspot.x, hotspot.y, scaled);
    return kYResultOK;
}

void RFBClient::finishUpdate(bool pixelSucceeded)
{
    if (!pixelSucceeded) return;
    // Until the first full frame the dirty rectangle is left as it is on return, so the rectangles
    // of the next update are added to those already received.
    YIntRect changed = screen_.framebuffer()->dirtyRect();
    if (!complete_) {
        YIntSize size = screen_.framebuffer()->size();
        // Two pixels of slack are allowed in each direction: for 640 by 480, a dirty area of 638
        // by 478 from the origin is enough, 637 by 478 is not.
        bool whole = changed.x == 0 && changed.y == 0 && changed.width >= size.width - 2 &&
                     changed.height >= size.height - 2;
        if (!whole) {
            YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "initial fbUpdates: partial, %d:%d.",
                 int(changed.width), int(changed.height));
            return;
        }
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "initial fbUpdates: FB FULL.");
        complete_ = true;
        lockLayer();
        screen_.framebuffer()->setComplete(true);
        // Marks the whole area, including the columns and rows the slack let through.
        screen_.framebuffer()->addDirtyRect(YMakeIntRect(0, 0, size.width, size.height));
        unlockLayer();
    }
    YLog(kRFBClientServerMessagesTag, this, kYLogLevelDebug, "fbUpdate: done, dirty %d:%d %dx%d.",
         int(changed.x), int(changed.y), int(changed.width), int(changed.height));
    if (delegate_) delegate_->rfbClientDidUpdateFramebuffer(this, true, changed);
}

// ServerCutText -------------------------------------------------------------------------------

YResult RFBClient::serverCutText()
{
    // Held until return, so attachStreams cannot swap the streams in the middle of a message; the
    // delegate calls made from here, including those in ultraClipboard, run under it too.
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "receiving ServerCutText message.");
    uint8_t header[7];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    int32_t length = static_cast<int32_t>(RFBReadBE32(header + 3));
    // A negative length marks the extended clipboard, with the size as its magnitude: 0xFFFFFFF0
    // is -16, so 16 bytes follow. Negating in 64 bits keeps the lowest value, -2147483648, from
    // overflowing.
    if (length < 0) return ultraClipboard(static_cast<uint32_t>(-static_cast<int64_t>(length)));
    if (static_cast<uint32_t>(length) > kMaximumCutTextLength) {
        // Cutting it would hand on a text the server did not send; it is dropped whole.
        YLog(kRFBClientServerMessagesTag, this, kYLogLevelInfo, "cut text of %d bytes is too long, dropped.",
             length);
        return streams_.skipBytes(static_cast<uint64_t>(length));
    }
    uint64_t kept = 0;
    if (YResult result = streams_.readCapped(static_cast<uint64_t>(length), kMaximumCutTextLength, &kept);
        result < 0)
        return result;
    YSmartPtr<YString> text = cutTextString(streams_.buffer(), kept);
    if (text && delegate_) delegate_->rfbClientDidReceiveCutText(this, text.get());
    return kYResultOK;
}

YSmartPtr<YString> RFBClient::cutTextString(const uint8_t* bytes, uint64_t length) const
{
    // The strictest reading goes first. UTF-8 can reject bytes and so allows a fallback; Latin-1
    // accepts everything and must stay last, or nothing after it would be tried.
    YSmartPtr<YString> text = YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
    if (text) return text;
    if (isServerType("realvnc")) {
        text = YString::stringWithBytes(bytes, length, kYStringEncodingWindowsCP1251);
        if (text) return text;
    }
    // Standard servers send Latin-1, which takes every byte.
    std::vector<YUniChar> units(bytes, bytes + length);
    // Each byte becomes the character of the same number, so E9 turns into U+00E9.
    return YString::stringWithCharacters(units.data(), units.size());
}

YResult RFBClient::ultraClipboard(uint32_t size)
{
    // Too short to hold the flags; the bytes are still skipped so that the next message starts in
    // the right place.
    if (size < 4) return streams_.skipBytes(size);
    uint32_t flags = 0;
    if (YResult result = streams_.readU32(&flags); result < 0) return result;
    int64_t remaining = static_cast<int64_t>(size) - 4;
    if (flags != 0xFFFFFFFF && delegate_) {
        YResult taken =
            delegate_->rfbClientDidReceiveUltraClipboard(this, flags, streams_.source(), remaining);
        // kPayloadNotTaken means the payload is still in the stream and is skipped below. With any
        // other answer nothing more is skipped, so a delegate that takes the payload must read
        // exactly the remaining bytes. Positive answers are reduced to kYResultOK.
        if (taken != MRFBClientDelegate::kPayloadNotTaken) return taken < 0 ? taken : kYResultOK;
    }
    return streams_.skipBytes(static_cast<uint64_t>(remaining));
}

// Requests ------------------------------------------------------------------------------------

YResult RFBClient::sendFramebufferUpdateRequest(bool incremental, YIntRect rect)
{
    if (!streams_.dest()) return kYResultFail;
    // A rectangle with both sides zero stands for the whole shown desktop; with just one side zero
    // it is sent as given.
    if (rect.width == 0 && rect.height == 0) {
        YIntRect shown = screen_.shownDesktop();
        rect = YMakeIntRect(0, 0, shown.width, shown.height);
    }
    return streams_.dest()->sendFramebufferUpdateRequestMessage(
        clampU16(rect.x), clampU16(rect.y), clampU16(rect.width), clampU16(rect.height), incremental);
}

YResult RFBClient::sendProbeRequest()
{
    if (!streams_.dest()) return kYResultFail;
    const YIntRect shown = screen_.shownDesktop();
    // Non-incremental, so the pixel is asked for even if it has not changed, and one pixel keeps
    // the answer small.
    return streams_.dest()->sendFramebufferUpdateRequestMessage(clampU16(shown.x), clampU16(shown.y), 1, 1, false);
}

YResult RFBClient::sendSetPixelFormat(int32_t bitsPerPixel)
{
    RFBPixelFormat format;
    int32_t code = 0;
    if (!formats_.wireFormatFor(bitsPerPixel, &format, &code, this)) return kYResultFail;
    if (!streams_.dest()) return kYResultFail;
    formats_.setCurrentCode(code);
    YResult result = streams_.dest()->sendSetPixelFormatMessage(format);
    // The format is adopted only once the message has gone out; after a failed send decodePixels
    // goes on reading by the previous one. The code, in contrast, is already set by then.
    if (result == 0) formats_.setCurrent(format);
    return result;
}

YResult RFBClient::setFramebufferBpp(int32_t bitsPerPixel)
{
    YBitmapPixelFormat wanted = formats_.localFormatFor(bitsPerPixel);
    lockLayer();
    // Only a real change of format reaches setInternalFormat. Asking for 8 bits selects the 32-bit
    // local format, so switching between 8 and 32 changes nothing here.
    if (screen_.framebuffer() && screen_.framebuffer()->pixelFormat() != wanted)
        screen_.framebuffer()->setInternalFormat(wanted);
    unlockLayer();
    return kYResultOK;
}

YResult RFBClient::sendSetEncodingsMessage(std::span<const int32_t> encodings, bool apple)
{
    if (!streams_.dest()) return kYResultFail;
    // The caller's order is kept, as servers may take it as the order of preference; additions go
    // to the end and duplicates are not added.
    std::vector<int32_t> list(encodings.begin(), encodings.end());
    auto addUnlessPresent = [&list](int32_t encoding) {
        for (int32_t present : list)
            if (present == encoding) return;
        list.push_back(encoding);
    };
    if (apple) {
        addUnlessPresent(1101);
        addUnlessPresent(1102);
    }
    // Asked for in every list, so that the server can announce size changes, which handleRectangle
    // passes to desktopSize.
    addUnlessPresent(kEncodingDesktopSize);
    return streams_.dest()->sendSetEncodingsMessage(list);
}

void RFBClient::resetIncrementalState(bool complete)
{
    // With true, finishUpdate reports each pixel update as finished at once; with false it waits
    // again until the dirty rectangle, emptied below, covers the framebuffer.
    complete_ = complete;
    lockLayer();
    if (screen_.framebuffer()) {
        screen_.framebuffer()->setComplete(false);
        screen_.framebuffer()->clearDirtyRect();
    }
    unlockLayer();
}
