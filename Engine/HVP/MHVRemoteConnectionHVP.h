#pragma once
// The HVP-specific questions of a session and their answers, taken from the session by cast:
// which way to log in when the agent asks and nothing stored answers it, and which of the
// agent's sessions to join. Events fire on the session thread; handlers added without an
// executor run later on the main thread, where the answer is given.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class HVPClientAuthCredentials;
class HVRemoteConnection;
class YArray;
class YString;

class MHVRemoteConnectionHVP : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionHVP"

    // The answer to onAuthTypesRequested: the session keeps what the settings keep of them
    // (type, user name, password, the store choice) and hands a copy to its client.
    virtual void authenticate(HVPClientAuthCredentials* credentials) = 0;
    // The answer to onSessionsAvailable: the chosen session's identifier, or null to let the
    // agent choose.
    virtual void selectSession(const YString* sessionID) = 0;

    // (session, the offered authentication types as numbers).
    YCallback<HVRemoteConnection*, YArray*> onAuthTypesRequested;
    // (session, the agent's sessions: dictionaries with "domain", "username", "longUsername",
    // "isConsole" and "sessionID").
    YCallback<HVRemoteConnection*, YArray*> onSessionsAvailable;

protected:
    MHVRemoteConnectionHVP() = default;
    ~MHVRemoteConnectionHVP() = default;
};
