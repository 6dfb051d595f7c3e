#pragma once
// The client core of an HVP session, as its users see it: it logs in to an agent over a pair of
// streams (hello, authentication, stream encryption, client and server information, session
// choice) and then switches them to transport packets, which carry the channels; its synchronous
// side turns an agent connection into relays. Made through the class factory ("HVPClient").
//
// Events are posted to the main thread unless a handler was added synchronously.

#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>
#include <vector>

// An answer of the agent that the login state does not expect.
inline constexpr YResult kYResultHVPUnexpectedMessage = -10103;
// A login or running-state message that does not decode.
inline constexpr YResult kYResultHVPBrokenMessage = -10104;
// Credentials of an authentication type this client cannot send.
inline constexpr YResult kYResultHVPUnknownAuthType = -10122;
// The agent answered the request for stream encryption with a failure: the session does not go
// on in the clear.
inline constexpr YResult kYResultHVPEncryptionRefused = -10140;
// The agent refused the credentials and nobody listens for the reason.
inline constexpr YResult kYResultHVPAuthFailed = kYResultRFBClientAuthFailed;

// The connector knows it as its cloud tunnel client (MHVCloudTunnelClient).
class HVPClient : public YObject, public MHVCloudTunnelClient {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

    // The agent's authentication types, one number each.
    YCallback<YArray*> authTypesCallback;
    // A refused authentication (result, message or null), when at least one handler listens.
    YCallback<int32_t, YString*> authErrorCallback;
    // Two or more sessions to choose from (their dictionaries); answer with selectSession.
    YCallback<YArray*> sessionsCallback;
    // Transport packets from now on.
    YCallback<> readyCallback;
    YCallback<int32_t> errorCallback;

    // setStreams, handshake, startRelay, cancel and hubConnection come with MHVCloudTunnelClient.

    virtual int32_t queryHubConnection() = 0;
    virtual YSmartPtr<YSocket> relaySocket() = 0;
    virtual YSmartPtr<YSocketEndpoint> relayEndpoint() = 0;
    virtual bool isCancelled() = 0;
    virtual YSmartPtr<HVPTransportSrc> transportSource() = 0;
    virtual YSmartPtr<HVPTransportDest> transportDestination() = 0;
    virtual HVPVersion serverVersion() = 0;
    virtual void setFeatures(const std::vector<int64_t>& features) = 0;
    virtual void connectAsync(int32_t sessionKind, YString* configURL) = 0;
    virtual YSmartPtr<YData> authToken() = 0;
    virtual YSmartPtr<YInputStream> inputStream() = 0;
    virtual YSmartPtr<YOutputStream> outputStream() = 0;
    virtual YSmartPtr<YString> serverSystemName() = 0;
    virtual YSmartPtr<YString> serverSystemVersion() = 0;
    virtual std::vector<int64_t> serverFeatures() = 0;
    virtual std::vector<int64_t> serverMessageTypes() = 0;
    virtual int64_t roundTrip() = 0;
    // Whether the agent agreed to the stream encryption, so that both directions are enciphered
    // with the hub's stream key (on the socket's own packets, or by crypt streams).
    virtual bool isStreamEncrypted() = 0;
    virtual void authenticate(const HVPClientAuthCredentials* credentials) = 0;
    virtual void selectSession(YString* sessionID) = 0;
    virtual YSmartPtr<YString> lastErrorText() = 0;
    virtual void handleMessage(uint32_t type, const uint8_t* bytes, uint64_t length) = 0;
    virtual void transportFailed(YResult code) = 0;
};
