/*
 * Reads the server's side of the RFB handshake and sends the client's authentication answers,
 * leaving each outcome in a result code and in out-parameters. Bytes come in through streams_, and
 * what they say about the server goes to serverInfo_, settings_, screen_ and formats_, where later
 * steps find it. The steps depend on the stream position: version, security types, one
 * authentication exchange, SecurityResult, ServerInit, so each must consume exactly its own bytes.
 * A refusal text is kept in serverMessage_ for the session to fetch afterwards. Most steps hold
 * mutex_ across blocking reads; cancel() and two of the exchanges deliberately do not.
 */
#include "Engine/RFB/Client/RFBClient.h"

#include <algorithm>

#include "Engine/RFB/Client/RFBAuthCrypto.h"
#include "Engine/RFB/Client/RFBAuthResult.h"
#include "Engine/RFB/RFBClientMessageName.h"
#include "Engine/RFB/Stream/RFBByteOrder.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/Crypto/YDiffieHellman.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <mutex>

const YClassName RFBClient::kClassName = "RFBClient";

namespace {

constexpr const char* kRFBClientTag = "RFBClient";
// The most of a server's text a log line shows.
constexpr int kLoggedTextLength = 512;
// readFailureReason compares the whole reason with this string, so a change of even the final full
// stop would turn this case into an ordinary refusal.
constexpr const char* kManagementOpen = "Management application is open.";

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// Bytes 00 00 00 01 00 00 00 02 give 0x0000000100000002.
uint64_t be64(const uint8_t* p)
{
    return (uint64_t(RFBReadBE32(p)) << 32) | RFBReadBE32(p + 4);
}

// Writes the most significant byte first whatever the host's byte order: 0x105 becomes 00 00 01
// 05. The caller provides four writable bytes.
void putBE32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// The types this reader can authenticate with, as the session may choose them.
bool isUsableSecurityType(uint8_t type)
{
    // 17 and 18 are left out on purpose of this list: readSecurityTypes reports them through its
    // flags only, while 19 is both flagged and offered for choice.
    switch (type) {
    case 1:
    case 2:
    case 19:
    case 30:
    case 31:
    case 32:
    case 113:
        return true;
    default:
        return false;
    }
}

} // namespace

// streams_ is handed this while the members declared after it are not yet constructed, so its
// constructor must not call back into the reader.
RFBClient::RFBClient(YBitmapPixelFormat format16, YBitmapPixelFormat format32, YObject* layer,
                     YObject* renderer, MRFBClientSettings* settings)
    : settings_(settings), streams_(this), screen_(layer, renderer), formats_(format16, format32)
{
}

RFBClient::~RFBClient() = default;

void* RFBClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RFBClient::setDelegate(MRFBClientDelegate* delegate)
{
    // Handshake steps hold this mutex while they wait for the server, so a call from another
    // thread can block until that read ends or is cancelled.
    std::lock_guard<YMutexInline> guard(mutex_);
    delegate_ = delegate;
}

YSmartPtr<YString> RFBClient::serverMessage() const
{
    // The returned smart pointer is made under the lock, since a handshake step on another thread
    // may be replacing serverMessage_ at that moment.
    std::lock_guard<YMutexInline> guard(mutex_);
    return serverMessage_;
}

// Settings ------------------------------------------------------------------------------------

bool RFBClient::isServerType(const char* type) const
{
    // Without settings, or with no type stored in them, the answer is false for every name.
    YSmartPtr<YString> current = settings_ ? settings_->serverType() : nullptr;
    return current && current->compareCString(type, kYStringEncodingUTF8) == 0;
}

void RFBClient::lockLayer()
{
    screen_.lockLayer();
}

void RFBClient::unlockLayer()
{
    screen_.unlockLayer();
}

// ProtocolVersion -----------------------------------------------------------------------------

YResult RFBClient::protocolVersionMessage(YSmartPtr<YString>* version)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) receiving ProtocolVersion message.");
    // The thirteenth byte stays zero and ends the string, which sscanf and the %s logging rely on;
    // the server sends no terminator.
    char text[13] = {};
    if (YResult result = streams_.readBytes(text, 12); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) [%s].", text);
    unsigned major = 0, minor = 0;
    // One parsed number is enough: if the minor part is unreadable it stays 0. "RFB 003.008\n"
    // gives 3 and 8, while "RFB 003.xyz\n" gives 3 and 0 and is then turned down by the minimum of
    // 3.3.
    if (std::memcmp(text, "RFB ", 4) != 0 || std::sscanf(text, "RFB %3u.%3u\n", &major, &minor) < 1)
        return kYResultRFBClientProtocolVersionStringInvalid;
    serverInfo_.setVersion(static_cast<int32_t>(major), static_cast<int32_t>(minor));
    const int32_t majorVersion = serverInfo_.majorVersion(), minorVersion = serverInfo_.minorVersion();
    YLog(kRFBClientTag, this, kYLogLevelDebug,
         "(INIT) received ProtocolVersion message (%11s); major = %d, minor = %d.", text, majorVersion,
         minorVersion);
    // A version that is too old returns before classifyVersion, so the settings keep their earlier
    // server type and encodings, and the caller's version string is not written.
    if (majorVersion < 3 || (majorVersion == 3 && minorVersion < 3))
        return kYResultRFBClientProtocolVersionUnsupported;
    classifyVersion();
    serverInfo_.acceptVersion();
    if (version) *version = YString::stringWithBytes(text, 12, kYStringEncodingASCII);
    return kYResultOK;
}

void RFBClient::classifyVersion()
{
    // Classification only writes to the settings, so without them there is nothing to do.
    if (!settings_) return;
    auto text = [](const char* value) { return YString::stringWithUTF8String(value); };
    static constexpr int32_t kAppleEncodings[] = {1011, 6, 16};
    static constexpr int32_t kStandardEncodings[] = {7, 16, 6, 8, 5, 4, 2, 1};
    if (serverInfo_.isApple()) {
        settings_->setServerType(text("apple").get());
        settings_->setHostOS(text("macosx").get());
        settings_->setSupportedEncodings(kAppleEncodings);
        return;
    }
    // A major version above 3 decides the type outright. Otherwise a stored "apple" contradicts
    // what the server has just announced and falls back to automatic; other stored types are left
    // as they are.
    if (serverInfo_.majorVersion() > 3)
        settings_->setServerType(text("realvnc").get());
    else if (isServerType("apple"))
        settings_->setServerType(text("serverType.auto").get());
    settings_->setSupportedEncodings(kStandardEncodings);
}

// Security types ------------------------------------------------------------------------------

YResult RFBClient::securityMessage(YMutableArray* types, bool* ultraVNC, bool* vinoTLS, bool* veNCrypt)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // Emptied before anything is read, so a failed read cannot leave the types of an earlier
    // attempt in the caller's list.
    if (types) types->removeAllObjects();
    if (ultraVNC) *ultraVNC = false;
    // There are two wire forms: a count byte followed by that many type bytes, or a single 32-bit
    // word in which the server has already made the choice.
    if (serverInfo_.offersSecurityTypes()) return readSecurityTypes(types, ultraVNC, vinoTLS, veNCrypt);
    return readOldSecurityType(types, ultraVNC);
}

YResult RFBClient::readSecurityTypes(YMutableArray* types, bool* ultraVNC, bool* vinoTLS, bool* veNCrypt)
{
    uint8_t count = 0;
    if (YResult result = streams_.readU8(&count); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) number of security types %d.", count);
    // A count of zero is a refusal, and a length-prefixed reason takes the place of the list.
    if (count == 0) return readFailureReason();
    // 255 is the largest value the count byte can hold, so the read below cannot overrun the
    // array.
    uint8_t offered[255];
    if (YResult result = streams_.readBytes(offered, count); result < 0) return result;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t type = offered[i];
        YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) securityType[%d] = %d.", i, type);
        if (type == 17 && ultraVNC) *ultraVNC = true;
        if (type == 18 && vinoTLS) *vinoTLS = true;
        if (type == 19 && veNCrypt) *veNCrypt = true;
        // Unusable types are passed over without an error. If the server offers nothing else, the
        // result is still kYResultOK with an empty list, so the caller has to check for that.
        if (isUsableSecurityType(type) && types) types->addObject(YNumber::numberWithInt(type).get());
    }
    return kYResultOK;
}

YResult RFBClient::readOldSecurityType(YMutableArray* types, bool* ultraVNC)
{
    uint32_t type = 0;
    if (YResult result = streams_.readU32(&type); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelInfo, "(INIT) old server version, security type %x.", type);
    // Here zero announces a refusal with a reason, as a zero count does in the list form. A word
    // that matches no case fails, since there is no second type to fall back on.
    switch (type) {
    case 0:
        return readFailureReason();
    case 1:
    case 2:
        if (types) types->addObject(YNumber::numberWithInt(static_cast<int32_t>(type)).get());
        return kYResultOK;
    case 0xFFFFFFFA:
        // UltraVNC announcing MS-Logon.
        if (types) types->addObject(YNumber::numberWithInt(113).get());
        // Listed as 113 and flagged, so the session can choose this login in the same way as when
        // 113 arrives in a list.
        if (ultraVNC) *ultraVNC = true;
        return kYResultOK;
    default:
        return kYResultFail;
    }
}

// At most the first kLoggedTextLength bytes of a server's text, read as its cut text would be.
YSmartPtr<YString> RFBClient::loggedText(const uint8_t* bytes, uint64_t length) const
{
    return cutTextString(bytes, std::min<uint64_t>(length, kLoggedTextLength));
}

// No path returns kYResultOK, so callers can pass the result straight on as the outcome of a
// refused connection.
YResult RFBClient::readFailureReason()
{
    uint32_t length = 0;
    if (YResult result = streams_.readU32(&length); result < 0) return result;
    uint64_t kept = 0;
    // kept is the number of bytes retained, at most the cap. A stated length of 100000 keeps
    // 65536, and the rest is read and dropped.
    if (YResult result = streams_.readCapped(length, kMaximumTextLength, &kept); result < 0) return result;
    // This points into the stream's own buffer, which a later read may move or overwrite; the
    // string has to be made before then.
    const char* reason = reinterpret_cast<const char*>(streams_.buffer());
    YLog(kRFBClientTag, this, kYLogLevelInfo, "(INIT) authentication error message = \"%@\".",
         loggedText(streams_.buffer(), kept).get());
    YSmartPtr<YString> text = YString::stringWithBytes(reason, kept, kYStringEncodingUTF8);
    // The text can be null, hence the test before the comparison. For this one reason the result
    // code says everything, and serverMessage_ is cleared so that no server text accompanies it.
    if (text && text->compareCString(kManagementOpen, kYStringEncodingUTF8) == 0) {
        serverMessage_ = nullptr;
        return kYResultRFBClientManagementApplicationOpen;
    }
    serverMessage_ = text;
    return kYResultRFBClientExtendedSecurityError;
}

// Authentication ------------------------------------------------------------------------------

YResult RFBClient::performVncAuthentication(const YString* password)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientTag, this, kYLogLevelInfo, "performing VNC authentication.");
    if (!password || !streams_.dest()) return kYResultFail;
    // Only the first 8 bytes count: a password of 12 bytes gives the same key as its first 8, and
    // one of 5 bytes is followed by three zeros.
    std::vector<uint8_t> key = RFBAuthCrypto::paddedUTF8(password, 8);
    uint8_t challenge[16], response[16];
    YResult result = streams_.readBytes(challenge, sizeof challenge);
    if (result == 0) {
        RFBAuthCrypto::vncResponse(key.data(), challenge, response);
        result = streams_.dest()->write(response, sizeof response);
    }
    // The wipe is outside the success branch so that it also runs after a failed read.
    // OPENSSL_cleanse is used because a plain memset of memory that is not read again may be
    // optimised away.
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(response, sizeof response);
    return result;
}

YResult RFBClient::performApplePreAuth()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientTag, this, kYLogLevelInfo, "performing Apple Preauth Auth.");
    // The exchange rests on a key built into the server's side; without a legitimate source for
    // it the type is never offered to the session.
    YLog(kRFBClientTag, this, kYLogLevelInfo, "Apple pre-authentication is not available.");
    // Nothing has been read or written at this point, so the stream position is unchanged.
    return kYResultNotImplemented;
}

YResult RFBClient::performMSLogonIIAuthentication(const YString* userName, const YString* password)
{
    // Not under the reader's mutex, as the session asks for the credentials around it.
    RFBNetworkDest* dest = streams_.dest();
    if (!dest || !streams_.source()) return kYResultFail;
    // Three 8-byte big-endian numbers: the first two set up the exchange and the third is the
    // server's public value, used below for the shared key.
    uint8_t values[24];
    if (YResult result = streams_.readBytes(values, sizeof values); result < 0) return result;
    YDiffieHellman exchange(be64(values), be64(values + 8));
    uint64_t clientPublic = exchange.createPublicKey();
    // Zero signals that no public key could be made. The server's 24 bytes have been consumed by
    // now but nothing has been sent, so the exchange cannot be restarted on this connection.
    if (clientPublic == 0) return kYResultFail;
    uint8_t publicBytes[8];
    YDiffieHellman::int64ToBytes(clientPublic, publicBytes);
    if (YResult result = dest->write(publicBytes, sizeof publicBytes); result < 0) return result;
    uint8_t key[8];
    // The 8 bytes of the shared value serve directly as the DES key, with no hashing in between.
    YDiffieHellman::int64ToBytes(exchange.createSharedKey(be64(values + 16)), key);
    exchange.clearKeys();

    // Both fields have a fixed size, so the message is 256 + 64 = 320 bytes whatever the real
    // lengths are. Longer names or passwords are cut, and null ones are sent as zeros.
    std::vector<uint8_t> credentials = RFBAuthCrypto::paddedUTF8(userName, 256);
    std::vector<uint8_t> secret = RFBAuthCrypto::paddedUTF8(password, 64);
    credentials.insert(credentials.end(), secret.begin(), secret.end());
    OPENSSL_cleanse(secret.data(), secret.size());
    // The two fields are encrypted in separate runs so that each chain starts from the key. A
    // single run over 320 bytes would chain the password's first block to the user name's 32nd,
    // and the server would decrypt that block wrongly.
    RFBAuthCrypto::msLogonEncrypt(credentials.data(), 256, key);
    RFBAuthCrypto::msLogonEncrypt(credentials.data() + 256, 64, key);
    OPENSSL_cleanse(key, sizeof key);
    YResult result = dest->write(credentials.data(), credentials.size());
    OPENSSL_cleanse(credentials.data(), credentials.size());
    return result;
}

// Sends both lengths first and then both texts, without terminators. "bob" and "key1" make 8 + 3 +
// 4 = 15 bytes: 00 00 00 03, 00 00 00 04, then the seven characters.
YResult RFBClient::sendPlainCredentials(const YString* userName, const YString* password)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!streams_.dest()) return kYResultFail;
    const char* user = userName ? userName->UTF8String() : nullptr;
    const char* secret = password ? password->UTF8String() : nullptr;
    // A null name or password is sent like an empty one, with length 0.
    size_t userLength = user ? std::strlen(user) : 0, secretLength = secret ? std::strlen(secret) : 0;
    // Checked before anything is built or sent. The limit also keeps both lengths well within the
    // 32-bit fields, so the casts below lose nothing.
    if (userLength > kMaximumTextLength || secretLength > kMaximumTextLength) return kYResultInvalidArguments;
    // Allocated once at its final size: a vector that grew would leave copies of the credentials
    // in freed memory, beyond the reach of the wipe at the end.
    std::vector<uint8_t> message(8 + userLength + secretLength);
    putBE32(message.data(), static_cast<uint32_t>(userLength));
    putBE32(message.data() + 4, static_cast<uint32_t>(secretLength));
    // The guards matter because memcpy must not be given a null pointer, even for zero bytes.
    if (userLength) std::memcpy(message.data() + 8, user, userLength);
    if (secretLength) std::memcpy(message.data() + 8 + userLength, secret, secretLength);
    YResult result = streams_.dest()->write(message.data(), message.size());
    OPENSSL_cleanse(message.data(), message.size());
    return result;
}

// SecurityResult and ServerInit -----------------------------------------------------------------

YResult RFBClient::securityResultMessage(YResult* mapped)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "receiving SecurityResult message.");
    uint32_t value = 0;
    if (YResult result = streams_.readU32(&value); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelDebug, "SecurityResult = %8.8X.", value);
    // Cleared first, so that a reason from an earlier step is not shown beside this result.
    serverMessage_ = nullptr;
    // Only word 1 from a server that sends reasons is followed by text. Reading it in other cases
    // would wait for bytes that never come, and skipping it here would leave it in front of the
    // next message.
    if (value == 1 && serverInfo_.sendsReasonStrings()) {
        uint32_t length = 0;
        if (YResult result = streams_.readU32(&length); result < 0) return result;
        uint64_t kept = 0;
        if (YResult result = streams_.readCapped(length, kMaximumTextLength, &kept); result < 0)
            return result;
        const char* reason = reinterpret_cast<const char*>(streams_.buffer());
        YSmartPtr<YString> logged = loggedText(streams_.buffer(), kept);
        YLog(kRFBClientTag, this, kYLogLevelInfo, "(INIT) authentication error message = \"%@\".",
             logged.get());
        serverMessage_ = YString::stringWithBytes(reason, kept, kYStringEncodingUTF8);
        YLog(kRFBClientTag, this, kYLogLevelDebug, "error message = \"%@\".", logged.get());
    }
    if (mapped) *mapped = RFBAuthResult::codeFromVNCCode(value);
    return kYResultOK;
}

YResult RFBClient::serverInitMessage(bool* sessionSelectNeeded, YSmartPtr<YString>* consoleUser,
                                     bool* consoleInUse)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) receiving ServerInit message");
    if (sessionSelectNeeded) *sessionSelectNeeded = false;
    // The fixed part is 2 bytes of width, 2 of height, 16 of pixel format and 4 of name length;
    // the name itself follows.
    uint8_t header[24];
    if (YResult result = streams_.readBytes(header, sizeof header); result < 0) return result;
    const int64_t width = RFBReadBE16(header), height = RFBReadBE16(header + 2);
    screen_.setServerSize(width, height);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server FB size %d:%d", int(width), int(height));
    // The size is already recorded in screen_ at this point, but a zero side returns before
    // applyServerSize and before the pixel format is taken over.
    if (width == 0 || height == 0) {
        YLog(kRFBClientTag, this, kYLogLevelInfo, "bad initial size %d:%d", int(width), int(height));
        return -2007;
    }
    // Offsets below are relative to the pixel format; its last three bytes are padding and are not
    // read. A redMax of 00 FF with redShift 16 means 255 levels above zero, held in bits 16 to 23
    // of a pixel.
    const uint8_t* f = header + 4;
    RFBPixelFormat format;
    format.bitsPerPixel = f[0];
    format.depth = f[1];
    format.bigEndian = f[2];
    format.trueColour = f[3];
    format.redMax = RFBReadBE16(f + 4);
    format.greenMax = RFBReadBE16(f + 6);
    format.blueMax = RFBReadBE16(f + 8);
    format.redShift = f[10];
    format.greenShift = f[11];
    format.blueShift = f[12];
    YLog(kRFBClientTag, this, kYLogLevelDebug,
         "(INIT) server pixel format %d bpp, depth %d, bigEndian %d, trueColour %d", format.bitsPerPixel,
         format.depth, format.bigEndian, format.trueColour);
    if (format.trueColour)
        YLog(kRFBClientTag, this, kYLogLevelDebug,
             "(INIT) server pixel format colors redMax %4.4X greenMax %4.4X blueMax %4.4X redShift %2.2X "
             "greenShift %2.2X blueShift %2.2X",
             format.redMax, format.greenMax, format.blueMax, format.redShift, format.greenShift,
             format.blueShift);
    screen_.applyServerSize(width, height);
    formats_.setCurrent(format);
    uint32_t nameLength = RFBReadBE32(header + 20);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server name length %ld", long(nameLength));
    return readServerName(nameLength, sessionSelectNeeded, consoleUser, consoleInUse);
}

YResult RFBClient::readServerName(uint32_t length, bool* sessionSelectNeeded, YSmartPtr<YString>* consoleUser,
                                  bool* consoleInUse)
{
    if (length == 0) {
        YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server name \"\"");
        return kYResultOK;
    }
    // The copy below takes kept + 1 bytes, so readCapped must leave a zero after the kept ones;
    // that byte ends the name for the %s logging.
    uint64_t kept = 0;
    if (YResult result = streams_.readCapped(length, kMaximumTextLength, &kept); result < 0) return result;
    // Copied: reading the session information may move the network buffer.
    std::vector<uint8_t> block(streams_.buffer(), streams_.buffer() + kept + 1);
    // The first byte tells the two forms apart: an ordinary name starts with a character, an
    // extended block with a zero marker. It exists because length is at least 1 here.
    if (block[0] != 0) {
        YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server name \"%s\"",
             reinterpret_cast<const char*>(block.data()));
        return kYResultOK;
    }
    return readExtendedName(block.data(), kept, sessionSelectNeeded, consoleUser, consoleInUse);
}

YResult RFBClient::readExtendedName(const uint8_t* block, uint64_t length, bool* sessionSelectNeeded,
                                    YSmartPtr<YString>* consoleUser, bool* consoleInUse)
{
    // Marker, reserved byte, flags (4) and the command set (16) come before the name.
    if (length < 22) {
        YLog(kRFBClientTag, this, kYLogLevelInfo,
             "(INIT) extended server name block of %d bytes is too short.", int(length));
        return -2007;
    }
    // The flags start at offset 2, the command set at 6 and the name at 22. With a length of
    // exactly 22 the name is just the terminating byte the caller copied along.
    uint32_t flags = RFBReadBE32(block + 2);
    const uint8_t* commands = block + 6;
    YLog(kRFBClientTag, this, kYLogLevelDebug,
         "(INIT) server flags %8.8X : observe %d, mayControl %d, sessionSelectNeeded %d.", flags, flags & 1,
         (flags >> 1) & 1, (flags >> 2) & 1);
    // Commands are numbered from the top bit of each byte. For 20 that is byte 20 / 8 = 2, shifted
    // by 7 - 4 = 3, so mask 0x08. n must stay below 128, as the set has 16 bytes.
    auto supports = [commands](int32_t n) { return (commands[n / 8] >> (7 - n % 8)) & 1; };
    for (int32_t n = 0; n < 128; ++n) {
        if (supports(n))
            YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server supports command: %s (%d).",
                 RFBClientMessageName(n), n);
    }
    if (settings_) {
        serverInfo_.setSessionCapabilities(flags, commands);
        if (supports(20)) settings_->setAppleDisplayTypeSupported(true);
        // All three commands must be absent; a server that supports just one of them is not
        // marked.
        if (!supports(11) && !supports(12) && !supports(13)) settings_->setAppleServer10_4(true);
    }
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(INIT) server name \"%s\"",
         reinterpret_cast<const char*>(block + 22));
    // The bit with value 4 also says whether a session information block follows in the stream, so
    // it must be read exactly when the bit is set. Flags of 6 lead there, flags of 2 end the
    // message here.
    if (!(flags & 4)) return kYResultOK;
    if (sessionSelectNeeded) *sessionSelectNeeded = true;
    return readSessionInfo(consoleUser, consoleInUse);
}

// info must hold all kSessionInfoLength bytes, since the user name occupies offsets 12 to 75.
void RFBClient::logSessionInfo(const char* prefix, const uint8_t* info)
{
    // One byte more than the field, because a name that fills all 64 bytes arrives without a
    // terminator.
    char user[65] = {};
    std::memcpy(user, info + 12, 64);
    YLog(kRFBClientTag, this, kYLogLevelDebug, "%s SessionInfo: version %d.", prefix, RFBReadBE16(info + 2));
    YLog(kRFBClientTag, this, kYLogLevelDebug, "%s SessionInfo: allowedCommands %d.", prefix,
         int(RFBReadBE32(info + 4)));
    YLog(kRFBClientTag, this, kYLogLevelDebug, "%s SessionInfo: nameOfUserOnConsole: %s.", prefix, user);
}

YResult RFBClient::readSessionInfo(YSmartPtr<YString>* consoleUser, bool* consoleInUse)
{
    uint8_t info[kSessionInfoLength];
    if (YResult result = streams_.readBytes(info, sizeof info); result < 0) return result;
    logSessionInfo("(INIT)", info);
    uint32_t allowed = RFBReadBE32(info + 4);
    // At least one of the two lowest bits has to be set; with neither, no session could be chosen
    // and the handshake ends.
    if ((allowed & 3) == 0) return -2007;
    char user[65] = {};
    std::memcpy(user, info + 12, 64);
    // strlen drops the padding after the name, so a field of zeros gives a string of length 0.
    if (consoleUser) *consoleUser = YString::stringWithBytes(user, std::strlen(user), kYStringEncodingUTF8);
    // After the check above, a clear second bit means that only the first is set. An allowed value
    // of 1 therefore reports the console as in use, while 2 and 3 do not.
    if (consoleInUse) *consoleInUse = (allowed & 2) == 0;
    return kYResultOK;
}

YResult RFBClient::processSessionSelectAckMessage(int32_t* status)
{
    // Not under the reader's mutex: the session may be writing its choice meanwhile.
    uint16_t length = 0;
    if (YResult result = streams_.readU16(&length); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelInfo, "(SS) payload len %d.", length);
    // An unexpected length is only logged; the reads below adapt to it.
    if (length != 80) YLog(kRFBClientTag, this, kYLogLevelInfo, "warning! message size mismatch.");
    // Zeroed so that the fields a short payload does not reach read as 0 and not as leftover stack
    // contents.
    uint8_t payload[80] = {};
    // Takes at most what the array holds and skips the rest, which keeps the stream aligned: a
    // length of 100 reads 80 and skips 20, a length of 10 reads 10 and skips none.
    uint64_t take = length < sizeof payload ? length : sizeof payload;
    if (YResult result = streams_.readBytes(payload, take); result < 0) return result;
    if (YResult result = streams_.skipBytes(length - take); result < 0) return result;
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(SS) isSilent %d.", RFBReadBE16(payload));
    YLog(kRFBClientTag, this, kYLogLevelDebug, "(SS) status %d.", payload[2]);
    // The session information starts after 4 bytes and fills the rest of the array: 80 - 4 = 76.
    logSessionInfo("(SS)", payload + 4);
    if (status) *status = payload[2];
    return kYResultOK;
}

bool RFBClient::isCommandSupported(int32_t command) const
{
    // Worth asking only after serverInitMessage, which is where the server's command set arrives.
    return serverInfo_.isCommandSupported(command);
}

bool RFBClient::isOldProtocol() const
{
    return serverInfo_.isOldProtocol();
}

bool RFBClient::isObserveOnly() const
{
    return serverInfo_.isObserveOnly();
}

void RFBClient::cancel()
{
    // Without the mutex: a blocked read holds it, and this is what wakes that read.
    streams_.cancel();
}
