#pragma once
// The core messages of an HVP session: the control messages the client core and the agent
// exchange before and beside the channels. Each record decodes from a cursor over the message
// body and encodes by appending to a writer; the message type travels beside the record, in the
// frame (HVPFrame.h). Fixed-width fields are little-endian, varints are zigzag, strings are
// HVPString's. Every failing check prints "Fail %s:%d with %d (%s)" above the default verbosity.

#include "Engine/HVP/Protocol/HVPVersionText.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

struct YReadByteBuffer;
class YWriteByteBuffer;

enum HVPCoreMessageType : uint32_t {
    kHVPCClientHello = 0,
    kHVPCServerHello = 1,
    kHVPCRelayRequest = 2,
    kHVPCRelayReply = 3,
    kHVPCEncryptionRequest = 6,
    kHVPCEncryptionReply = 7,
    kHVPCVirtualDispatcherRequest = 8,
    kHVPCVirtualDispatcherReply = 9,
    kHVPCStartTransport = 10,
    kHVPCAuthTypesRequest = 11,
    kHVPCAuthTypes = 12,
    kHVPCAuthRequest = 13,
    kHVPCAuthChallenge = 14,
    kHVPCAuthResult = 16,
    kHVPCAuthResponse = 17,
    kHVPCEncryptionStart = 18,
    kHVPCEncryptionStarted = 19,
    kHVPCClientInfo = 40,
    kHVPCServerInfo = 41,
    kHVPCSessionListRequest = 42,
    kHVPCSessionList = 43,
    kHVPCSessionSelect = 44,
    kHVPCSessionSelectResult = 45,
    kHVPCChannelOpen = 50,
    kHVPCOpenConfirm = 51,
    kHVPCChannelClose = 52,
    kHVPCRoundTripInfo = 60,
    kHVPCServerError = 101,
};

// The largest byte list a core message may carry (a session list, channel parameters).
inline constexpr int64_t kHVPCoreListLimit = 16 * 1024 * 1024;

// What every record answers; the writers of frames take records through it.
struct HVPCoreRecord {
    virtual ~HVPCoreRecord() = default;
    virtual YResult decode(YReadByteBuffer* reader) = 0;
    virtual YResult encode(YWriteByteBuffer* writer) const = 0;
};

// The version text of both hellos.
struct HVPCoreVersionRecord : HVPCoreRecord {
    HVPVersion version;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
struct HVPC_ClientHello : HVPCoreVersionRecord {};
struct HVPC_ServerHello : HVPCoreVersionRecord {};

struct HVPC_RelayRequest : HVPCoreRecord {
    uint8_t encrypted = 0;
    uint8_t inPlace = 0;
    uint16_t port = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_RelayReply : HVPCoreRecord {
    int32_t result = 0;
    // Only the byte 1 asks for an encrypted relay.
    bool encrypted = false;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

// One u8 (the enable flag, or the authentication type).
struct HVPCoreByteRecord : HVPCoreRecord {
    uint8_t value = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
struct HVPC_EncryptionRequest : HVPCoreByteRecord {};
struct HVPC_EncryptionStart : HVPCoreByteRecord {};
struct HVPC_AuthRequest : HVPCoreByteRecord {};

// A result i32 and a flag u8.
struct HVPCoreResultFlagRecord : HVPCoreRecord {
    int32_t result = 0;
    uint8_t flag = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
struct HVPC_EncryptionReply : HVPCoreResultFlagRecord {};
struct HVPC_EncryptionStarted : HVPCoreResultFlagRecord {};

struct HVPC_VirtualDispatcherReply : HVPCoreRecord {
    int32_t result = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

// A varint count and that many bytes.
struct HVPCoreBytesRecord : HVPCoreRecord {
    std::vector<uint8_t> bytes;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
struct HVPC_AuthTypesRequest : HVPCoreBytesRecord {};
struct HVPC_AuthTypes : HVPCoreBytesRecord {};

struct HVPC_AuthResponse : HVPCoreBytesRecord {
    // A count above this is refused with -4.
    static constexpr int64_t kLimit = 65535;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_AuthChallenge : HVPCoreRecord {
    uint16_t generator = 0;
    // Both big-endian numbers of one length.
    std::vector<uint8_t> prime;
    std::vector<uint8_t> serverPublicValue;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_AuthResult : HVPCoreRecord {
    static constexpr uint64_t kTokenLength = 64;
    int32_t result = 0;
    bool hasToken = false;
    std::vector<uint8_t> token;
    bool hasMessage = false;
    YSmartPtr<YString> message;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_ClientInfo : HVPCoreRecord {
    YSmartPtr<YString> systemName;
    YSmartPtr<YString> systemVersion;
    std::vector<int64_t> features;
    YSmartPtr<YString> configURL;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_ServerInfo : HVPCoreRecord {
    YSmartPtr<YString> systemName;
    YSmartPtr<YString> systemVersion;
    std::vector<int64_t> features;
    std::vector<int64_t> messageTypes;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_SessionList : HVPCoreRecord {
    // The list's dictionary ({"sessions": [...]}); null when the list held no dictionary.
    YSmartPtr<YDictionary> sessionList;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_SessionSelect : HVPCoreRecord {
    YSmartPtr<YString> sessionID;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

// One varint.
struct HVPCoreVarIntRecord : HVPCoreRecord {
    int64_t value = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
struct HVPC_SessionSelectResult : HVPCoreVarIntRecord {};
struct HVPC_ChannelClose : HVPCoreVarIntRecord {};

struct HVPC_ChannelOpen : HVPCoreRecord {
    int64_t channel = 0;
    std::vector<uint8_t> parameters;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_OpenConfirm : HVPCoreRecord {
    int64_t channel = 0;
    // 0 or more: opened; negative: refused.
    int64_t result = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_RoundTripInfo : HVPCoreRecord {
    int32_t value = 0;
    int64_t roundTrip = 0;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};

struct HVPC_ServerError : HVPCoreRecord {
    int64_t code = 0;
    YSmartPtr<YString> text;
    YResult decode(YReadByteBuffer* reader) override;
    YResult encode(YWriteByteBuffer* writer) const override;
};
