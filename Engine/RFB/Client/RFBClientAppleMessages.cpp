// The Apple half of RFBClient: the Diffie-Hellman authentication that gives the event key, the
// display, user and encryption pseudo-encodings inside a FramebufferUpdate (EncryptionInfo
// replaces the keys), the Apple status, clipboard, drag, file-request and file-copy messages, and
// the rich-clipboard messages of "vine" servers.
//
// Every length the server chooses is capped before anything is allocated: paths at
// kMaximumPathLength, texts at kMaximumTextLength, clipboard, drag and file-copy data at
// kMaximumAppleDataLength. A message with a field beyond its cap is read to its end in bounded
// chunks and reported not at all, so the stream stays aligned and nothing half-read reaches the
// session.

#include "Engine/RFB/Client/RFBClient.h"

#include "Engine/RFB/Client/RFBAuthCrypto.h"
#include "Engine/RFB/RFBAppleEncryptedInputStream.h"
#include "Engine/RFB/Stream/RFBByteOrder.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include <openssl/crypto.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kRFBClientAppleTag = "RFBClient";
constexpr uint32_t kAllDisplaysId = 0xFFFFFFFF;
constexpr int64_t kMaximumUserPictureSide = 1024;
constexpr uint32_t kMaximumUserNameLength = 1024;
constexpr uint32_t kMaximumUserImageSize = 0x1FFFFF;
constexpr YResult kResultUserInfoBeyondLimits = -2007;

YSmartPtr<YString> appleKey(const char* name)
{
    return YString::stringWithUTF8String(name);
}

void appleSetInt(YMutableDictionary* entry, const char* key, int64_t value)
{
    entry->setObjectForKey(YNumber::numberWithLongLong(value).get(), appleKey(key).get());
}

void appleSetId(YMutableDictionary* entry, uint32_t id)
{
    entry->setObjectForKey(YNumber::numberWithUnsignedInt(id).get(), appleKey("displayId").get());
}

void appleSetInt32(YMutableDictionary* entry, const char* key, int32_t value)
{
    entry->setObjectForKey(YNumber::numberWithInt(value).get(), appleKey(key).get());
}

double appleReadDouble(const uint8_t* p)
{
    const uint64_t bits = (uint64_t(RFBReadBE32(p)) << 32) | RFBReadBE32(p + 4);
    return std::bit_cast<double>(bits);
}

int32_t appleReadS16(const uint8_t* p)
{
    return static_cast<int16_t>(RFBReadBE16(p));
}

// Inflates a zlib stream with sync flush into at most `capacity` bytes of the output: zlib's
// result (Z_OK, Z_STREAM_END, Z_BUF_ERROR when the output filled or the input ended), the count
// made through `produced`, or Z_MEM_ERROR and the like when the stream cannot be set up.
int appleInflate(const uint8_t* input, uint64_t length, uint8_t* output, uint64_t capacity,
                 uint64_t* produced, const char** message)
{
    z_stream stream{};
    *produced = 0;
    *message = nullptr;
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        *message = stream.msg;
        return result;
    }
    stream.next_in = const_cast<uint8_t*>(input);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(capacity);
    result = inflate(&stream, Z_SYNC_FLUSH);
    *produced = capacity - stream.avail_out;
    if (result != Z_OK && result != Z_STREAM_END) *message = stream.msg;
    inflateEnd(&stream);
    return result;
}

} // namespace

// Keys ----------------------------------------------------------------------------------------

YResult RFBClient::performAppleDHAuthentication(const YString* userName, const YString* password)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!streams_.dest() || !streams_.source()) return kYResultFail;
    uint16_t generator = 0, length = 0;
    if (YResult result = streams_.readU16(&generator); result < 0) return result;
    if (YResult result = streams_.readU16(&length); result < 0) return result;
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "len %d.", length);
    if (length < RFBAuthCrypto::kMinimumAppleKeyLength || length > RFBAuthCrypto::kMaximumAppleKeyLength) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "Diffie-Hellman key length %d refused.", length);
        return kYResultFail;
    }
    if (YResult result = streams_.source()->ensureBufferCapacity(128 + 2 * uint64_t(length)); result < 0)
        return result;
    uint8_t* values = streams_.buffer();
    if (YResult result = streams_.source()->readExactly(values, 2 * uint64_t(length)); result < 0)
        return result;

    std::vector<uint8_t> clientPublic;
    uint8_t key[16];
    if (RFBAuthCrypto::appleKeyAgreement(generator, values, values + length, length, &clientPublic, key) <
        0) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "Diffie-Hellman values of the server refused.");
        return kYResultFail;
    }
    YSmartPtr<YAESCryptorECB> event = YAESCryptorECB::cryptorWithKey(key, 128);
    OPENSSL_cleanse(key, sizeof key);
    keys_.setEventCryptor(event);

    std::vector<uint8_t> response(128 + uint64_t(length), 0);
    std::vector<uint8_t> user = RFBAuthCrypto::paddedUTF8(userName, 64);
    std::vector<uint8_t> secret = RFBAuthCrypto::paddedUTF8(password, 64);
    user[63] = 0;
    secret[63] = 0;
    std::memcpy(response.data(), user.data(), 64);
    std::memcpy(response.data() + 64, secret.data(), 64);
    OPENSSL_cleanse(secret.data(), secret.size());
    YResult result = event ? event->encrypt(response.data(), 128, nullptr) : kYResultFail;
    if (result == 0) {
        std::memcpy(response.data() + 128, clientPublic.data(), length);
        result = streams_.dest()->write(response.data(), response.size());
    }
    OPENSSL_cleanse(response.data(), 128);
    return result;
}

YSmartPtr<YAESCryptorECB> RFBClient::eventCryptor() const
{
    return keys_.eventCryptor();
}

// Shared reads -------------------------------------------------------------------------------

YResult RFBClient::readAppleField(uint64_t length, uint64_t cap, std::vector<uint8_t>* bytes, bool* fits)
{
    *fits = length <= cap;
    bytes->clear();
    if (!*fits) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "field of %llu bytes is beyond %llu, dropped.",
             static_cast<unsigned long long>(length), static_cast<unsigned long long>(cap));
        return streams_.skipBytes(length);
    }
    bytes->resize(static_cast<size_t>(length));
    return streams_.readBytes(bytes->data(), length);
}

YResult RFBClient::readPrefixedText(uint64_t cap, YSmartPtr<YString>* text, bool* fits)
{
    *text = nullptr;
    uint32_t length = 0;
    if (YResult result = streams_.readU32(&length); result < 0) return result;
    std::vector<uint8_t> bytes;
    if (YResult result = readAppleField(length, cap, &bytes, fits); result < 0) return result;
    if (*fits && length > 0)
        *text = YString::stringWithBytes(bytes.data(), bytes.size(), kYStringEncodingUTF8);
    return kYResultOK;
}

void RFBClient::reportLockState(uint32_t flags)
{
    const bool bit = (flags & 1) != 0;
    if (!appleState_.takeDisplayFlag(bit)) return;
    if (delegate_) delegate_->rfbClientDidReceiveLockState(this, bit);
}

// DisplayInfo ----------------------------------------------------------------------------------

YResult RFBClient::appleDisplayInfo(YIntRect rect, bool* displayInfo)
{
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple DisplayInfo message %d:%d.", int(rect.width),
         int(rect.height));
    uint8_t header[10];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint16_t width = RFBReadBE16(header), height = RFBReadBE16(header + 2);
    const uint32_t flags = RFBReadBE32(header + 4);
    const uint16_t count = RFBReadBE16(header + 8);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "Apple DisplayInfo width = %d, height = %d, displayCount = %d, flags %x.", width, height, count,
         flags);
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionary();
    appleSetId(all.get(), kAllDisplaysId);
    appleSetInt(all.get(), "width", screen_.serverWidth());
    appleSetInt(all.get(), "height", screen_.serverHeight());
    list->addObject(all.get());
    uint32_t current = kAllDisplaysId;
    // Record by record, so a large count never sizes an allocation.
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t record[28];
        if (YResult result = streams_.readBytes(record, sizeof record); result < 0) return result;
        const uint32_t id = RFBReadBE32(record);
        const uint16_t w = RFBReadBE16(record + 4), h = RFBReadBE16(record + 6);
        const uint8_t* format = record + 12;
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "Apple DisplayInfo display %d: id = %8.8X, width = %d, height = %d, magic %x.", i, id, w, h,
             RFBReadBE32(record + 8));
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "Apple DisplayInfo display %d pixelformat: %d bpp, truecolour %d, rm %d gm %d bm %d", i,
             format[0], format[3], RFBReadBE16(format + 4), RFBReadBE16(format + 6), RFBReadBE16(format + 8));
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        appleSetId(entry.get(), id);
        appleSetInt32(entry.get(), "width", w);
        appleSetInt32(entry.get(), "height", h);
        list->addObject(entry.get());
        if (w == width && h == height) current = id;
    }
    if (rect.width == 0 || rect.height == 0) {
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "apple shitty displayinfo, ignoring");
        return kYResultOK;
    }
    reportLockState(flags);
    if (delegate_)
        delegate_->rfbClientDidReceiveDisplayInfo(this, width, height, list.get(), false, rect.width,
                                                  rect.height, current);
    *displayInfo = true;
    return kYResultOK;
}

YResult RFBClient::appleDisplayInfo2(YIntRect rect, bool* displayInfo)
{
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple DisplayInfo2 message, %d %d %d %d.", int(rect.x),
         int(rect.y), int(rect.width), int(rect.height));
    uint8_t header[22];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint16_t width = RFBReadBE16(header + 4), height = RFBReadBE16(header + 6);
    const uint16_t scaledWidth = RFBReadBE16(header + 8), scaledHeight = RFBReadBE16(header + 10);
    const uint32_t currentId = RFBReadBE32(header + 12), flags = RFBReadBE32(header + 16);
    const uint16_t count = RFBReadBE16(header + 20);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "Apple DisplayInfo2: width = %d, height = %d, scaledWidth = %d, scaledHeight = %d.", width, height,
         scaledWidth, scaledHeight);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "Apple DisplayInfo2: size = %d, version = %d, displayId = %8x, flags = %8.8x, displayCount = %d.",
         RFBReadBE16(header), RFBReadBE16(header + 2), currentId, flags, count);
    reportLockState(flags);
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionary();
    appleSetId(all.get(), kAllDisplaysId);
    appleSetInt32(all.get(), "width", width);
    appleSetInt32(all.get(), "height", height);
    appleSetInt32(all.get(), "scaledWidth", scaledWidth);
    appleSetInt32(all.get(), "scaledHeight", scaledHeight);
    list->addObject(all.get());
    int64_t logicalWidth = width, logicalHeight = height, physicalWidth = scaledWidth,
            physicalHeight = scaledHeight;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t record[56];
        if (YResult result = streams_.readBytes(record, sizeof record); result < 0) return result;
        const double displayScale = appleReadDouble(record), scale = appleReadDouble(record + 8);
        const uint32_t id = RFBReadBE32(record + 16);
        const int32_t top = appleReadS16(record + 20), left = appleReadS16(record + 22);
        const int32_t bottom = appleReadS16(record + 24), right = appleReadS16(record + 26);
        const int32_t scaledTop = appleReadS16(record + 28), scaledLeft = appleReadS16(record + 30);
        const int32_t scaledBottom = appleReadS16(record + 32), scaledRight = appleReadS16(record + 34);
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "Apple DisplayInfo2: display %d: id %8x, displayScale %lf, scale %lf, flags %8.8x.", i, id,
             displayScale, scale, RFBReadBE32(record + 36));
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "Apple DisplayInfo2: display %d: rect %d:%d -> %d:%d.", i, left, top, right, bottom);
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "Apple DisplayInfo2: display %d: scaled rect %d:%d -> %d:%d.", i, scaledLeft, scaledTop,
             scaledRight, scaledBottom);
        if (id == currentId) {
            logicalWidth = right - left;
            logicalHeight = bottom - top;
            physicalWidth = scaledRight - scaledLeft;
            physicalHeight = scaledBottom - scaledTop;
        }
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        appleSetId(entry.get(), id);
        appleSetInt32(entry.get(), "x", left);
        appleSetInt32(entry.get(), "y", top);
        appleSetInt32(entry.get(), "width", right - left);
        appleSetInt32(entry.get(), "height", bottom - top);
        appleSetInt32(entry.get(), "scaledX", scaledLeft);
        appleSetInt32(entry.get(), "scaledY", scaledTop);
        appleSetInt32(entry.get(), "scaledWidth", scaledRight - scaledLeft);
        appleSetInt32(entry.get(), "scaledHeight", scaledBottom - scaledTop);
        entry->setObjectForKey(YNumber::numberWithDouble(displayScale).get(), appleKey("displayScale").get());
        entry->setObjectForKey(YNumber::numberWithDouble(scale).get(), appleKey("scale").get());
        list->addObject(entry.get());
    }
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Current logical %d:%d initial %d:%d scaled %d:%d",
         int(logicalWidth), int(logicalHeight), int(screen_.serverWidth()), int(screen_.serverHeight()),
         int(physicalWidth), int(physicalHeight));
    if (delegate_)
        delegate_->rfbClientDidReceiveDisplayInfo(this, logicalWidth, logicalHeight, list.get(), true,
                                                  physicalWidth, physicalHeight, currentId);
    *displayInfo = true;
    return kYResultOK;
}

// UserInfo -------------------------------------------------------------------------------------

YResult RFBClient::appleUserInfo(YIntRect rect)
{
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple UserInfo message.");
    if (rect.width > kMaximumUserPictureSide || rect.height > kMaximumUserPictureSide) {
        YLog(kRFBClientAppleTag, this, kYLogLevelWarn, "image is too big: %d x %d.", int(rect.width),
             int(rect.height));
        return kResultUserInfoBeyondLimits;
    }
    uint16_t nameLength = 0;
    if (YResult result = streams_.readU16(&nameLength); result < 0) return result;
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple UserInfo name length = %d.", nameLength);
    if (nameLength > kMaximumUserNameLength) {
        YLog(kRFBClientAppleTag, this, kYLogLevelWarn, "name is too big: %d.", nameLength);
        return kResultUserInfoBeyondLimits;
    }
    char name[kMaximumUserNameLength + 1] = {};
    if (YResult result = streams_.readBytes(name, nameLength); result < 0) return result;
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple UserInfo name = \"%s\".", name);
    YSmartPtr<YBitmapGeneric> picture;
    if (rect.width > 0 && rect.height > 0)
        if (YResult result = appleUserPicture(rect.width, rect.height, &picture); result < 0) return result;
    YSmartPtr<YString> text = YString::stringWithBytes(name, nameLength, kYStringEncodingUTF8);
    if (delegate_) delegate_->rfbClientDidReceiveUserInfo(this, text.get(), picture.get());
    return kYResultOK;
}

YResult RFBClient::appleUserPicture(int64_t width, int64_t height, YSmartPtr<YBitmapGeneric>* picture)
{
    uint8_t header[8];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t size = RFBReadBE32(header), encoding = RFBReadBE32(header + 4);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "Apple UserInfo image %dx%d, imageSize = %d, encoding = %d.", int(width), int(height), int(size),
         int(encoding));
    if (size > kMaximumUserImageSize) {
        YLog(kRFBClientAppleTag, this, kYLogLevelWarn, "image size is too big: %d.", int(size));
        return kResultUserInfoBeyondLimits;
    }
    if (size == 0) return kYResultOK;
    const int32_t code = formats_.currentCode();
    const bool hasFormat = code >= 0 && code <= 3;
    const int64_t rowBytes = width * ((code == 1 || code == 3) ? 2 : 4);
    std::vector<uint8_t> compressed(size);
    if (YResult result = streams_.readBytes(compressed.data(), size); result < 0) return result;
    std::vector<uint8_t> pixels;
    if (encoding == 0) {
        // Raw pixels make a picture only when they fill its rows exactly.
        if (!hasFormat || static_cast<int64_t>(size) != rowBytes * height) {
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo,
                 "Apple UserInfo picture of %d bytes does not fit %dx%d, skipped.", int(size), int(width),
                 int(height));
            return kYResultOK;
        }
        pixels = std::move(compressed);
    } else if (encoding == 6) {
        pixels.assign(static_cast<size_t>(width * height * 4), 0);
        uint64_t produced = 0;
        const char* message = nullptr;
        int result = appleInflate(compressed.data(), size, pixels.data(), pixels.size(), &produced, &message);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return kYResultZLibError;
    } else {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "Apple UserInfo unsupported encoding");
        return kYResultOK;
    }
    if (!hasFormat) return kYResultOK;
    *picture = YBitmapGeneric::bitmapWithData(static_cast<YBitmapPixelFormat>(code), width, height, rowBytes,
                                              false, pixels.data(), true);
    return *picture ? kYResultOK : kYResultFail;
}

// EncryptionInfo -------------------------------------------------------------------------------

YResult RFBClient::appleEncryptionInfo()
{
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple EncryptionInfo message.");
    uint8_t body[36];
    if (YResult result = streams_.readBytes(body, sizeof body); result < 0) return result;
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "encryptionMethod %d.", int(RFBReadBE32(body)));
    YSmartPtr<YAESCryptorECB> event = eventCryptor();
    // The blocks come encrypted with the key of the Apple Diffie-Hellman exchange; a connection
    // that did not run it has nothing to open them with and stays as it is.
    if (!event || !streams_.dest() || !streams_.source()) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "EncryptionInfo without an event key, ignored.");
        OPENSSL_cleanse(body, sizeof body);
        return kYResultNotReady;
    }
    uint8_t key[16], iv[16];
    YResult result = event->decrypt(body + 4, 16, key);
    if (result == 0) result = event->decrypt(body + 20, 16, iv);
    OPENSSL_cleanse(body, sizeof body);
    YSmartPtr<YAESCryptorECB> nextEvent;
    YSmartPtr<YAESCryptorCBC> stream;
    if (result == 0) {
        nextEvent = YAESCryptorECB::cryptorWithKey(key, 128);
        stream = YAESCryptorCBC::cryptorWithKey(key, 128, iv);
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    if (result < 0) return result;
    if (!nextEvent || !stream) return kYResultFail;
    // SetEncryption still goes out plain; everything written after it is encrypted.
    if (YResult sent = streams_.dest()->sendAppleSetEncryptionAndEncrypt(stream.get()); sent < 0) return sent;
    keys_.setKeys(nextEvent, stream);
    return RFBAppleEncryptedInputStream::startDecryption(streams_.source(), stream.get());
}

// Apple server messages ------------------------------------------------------------------------

YResult RFBClient::appleMiscStatus()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    uint8_t body[7];
    if (YResult result = streams_.readBytes(body, sizeof body); result < 0) return result;
    if (!delegate_) return kYResultOK;
    const uint16_t code = RFBReadBE16(body + 5);
    switch (code) {
    case 1:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "MiscStatus: rfbAppleServerMiscStatusLocalUserClosedConnection");
        streams_.stopMessages();
        delegate_->rfbClientDidReceiveLocalUserClosedConnection(this);
        break;
    case 2:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "MiscStatus: rfbAppleServerMiscStatusPasteboardChanged");
        delegate_->rfbClientDidReceivePasteboardChanged(this);
        break;
    case 3:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
             "MiscStatus: rfbAppleServerMiscStatusPasteboardDataNeeded");
        delegate_->rfbClientDidReceivePasteboardDataNeeded(this);
        break;
    case 4:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: rfbAppleServerMiscStatusTickle");
        delegate_->rfbClientDidReceiveTickle(this);
        break;
    case 5:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: rfbAppleServerMiscStatusDisplaySleep");
        delegate_->rfbClientDidChangeDisplaySleep(this, true);
        break;
    case 6:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: rfbAppleServerMiscStatusDisplayWake");
        delegate_->rfbClientDidChangeDisplaySleep(this, false);
        break;
    case 11:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: rfbAppleServerMiscStatusCursorHidden");
        delegate_->rfbClientDidChangeCursorVisibility(this, false);
        break;
    case 12:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: rfbAppleServerMiscStatusCursorVisible");
        delegate_->rfbClientDidChangeCursorVisibility(this, true);
        break;
    default:
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "MiscStatus: unknown code %d.", code);
        break;
    }
    return kYResultOK;
}

YResult RFBClient::appleFileRequest()
{
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "Apple ServerFileRequest message.");
    uint8_t header[11];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t length = RFBReadBE32(header + 7);
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo,
         "ServerFileRequest: p0 %d p1 %d p2 %d, sessionID %d, pathLen %d.", header[0], header[1], header[2],
         int(RFBReadBE32(header + 3)), int(length));
    if (length == 0) return kYResultOK;
    std::vector<uint8_t> path;
    bool fits = false;
    if (YResult result = readAppleField(length, kMaximumPathLength, &path, &fits); result < 0) return result;
    if (!fits) return kYResultOK;
    YSmartPtr<YString> text = YString::stringWithBytes(path.data(), path.size(), kYStringEncodingUTF8);
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "ServerFileRequest: path %@.", text.get());
    if (text && text->length() > 0 && delegate_) delegate_->rfbClientDidReceiveFileRequest(this, text.get());
    return kYResultOK;
}

YResult RFBClient::appleClipboardResponse()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "receiving Apple ServerClipboardResponse message.");
    uint8_t header[15];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t requestId = RFBReadBE32(header + 3), size = RFBReadBE32(header + 7),
                   compressedSize = RFBReadBE32(header + 11);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "ServerClipboardResponse: requestId 0x%8.8X, uncompressed size %d, compressed size %d.", requestId,
         int(size), int(compressedSize));
    if (size == 0 || size > kMaximumAppleDataLength || compressedSize > kMaximumAppleDataLength) {
        if (size != 0)
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo,
                 "ServerClipboardResponse beyond its limits, dropped.");
        return streams_.skipBytes(compressedSize);
    }
    if (delegate_) delegate_->rfbClientWillReceiveClipboardResponse(this);
    std::vector<uint8_t> compressed(compressedSize);
    if (YResult result = streams_.readBytes(compressed.data(), compressedSize); result < 0) return result;
    YSmartPtr<YMutableData> scrap = YMutableData::dataWithLength(size);
    uint64_t produced = 0;
    const char* message = nullptr;
    int inflated = scrap
                       ? appleInflate(compressed.data(), compressedSize,
                                      static_cast<uint8_t*>(scrap->mutableBytes()), size, &produced, &message)
                       : Z_MEM_ERROR;
    // What inflated before an error is kept; only a stream that gave nothing fails.
    if (!scrap || (produced == 0 && inflated != Z_OK && inflated != Z_STREAM_END)) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "ServerClipboardResponse: zlib error.");
        return kYResultFail;
    }
    scrap->setLength(produced);
    if (delegate_) delegate_->rfbClientDidReceiveClipboardResponse(this, requestId, scrap.get());
    return kYResultOK;
}

YResult RFBClient::appleDragEvent()
{
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "Apple ServerDragEvent message.");
    uint8_t header[15];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t sessionId = RFBReadBE32(header + 3), size = RFBReadBE32(header + 7),
                   compressedSize = RFBReadBE32(header + 11);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug,
         "Apple ServerDragEvent: pasteboardSessionID 0x%8.8X, uncompressedSize %d, compressedSize %d",
         sessionId, int(size), int(compressedSize));
    std::vector<uint8_t> compressed;
    bool fits = false;
    if (YResult result = readAppleField(compressedSize, kMaximumAppleDataLength, &compressed, &fits);
        result < 0)
        return result;
    if (size == 0) {
        YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "received scrap data is empty.");
        return kYResultOK;
    }
    if (!fits || size > kMaximumAppleDataLength) return kYResultOK;
    YSmartPtr<YMutableData> scrap = YMutableData::dataWithLength(size);
    if (!scrap) return kYResultFail;
    uint64_t produced = 0;
    const char* message = nullptr;
    int result = appleInflate(compressed.data(), compressed.size(),
                              static_cast<uint8_t*>(scrap->mutableBytes()), size, &produced, &message);
    if (result == Z_MEM_ERROR || result == Z_VERSION_ERROR) {
        if (message)
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "inflateInit() error \"%s\".", message);
        else
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "inflateInit() error %d.", result);
        return kYResultFail;
    }
    if (result != Z_OK && result != Z_STREAM_END) {
        if (message)
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "error: inflate() \"%s\".", message);
        else
            YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "error: inflate() %d.", result);
        return kYResultFail;
    }
    if (delegate_) delegate_->rfbClientDidReceiveDragEvent(this, sessionId, scrap.get());
    return kYResultOK;
}

YResult RFBClient::appleFileCopy()
{
    uint8_t header[13];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t length = RFBReadBE32(header + 1);
    const uint16_t command = RFBReadBE16(header + 7);
    const uint32_t sessionId = RFBReadBE32(header + 9);
    // The length counts the field, command and session id it is followed by.
    if (length < 8) {
        YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "ServerFileCopy of length %d is too short.",
             int(length));
        return kYResultFail;
    }
    std::vector<uint8_t> payload;
    bool fits = false;
    if (YResult result = readAppleField(length - 8, kMaximumAppleDataLength, &payload, &fits); result < 0)
        return result;
    if (!fits || !delegate_) return kYResultOK;
    YSmartPtr<YData> data = YData::dataWithBytes(payload.data(), payload.size());
    delegate_->rfbClientDidReceiveFileTransferMessage(this, static_cast<int32_t>(sessionId), command,
                                                      data.get());
    return kYResultOK;
}

// Rich clipboard -------------------------------------------------------------------------------

YResult RFBClient::richClipboardAvailable()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "receiving RichClipboardAvailable message.");
    uint8_t header[7];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    // Kept in wire order: the session only stores and logs it.
    uint32_t sequence = 0;
    std::memcpy(&sequence, header + 3, sizeof sequence);
    if (sequence == 0) {
        if (delegate_) delegate_->rfbClientDidReceiveRichClipboardAvailable(this, 0, nullptr, nullptr);
        return kYResultOK;
    }
    YSmartPtr<YString> name;
    YSmartPtr<YArray> types;
    bool fits = false;
    if (YResult result = readRichNameAndTypes(&name, &types, &fits); result < 0) return result;
    if (!fits || !delegate_) return kYResultOK;
    delegate_->rfbClientDidReceiveRichClipboardAvailable(this, sequence, name.get(), types.get());
    return kYResultOK;
}

YResult RFBClient::readRichNameAndTypes(YSmartPtr<YString>* name, YSmartPtr<YArray>* types, bool* fits)
{
    YSmartPtr<YString> typeList;
    bool nameFits = false, typesFit = false;
    if (YResult result = readPrefixedText(kMaximumTextLength, name, &nameFits); result < 0) return result;
    if (YResult result = readPrefixedText(kMaximumTextLength, &typeList, &typesFit); result < 0)
        return result;
    *fits = nameFits && typesFit;
    if (!*fits) return kYResultOK;
    if (!typeList) {
        *types = YMutableArray::array();
        return kYResultOK;
    }
    YSmartPtr<YString> tab = YString::stringWithUTF8String("\t");
    *types = typeList->componentsSeparatedByString(tab.get());
    return kYResultOK;
}

YResult RFBClient::richClipboardRequest()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientAppleTag, this, kYLogLevelInfo, "receiving RichClipboardRequest message.");
    uint8_t header[7];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const uint32_t requestId = RFBReadBE32(header + 3);
    YSmartPtr<YString> name;
    YSmartPtr<YArray> types;
    bool fits = false;
    if (YResult result = readRichNameAndTypes(&name, &types, &fits); result < 0) return result;
    if (!fits || !delegate_) return kYResultOK;
    delegate_->rfbClientDidReceiveRichClipboardRequest(this, requestId, name.get(), types.get());
    return kYResultOK;
}

YResult RFBClient::richClipboardData()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientAppleTag, this, kYLogLevelDebug, "receiving RichClipboardData message.");
    uint8_t header[7];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    YSmartPtr<YString> name, type;
    bool nameFits = false, typeFits = false, dataFits = false;
    if (YResult result = readPrefixedText(kMaximumTextLength, &name, &nameFits); result < 0) return result;
    if (YResult result = readPrefixedText(kMaximumTextLength, &type, &typeFits); result < 0) return result;
    uint32_t length = 0;
    if (YResult result = streams_.readU32(&length); result < 0) return result;
    std::vector<uint8_t> bytes;
    if (YResult result = readAppleField(length, kMaximumAppleDataLength, &bytes, &dataFits); result < 0)
        return result;
    if (!nameFits || !typeFits || !dataFits || !delegate_) return kYResultOK;
    YSmartPtr<YData> data = length > 0 ? YData::dataWithBytes(bytes.data(), bytes.size()) : nullptr;
    delegate_->rfbClientDidReceiveRichClipboardData(this, name.get(), type.get(), data.get());
    return kYResultOK;
}
