#pragma once
// The protocol reader of a VNC session. The session creates one per connect, attaches the
// transport's streams and then drives it step by step on its own thread: ProtocolVersion, the
// security types, one authentication exchange, SecurityResult, ServerInit, and from then on one
// server message per processServerMessage call. Rectangles go to the decoders, which write into
// the framebuffer of the session's framebuffer layer; everything else reaches the session through
// its MRFBClientDelegate. Client messages go out through the RFBNetworkDest.
//
// Lengths the server chooses are capped before anything is allocated: texts (refusal reasons,
// the desktop name) at kMaximumTextLength, cut text at kMaximumCutTextLength. Where the stream
// goes on after such a field, the excess is read and dropped in bounded chunks, so the next
// message is found where it should be.
//
// Locking: the handshake operations and the text-carrying message handlers hold the reader's
// recursive mutex; framebuffer changes happen under the layer's lock (then the framebuffer's),
// and the delegate is never called with the layer's lock held. The reader's mutex comes before
// the session's in the lock order.

#include "Engine/RFB/Client/MRFBClientDelegate.h"
#include "Engine/RFB/Client/MRFBClientSettings.h"
#include "Engine/RFB/Client/RFBClientAppleState.h"
#include "Engine/RFB/Client/RFBClientDecoderSet.h"
#include "Engine/RFB/Client/RFBClientKeys.h"
#include "Engine/RFB/Client/RFBClientPixelFormats.h"
#include "Engine/RFB/Client/RFBClientScreen.h"
#include "Engine/RFB/Client/RFBClientServerInfo.h"
#include "Engine/RFB/Client/RFBClientStreams.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "Engine/RFB/Stream/RFBPixelFormat.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include <cstdint>
#include <span>
#include <vector>

class MHVPFrameBufferLayer;
class MHVPRenderer;
class RFBCursorDecoder;
class RFBDecoder;
class RFBFramebuffer;
class YAESCryptorCBC;
class YArray;
class YBitmapGeneric;
class YInputStream;
class YMutableArray;
class YOutputStream;

class RFBClient : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kMaximumTextLength = 64 * 1024;
    static constexpr uint32_t kMaximumCutTextLength = 16 * 1024 * 1024;
    // Apple messages: a requested path, and clipboard, drag and file-copy data.
    static constexpr uint32_t kMaximumPathLength = 4 * 1024;
    static constexpr uint32_t kMaximumAppleDataLength = 16 * 1024 * 1024;
    // Bytes of the Apple session information block.
    static constexpr uint32_t kSessionInfoLength = 76;

    // Retains the layer (an MHVPFrameBufferLayer), the renderer (an MHVPRenderer) and the
    // entry's settings (may be null); the framebuffer comes from the layer.
    RFBClient(YBitmapPixelFormat format16, YBitmapPixelFormat format32, YObject* layer, YObject* renderer,
              MRFBClientSettings* settings);
    ~RFBClient() override;
    void* cast(YClassName name) const override;

    // A new source over the input (replacing any old one), a new dest when an output is given, and
    // the two cursor decoders set up on them.
    void attachStreams(YInputStream* input, YOutputStream* output);
    // Not retained; null stops the reports.
    void setDelegate(MRFBClientDelegate* delegate);

    // Handshake ------------------------------------------------------------------------------
    // The server's 12 version bytes, classified; -2000 when they do not parse, -2001 below 3.3.
    YResult protocolVersionMessage(YSmartPtr<YString>* version);
    // The offered types the reader can use (YNumbers, emptied first). -2002 or -2003 for a refusal,
    // -1 for an unknown old-form type.
    YResult securityMessage(YMutableArray* types, bool* ultraVNC, bool* vinoTLS, bool* veNCrypt);
    // -1 without a password (nothing read).
    YResult performVncAuthentication(const YString* password);
    // Types 30 (and 31, 32 with the session's own user name): -1 for unsafe server values.
    YResult performAppleDHAuthentication(const YString* userName, const YString* password);
    // Not available: the exchange needs a key this client does not have (-7).
    YResult performApplePreAuth();
    YResult performMSLogonIIAuthentication(const YString* userName, const YString* password);
    YResult sendPlainCredentials(const YString* userName, const YString* password);
    // 0 with the SecurityResult mapped into `mapped` (RFBAuthResult::codeFromVNCCode).
    YResult securityResultMessage(YResult* mapped);
    // -2007 for a zero size, a short extended block or session information without any allowed
    // command. The console user and its in-use flag come only with session selection.
    YResult serverInitMessage(bool* sessionSelectNeeded, YSmartPtr<YString>* consoleUser, bool* consoleInUse);
    YResult processSessionSelectAckMessage(int32_t* status);

    bool isCommandSupported(int32_t command) const;
    bool isOldProtocol() const;
    bool isObserveOnly() const;
    void cancel();

    // Server messages ------------------------------------------------------------------------
    // Reads and handles one server message.
    YResult processServerMessage(bool* update, bool* displayInfo);
    // 0 when data can be read, -102 when none came within the time, another code on failure.
    YResult waitForServerData(double seconds);
    // A rectangle of 0 by 0 asks for the whole shown desktop.
    YResult sendFramebufferUpdateRequest(bool incremental, YIntRect rect);
    // A full request for one pixel of the shown desktop: every server answers it at once, changed
    // or not, where an incremental one waits for a change.
    YResult sendProbeRequest();
    // 8, 16 or 32; -1 and nothing sent for any other value.
    YResult sendSetPixelFormat(int32_t bitsPerPixel);
    YResult setFramebufferBpp(int32_t bitsPerPixel);
    // The list, with 1101 and 1102 added for Apple servers and -223 (DesktopSize), each unless
    // present.
    YResult sendSetEncodingsMessage(std::span<const int32_t> encodings, bool apple);
    void resetIncrementalState(bool complete);

    // State ----------------------------------------------------------------------------------
    RFBNetworkSource* source() const { return streams_.source(); }
    RFBNetworkDest* dest() const { return streams_.dest(); }
    RFBFramebuffer* framebuffer() const { return screen_.framebuffer(); }
    // The Apple event key; EncryptionInfo replaces it while input may be sent from another
    // thread, so callers hold their own reference.
    YSmartPtr<YAESCryptorECB> eventCryptor() const;
    YSmartPtr<YString> serverMessage() const;
    RFBPixelFormat pixelFormat() const { return formats_.current(); }
    int32_t currentFormatCode() const { return formats_.currentCode(); }
    int32_t majorVersion() const { return serverInfo_.majorVersion(); }
    int32_t minorVersion() const { return serverInfo_.minorVersion(); }
    bool isComplete() const { return complete_; }
    int64_t serverWidth() const { return screen_.serverWidth(); }
    int64_t serverHeight() const { return screen_.serverHeight(); }

private:
    // Handshake steps.
    void classifyVersion();
    YResult readFailureReason();
    YResult readSecurityTypes(YMutableArray* types, bool* ultraVNC, bool* vinoTLS, bool* veNCrypt);
    YResult readOldSecurityType(YMutableArray* types, bool* ultraVNC);
    YResult readServerName(uint32_t length, bool* sessionSelectNeeded, YSmartPtr<YString>* consoleUser,
                           bool* consoleInUse);
    YResult readExtendedName(const uint8_t* block, uint64_t length, bool* sessionSelectNeeded,
                             YSmartPtr<YString>* consoleUser, bool* consoleInUse);
    void logSessionInfo(const char* prefix, const uint8_t* info);
    YResult readSessionInfo(YSmartPtr<YString>* consoleUser, bool* consoleInUse);

    // Server messages.
    YResult fbUpdate(bool* displayInfo);
    YResult handleRectangle(YIntRect rect, int32_t encoding, bool* pixel, bool* last, bool* displayInfo);
    YResult decodePixels(YIntRect rect, int32_t encoding);
    YResult copyRect(YIntRect rect);
    YResult desktopSize(int64_t width, int64_t height);
    YResult cursorShape(RFBCursorDecoder* decoder, YIntRect rect, bool scaled, bool always);
    void finishUpdate(bool pixelSucceeded);
    YResult serverCutText();
    YResult ultraClipboard(uint32_t size);
    YSmartPtr<YString> cutTextString(const uint8_t* bytes, uint64_t length) const;
    YSmartPtr<YString> loggedText(const uint8_t* bytes, uint64_t length) const;

    // Apple and rich-clipboard messages (RFBClientAppleMessages.cpp).
    YResult appleDisplayInfo(YIntRect rect, bool* displayInfo);
    YResult appleDisplayInfo2(YIntRect rect, bool* displayInfo);
    YResult appleUserInfo(YIntRect rect);
    YResult appleUserPicture(int64_t width, int64_t height, YSmartPtr<YBitmapGeneric>* picture);
    YResult appleEncryptionInfo();
    YResult appleMiscStatus();
    YResult appleFileRequest();
    YResult appleClipboardResponse();
    YResult appleDragEvent();
    YResult appleFileCopy();
    YResult richClipboardAvailable();
    YResult richClipboardRequest();
    YResult richClipboardData();
    // The pasteboard name and tab-separated type list that follow a rich clipboard header;
    // fits is false when either was longer than a text may be (read past, not kept).
    YResult readRichNameAndTypes(YSmartPtr<YString>* name, YSmartPtr<YArray>* types, bool* fits);
    void reportLockState(uint32_t flags);
    // `length` bytes into `bytes` when they fit the cap, else read and dropped (`fits` false).
    YResult readAppleField(uint64_t length, uint64_t cap, std::vector<uint8_t>* bytes, bool* fits);
    // A u32 length and that many UTF-8 bytes; null for length 0 or bytes that are no UTF-8.
    YResult readPrefixedText(uint64_t cap, YSmartPtr<YString>* text, bool* fits);

    bool isServerType(const char* type) const;

    void lockLayer();
    void unlockLayer();

    mutable YMutexInline mutex_;
    YSmartPtr<MRFBClientSettings> settings_;
    RFBClientStreams streams_;
    RFBClientScreen screen_;
    RFBClientPixelFormats formats_;
    MRFBClientDelegate* delegate_ = nullptr;
    bool complete_ = false;
    RFBClientServerInfo serverInfo_;
    RFBClientDecoderSet decoders_;
    RFBClientKeys keys_;
    YSmartPtr<YString> serverMessage_;
    RFBClientAppleState appleState_;
};
