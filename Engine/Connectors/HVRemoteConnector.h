#pragma once
// Opens the byte stream of one remote session: a TCP connection through the socket connector,
// through the process-wide proxy when one serves "tcp", after a Wake-on-LAN packet when the entry
// knows the computer's hardware address, or through an SSH tunnel host: a TCP connection to the
// SSH host, an SSH session on it and a direct-TCP/IP channel to the entry (HVConnectorSSH). It
// learns the hardware address of every computer it reached, for the next wake. An entry that
// connects through the cloud takes the cloud road instead: the cloud gateway connector
// (HVConnectorGS) brings streams to the machine through the hub, and the connector puts an HVP
// client over them (its cloud tunnel client), through which the session opens its stream.
//
// The session thread calls the connect operations and blocks; any thread may cancel, which is
// final. The mutex is released around the blocking connect and the cloud wait, so cancel always
// gets through. The gateway's events are handled on the main thread.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <mutex>

class HVConnectorGS;
class HVConnectorSSH;
class RFBServerSettings;
class SSHServerSettings;
class YDictionary;
class YHostEndpoint;
class YMutableDictionary;
class YSocket;
class YSocketAddress;
class YSocketConnector;
class YString;

// A plain VNC entry whose peer is this computer on port 5900.
inline constexpr YResult kYResultConnectToOwnScreen = -1503;

class HVRemoteConnector : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kConnectTimeout = 30.0;
    // Beyond the hub connection's own 120 seconds: a cloud service that never answers the
    // request (an expired session that is not restored, an upgrade demanded) ends the wait.
    static constexpr double kCloudTimeout = 150.0;

    // Keeps the settings copy (whose hardware address it updates), the SSH tunnel host and the
    // hosts table.
    static YSmartPtr<HVRemoteConnector> create(RFBServerSettings* settings, SSHServerSettings* sshHost,
                                               YMutableDictionary* hostsTable, uint32_t flags);
    HVRemoteConnector(RFBServerSettings* settings, SSHServerSettings* sshHost, YMutableDictionary* hostsTable,
                      uint32_t flags);
    ~HVRemoteConnector() override;
    void* cast(YClassName name) const override;

    // The direct road (through the proxy that serves "tcp"); on success both streams are set.
    YResult connect(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output, bool quiet);
    // The direct road without proxy; the caller takes the socket from socketConnector().
    YResult connectDirect();
    // The cloud road: asks the cloud gateway for the entry's agent machine and waits for its
    // outcome; 0 with the cloud tunnel client made, the gateway's code, -2 after 150 seconds
    // without an outcome, -3 when cancelled. Called on a session thread: the outcome is handled on
    // the main thread, which must keep running meanwhile. Virtual, as is what it leaves behind, so
    // that the layers that relay through its session can be driven without a cloud.
    virtual YResult connectViaCloud();
    // Ends a connect in progress with -3, and every later one. Any thread, any number of times.
    void cancel();
    bool isCancelled() const;

    // The SSH tunnel connector (an HVConnectorSSH, made for an entry with a tunnel host) and the
    // cloud tunnel client (the HVP client of the last connected cloud attempt, an
    // MHVCloudTunnelClient; null before).
    YSmartPtr<YObject> sshConnector() const;
    // Why the SSH tunnel refused the SSH host's key, in words for the user; null when it did not.
    YSmartPtr<YString> sshHostKeyRefusal() const;
    virtual YSmartPtr<YObject> cloudTunnelClient() const;
    // The cloud gateway connector, made for an entry that connects through the cloud.
    YSmartPtr<HVConnectorGS> cloudGateway() const;
    // The hub connection's transport information; null without a cloud gateway.
    YSmartPtr<YDictionary> cloudTransportInfo() const;
    virtual bool isConnectedThroughCloud() const;
    // The entry's settings copy.
    YSmartPtr<RFBServerSettings> settings() const;

    // The socket connector and the endpoint of the last direct connect.
    YSmartPtr<YSocketConnector> socketConnector() const;
    YSmartPtr<YHostEndpoint> endpoint() const;
    uint32_t flags() const { return flags_; }

    // Asks the neighbour table for the peer's hardware address and, when it has one, stores it in
    // the settings as their Wake-on-LAN address.
    static void learnMacAddress(RFBServerSettings* settings, const YSocketAddress* peer);

    // The time-out of each connect attempt (30 seconds unless a test shortens it).
    void setConnectTimeout(double seconds);

private:
    YResult openSocket(bool useProxy);
    void chooseHostAndPort(YSmartPtr<YString>* host, int32_t* port) const;
    YResult wakeOnLan();
    YResult checkConnectedSocket(YSocket* socket);
    YResult connectThroughSSH(std::unique_lock<YMutexInline>& lock, YSmartPtr<YInputStream>* input,
                              YSmartPtr<YOutputStream>* output, bool quiet);
    void makeCloudGateway();
    void dropCloudGateway();
    bool waitForGateway(std::unique_lock<YMutexInline>& lock);
    void cancelTunnelClient();
    void onGatewayConnected(HVConnectorGS* gateway, YInputStream* input, YOutputStream* output);
    void onGatewayFailed(HVConnectorGS* gateway, int32_t code);

    mutable YMutexInline mutex_;
    // Signalled when the cloud gateway answers and on cancel.
    YConditionInline condition_;
    bool cancelled_ = false;
    // Once the SSH session has the socket, a cancel only shuts it down (through the SSH connector):
    // closing it under a blocked SSH call could hand its descriptor to another file.
    bool socketWithSSH_ = false;
    uint32_t flags_ = 0;
    YSmartPtr<RFBServerSettings> settings_;
    YSmartPtr<SSHServerSettings> sshHost_;
    YSmartPtr<YMutableDictionary> hostsTable_;
    YSmartPtr<YHostEndpoint> endpoint_;
    YSmartPtr<HVConnectorGS> cloudGateway_;
    YSmartPtr<HVConnectorSSH> sshConnector_;
    YSmartPtr<YObject> cloudTunnelClient_;
    bool connectedThroughCloud_ = false;
    // The outcome of the last cloud attempt; -1 while waiting. Answered tells an outcome of -1
    // from the wait.
    YResult gatewayResult_ = -1;
    bool gatewayAnswered_ = false;
    YSmartPtr<YSocketConnector> socketConnector_;
    double connectTimeout_ = kConnectTimeout;
};
