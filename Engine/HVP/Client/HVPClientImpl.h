#pragma once
// The client core (see HVPClient). One recursive mutex guards every field and operation; it is
// let go around every blocking stream call and connect, so cancel can always get in. The
// asynchronous login runs on the transport source's reader thread, state by state:
//   0 created, 1 hello sent, 2 waiting for the authentication types and then for authenticate,
//   3 authentication requested, 4 encryption requested, 5 client information sent, 6 session
//   list requested, 7 session selected, 8 running (transport packets), 9 error.
//
// Its parts own their state, all guarded by that mutex: the streams, their framing and
// encryption, the transport and whether the client was cancelled (HVPClientImplStreams); the
// hub connection and the virtual dispatcher relays go over (HVPClientImplHub); the credentials,
// the answer to the challenge and the token (HVPClientImplAuth); the login's state and what the
// client tells of itself (HVPClientImplLoginState); and what it learned of the agent
// (HVPClientImplServer). The client keeps the operations, the events and the mutex.

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPClientImplAuth.h"
#include "Engine/HVP/Client/HVPClientImplHub.h"
#include "Engine/HVP/Client/HVPClientImplLoginState.h"
#include "Engine/HVP/Client/HVPClientImplServer.h"
#include "Engine/HVP/Client/HVPClientImplStreams.h"
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <vector>

class HVPClientImpl : public HVPClient {
    Y_DECLARE_CLASS_NAME()
public:
    enum State : int32_t {
        kCreated = 0,
        kHelloSent = 1,
        kAuthTypes = 2,
        kAuthRequested = 3,
        kEncryptionRequested = 4,
        kClientInfoSent = 5,
        kSessionListRequested = 6,
        kSessionSelected = 7,
        kRunning = 8,
        kError = 9
    };
    static constexpr int32_t kDefaultSessionKind = HVPClientImplLoginState::kDefaultSessionKind;
    static constexpr double kConnectTimeout = HVPClientImplStreams::kConnectTimeout;
    static constexpr uint16_t kLocalRelayPort = 5800;

    static void registerClass();
    HVPClientImpl();
    ~HVPClientImpl() override;
    void* cast(YClassName name) const override;

    void setStreams(YInputStream* input, YOutputStream* output, HVHyperConnection* hubConnection) override;
    int32_t queryHubConnection() override;
    YResult handshake(bool encrypt) override;
    YSmartPtr<YSocket> relaySocket() override;
    YSmartPtr<YSocketEndpoint> relayEndpoint() override;
    void cancel() override;
    bool isCancelled() override;
    YResult startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                       YSmartPtr<YOutputStream>* output) override;
    YSmartPtr<HVPTransportSrc> transportSource() override;
    YSmartPtr<HVPTransportDest> transportDestination() override;
    HVPVersion serverVersion() override;
    void setFeatures(const std::vector<int64_t>& features) override;
    void connectAsync(int32_t sessionKind, YString* configURL) override;
    YSmartPtr<YData> authToken() override;
    YSmartPtr<YInputStream> inputStream() override;
    YSmartPtr<YOutputStream> outputStream() override;
    YSmartPtr<YString> serverSystemName() override;
    YSmartPtr<YString> serverSystemVersion() override;
    std::vector<int64_t> serverFeatures() override;
    std::vector<int64_t> serverMessageTypes() override;
    int64_t roundTrip() override;
    bool isStreamEncrypted() override;
    void authenticate(const HVPClientAuthCredentials* credentials) override;
    void selectSession(YString* sessionID) override;
    YSmartPtr<YString> lastErrorText() override;
    YSmartPtr<HVHyperConnection> hubConnection() override;
    void handleMessage(uint32_t type, const uint8_t* bytes, uint64_t length) override;
    void transportFailed(YResult code) override;

    int32_t state();
    // Puts the login in a state without the messages that lead there (the fuzz target does).
    void setStateForTesting(int32_t state);
    // Reads one framed message into the receive buffer (the caller holds the mutex). The type,
    // and 0; or the stream's failure, -3 once cancelled, -1 for a broken length.
    YResult readMessage(uint32_t* type);
    // Frames and writes one message, or hands it to the transport destination once there is one.
    YResult writeMessage(uint32_t type, const HVPCoreRecord* record);
    const YMutableData* receiveBuffer() const { return streams_.receiveBuffer(); }

protected:
    // Where a relay goes without a dispatcher or hub connection: 127.0.0.1, port 5800.
    virtual YSmartPtr<YSocketEndpoint> localRelayEndpoint();

private:
    static YObject* create();
    void fail(YResult code);
    void dispatchLocked(uint32_t type, const uint8_t* bytes, uint64_t length);
    void unexpectedLocked(uint32_t type);
    void onServerHello(const uint8_t* bytes, uint64_t length);
    void onAuthTypes(const uint8_t* bytes, uint64_t length);
    void onAuthChallenge(const uint8_t* bytes, uint64_t length);
    void onAuthResult(const uint8_t* bytes, uint64_t length);
    void onEncryptionStarted(const uint8_t* bytes, uint64_t length);
    void onServerInfo(const uint8_t* bytes, uint64_t length);
    void onSessionList(const uint8_t* bytes, uint64_t length);
    void onSessionSelectResult(const uint8_t* bytes, uint64_t length);
    void onOpenConfirm(const uint8_t* bytes, uint64_t length);
    void onRoundTripInfo(const uint8_t* bytes, uint64_t length);
    void onServerError(const uint8_t* bytes, uint64_t length);
    void sendClientInfo();
    void chooseSession();
    void selectSessionLocked(YString* sessionID);
    void finishLogin();
    YResult enableEncryption();
    YResult startVirtualDispatcher();
    // The code of the server error in the receive buffer (its text kept as the last error text
    // or only logged), or the decoder's failure.
    YResult serverErrorLocked(bool keepText);
    // Decodes a message's body; on failure fails the client with the code given, or with the
    // decoder's own when it is 0, after "broken message" when asked. True when decoded.
    bool decodedLocked(HVPCoreRecord* record, const uint8_t* bytes, uint64_t length, YResult failWith,
                       bool logBroken);

    YMutexInline mutex_;
    HVPClientImplStreams streams_{mutex_, this};
    HVPClientImplHub hub_;
    HVPClientImplAuth auth_;
    HVPClientImplLoginState login_;
    HVPClientImplServer server_;
};
