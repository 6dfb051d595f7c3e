#pragma once
// Writes every client-to-server message of a VNC session: the handshake answers, standard RFB,
// UltraVNC, the Apple extensions and the rich clipboard. Multi-byte fields are big-endian.
//
// The session thread and the user-interface thread both call it; each message goes out whole
// under the writer's mutex, so messages of different threads never interleave, and the switch to
// encryption is ordered against them. After startEncryption every write leaves as an encrypted
// packet (one per 65,498 bytes of a write; see RFBAppleEncryptedPacket.h).
//
// Every operation returns the output stream's result (0, or -103, -106, -3 ...); a message of
// several writes stops at the first failure and may leave a partial message on the wire, after
// which the session ends the connection. cancel() may come from any thread while a write blocks.

#include "Engine/RFB/Stream/RFBPixelFormat.h"
#include "RizuDuvadudova/YObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

class YAESCryptorCBC;
class YAESCryptorECB;
class YArray;
class YData;
class YInputStream;
class YOutputStream;
class YSHA;
class YString;

class RFBNetworkDest : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The viewer's name in the Apple session-select request.
    static constexpr const char* kViewerName = "Halvane";
    // The most text bytes ChangeSessionVisibility carries.
    static constexpr size_t kMaximumVisibilityText = 512;

    // Over the output stream (retained).
    explicit RFBNetworkDest(YOutputStream* output);
    ~RFBNetworkDest() override;
    void* cast(YClassName name) const override;

    // The bytes in full: plain, or as encrypted packets once encryption started.
    YResult write(const void* bytes, uint64_t length);
    // Every later write is encrypted with the cryptor (retained; its encrypting chain continues
    // across packets), the packet counter starting at 0. -5 for no cryptor; -1 when no random
    // source can be had for the filler (nothing changes then).
    YResult startEncryption(YAESCryptorCBC* cryptor);
    // SetEncryption (command 2, level 1) as it stands, then startEncryption, with no other
    // message between them.
    YResult sendAppleSetEncryptionAndEncrypt(YAESCryptorCBC* cryptor);
    bool isEncrypting() const;
    // Cancels the output stream, so a blocked write returns (-3); the writer is not used after.
    void cancel();
    // True when nothing waits in the output stream's buffer (its free space equals its
    // capacity), and for a stream that has no buffer of its own.
    bool isOutputDrained() const;

    // Handshake answers (no type byte).
    YResult sendProtocolVersionMessage(int32_t major, int32_t minor);
    YResult sendSecurityMessage(uint8_t type);
    YResult sendClientInitMessage(uint8_t flag);
    YResult sendAppleSessionSelectMessage(uint8_t command);

    // Standard RFB.
    YResult sendSetPixelFormatMessage(const RFBPixelFormat& format);
    // -1 and nothing written for an empty list; -5 for more than 65,535 entries.
    YResult sendSetEncodingsMessage(std::span<const int32_t> encodings);
    YResult sendFramebufferUpdateRequestMessage(uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                                bool incremental);
    YResult sendKeyEventMessage(uint32_t key, bool down);
    YResult sendPointerEventMessage(uint8_t buttonMask, uint16_t x, uint16_t y);
    YResult sendClientCutTextMessage(const void* bytes, uint32_t length);

    // UltraVNC.
    YResult sendUltraSetScaleFactorMessage(uint8_t scale);
    // Data may be null.
    YResult sendUltraExtendedClipboardMessage(uint32_t flags, const YData* data);

    // Apple Remote Desktop.
    YResult sendAppleSetServerScalingMessage(double scale);
    // State 1 sends 0, state 0 sends 0xFFFFFFFF (the state minus one).
    YResult sendAppleAutoFramebufferUpdateMessage(int32_t state, uint16_t x, uint16_t y, uint16_t width,
                                                  uint16_t height);
    YResult sendAppleSetModeMessage(uint16_t mode);
    YResult sendAppleClipboardRequestMessage(bool onlyPromises, uint32_t requestId);
    // Action 0 hides, any other shows; the text (may be null) is cut to 512 UTF-8 bytes at a
    // character boundary.
    YResult sendAppleChangeSessionVisibilityMessage(uint16_t action, const YString* text);
    YResult sendAppleSetDisplayMessage(uint32_t displayId, bool combineAllDisplays);
    YResult sendAppleDragEventMessage(uint32_t sessionId);
    // The event block is encrypted with the event cryptor; -120 and nothing written without one.
    YResult sendAppleEncryptedKeyEventMessage(YAESCryptorECB* cryptor, bool down, uint32_t keysym,
                                              uint16_t keyboardType, uint16_t keyCode, uint32_t timeDelta);
    YResult sendAppleEncryptedPointerEventMessage(YAESCryptorECB* cryptor, uint8_t buttonMask, uint16_t x,
                                                  uint16_t y, uint32_t timeDelta);
    // 12 bytes for command 1, 8 for any other.
    YResult sendAppleSetEncryptionMessage(uint16_t command, uint16_t level);
    YResult sendAppleChangeSessionVisibility2Message(uint16_t command);
    YResult sendAppleAutoPasteboardMessage(uint16_t command);

    // Trackpad gestures, with the values the user interface takes from the event.
    YResult sendAppleGestureStartMessage(uint32_t subtype, uint16_t x, uint16_t y);
    YResult sendAppleGestureEndMessage(uint32_t subtype, uint16_t x, uint16_t y);
    YResult sendAppleGestureMagnifyMessage(uint16_t x, uint16_t y, double zoom);
    YResult sendAppleGestureSmartMagnifyMessage(uint16_t x, uint16_t y);
    YResult sendAppleGestureRotationMessage(uint16_t x, uint16_t y, double rotation);
    YResult sendAppleGesturePageSwipeMessage(uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4, uint16_t x,
                                             float f1, float f2, float f3, float f4, float f5, float f6,
                                             uint16_t y);
    YResult sendAppleGestureLookupMessage(uint16_t x, uint16_t y);
    YResult sendAppleGesture8Message(uint32_t i1, uint32_t i2, uint32_t i3, uint16_t i4, uint16_t i5,
                                     float f1, float f2, float f3);
    // a1, a2, a3, a14 and a15 go out as 16-bit fields, a4 to a13 as 32-bit ones.
    YResult sendAppleGesture11Message(const std::array<uint32_t, 15>& a);

    // The scrap, zlib-compressed; -5 for no scrap, -1 when compression fails (nothing written).
    YResult sendAppleClipboardSendMessage(const YData* scrap, bool onlyPromises);
    // The scrap may be null or empty (both sizes 0 then).
    YResult sendAppleDropEventMessage(uint32_t sessionId, const YData* scrap);
    // values: the first (16-bit), four and three 32-bit ones; commands: numbers 0 to 255 (-5 and
    // nothing written for any other).
    YResult sendAppleViewerInfoMessage(const std::array<uint32_t, 8>& values,
                                       std::span<const int32_t> commands);
    // The payload may be null.
    YResult sendAppleFileTransferMessage(uint16_t field, uint16_t command, uint32_t sessionId,
                                         const YData* payload);

    // Rich clipboard; absent texts go out as length 0, the types joined with tabs.
    YResult sendRichClipboardAvailableMessage(uint32_t sequence, const YString* name, const YArray* types);
    YResult sendRichClipboardRequestMessage(uint32_t requestId, const YString* first, const YString* second);
    // -5 and nothing written without data.
    YResult sendRichClipboardDataMessage(uint32_t id, const YString* first, const YString* second,
                                         const YData* data);

private:
    YResult writeLocked(const uint8_t* bytes, size_t length);
    YResult writePacket(const uint8_t* bytes, size_t length);
    YResult fillRandom(uint8_t* bytes, size_t length);
    YResult sendGesture(uint16_t kind, const uint8_t* fields, size_t length);
    YResult sendEncryptedEvent(YAESCryptorECB* cryptor, uint8_t flag, uint8_t* block);
    YResult sendCompressedScrap(const uint8_t* header, size_t headerLength,
                                const std::unique_ptr<uint8_t[]>& body, size_t bodyLength);

    mutable std::recursive_mutex mutex_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YSHA> digest_;
    std::unique_ptr<uint8_t[]> packet_;
    YSmartPtr<YAESCryptorCBC> cryptor_;
    uint32_t packetCounter_ = 0;
    YSmartPtr<YInputStream> random_;
};
