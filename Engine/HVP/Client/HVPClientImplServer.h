#pragma once
// What the client core learned of the agent: its version, its information (system, features and
// the message types it takes), the sessions it offers, the round trip it measured and the text
// of its last error. Guarded by the client's mutex.

#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

class HVPClientImplServer {
public:
    HVPVersion version() const { return version_; }
    void setVersion(const HVPVersion& version) { version_ = version; }

    void setInfo(const HVPC_ServerInfo& info) { info_ = info; }
    const HVPC_ServerInfo& info() const { return info_; }
    // Whether the agent takes both the session list request and the session select.
    bool selectsSessions() const;

    void setSessionList(const HVPC_SessionList& list) { sessionList_ = list; }
    // The list's "sessions", or null.
    YSmartPtr<YArray> sessions() const;
    // The "sessionID" of the first session, or null.
    static YSmartPtr<YString> firstSessionID(YArray* sessions);

    int64_t roundTrip() const { return roundTrip_; }
    void setRoundTrip(int64_t roundTrip) { roundTrip_ = roundTrip; }
    YSmartPtr<YString> lastErrorText() const { return lastErrorText_; }
    void setLastErrorText(YString* text) { lastErrorText_ = text; }

private:
    HVPVersion version_;
    HVPC_ServerInfo info_;
    HVPC_SessionList sessionList_;
    int64_t roundTrip_ = 0;
    YSmartPtr<YString> lastErrorText_;
};
