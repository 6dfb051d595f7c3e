#pragma once
// The HVP session's connection to the agent: the client core (none for a playback), the
// transport's source and destination it carries the channels on (a playback has a source of
// its own), the socket or hub stream the bytes go through, and what the agent said of itself
// once its client started: its session token, with which a reconnect authenticates without
// asking again, and whether it offers sound (feature 0). The session's mutex guards it.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class HVPClient;
class HVPTransportDest;
class HVPTransportSrc;
class YData;

class HVRemoteConnectionHVPLink {
public:
    HVRemoteConnectionHVPLink();
    ~HVRemoteConnectionHVPLink();

    HVPClient* client() const { return client_.get(); }
    YSmartPtr<HVPClient> clientReference() const;
    void setClient(HVPClient* client);
    HVPTransportSrc* source() const { return source_.get(); }
    YSmartPtr<HVPTransportSrc> sourceReference() const;
    void setSource(HVPTransportSrc* source);
    HVPTransportDest* destination() const { return destination_.get(); }
    // The socket, or the hub's socket stream, whose byte counters the connection info shows.
    YObject* networkEndpoint() const { return networkEndpoint_.get(); }
    void setNetworkEndpoint(YObject* endpoint);

    // What a started client tells of the agent: its features, its session token and the
    // transport's destination.
    void takeAgentDetails(const std::vector<int64_t>& features, YData* token, HVPTransportDest* destination);
    bool offersSound() const { return offersSound_; }
    void forgetFeatures() { offersSound_ = false; }
    YData* sessionToken() const { return sessionToken_.get(); }
    // The agent refused the token (the session it named has expired).
    void forgetSessionToken();

    // Ends the connection's own end: the client core when there is one (which stops its
    // transport), else the transport source alone.
    void stopClientOrSource();
    // Lets go of the transport once the channels are stopped; a playback keeps its source to
    // go on reading the same stream.
    void dropTransport(bool keepSource);

private:
    YSmartPtr<HVPClient> client_;
    YSmartPtr<HVPTransportSrc> source_;
    YSmartPtr<HVPTransportDest> destination_;
    YSmartPtr<YObject> networkEndpoint_;
    YSmartPtr<YData> sessionToken_;
    bool offersSound_ = false;
};
