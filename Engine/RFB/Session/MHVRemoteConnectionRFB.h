#pragma once
// The VNC-specific operations of a session that the user interface takes from it by cast: the
// answer to a credentials request and the choice of an Apple session, with the event lists that
// ask for them. Events fire on the session thread with the session mutex held; handlers added
// without an executor run later on the main thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVRemoteConnection;
class YArray;
class YData;
class YString;

class MHVRemoteConnectionRFB : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionRFB"

    // Stores the type and its credentials in the entry (secrets go to its secret keys), records
    // the save flag, and lets a session waiting for credentials go on.
    virtual void setSecurityChoice(int32_t securityType, const YString* userName, const YString* password,
                                   bool save) = 0;
    // The Apple session choice: the command the user picked (the session sends it plus one), and
    // a session waiting for the choice goes on.
    virtual YResult selectSession(int32_t command) = 0;
    // The answer to needsServerApproval and needsSecurityLoweringApproval: the waiting session
    // goes on when accepted, and a refusal ends it. An identity accepted with `remember` is
    // pinned for the entry's host and port; without it, it holds for this session only (its
    // automatic reconnects included).
    virtual void setServerApproval(bool accepted, bool remember) = 0;

    // (session, offered security types as YNumbers).
    YCallback<HVRemoteConnection*, YArray*> needsAuthentication;
    // (session, console user name, virtual session not allowed, VNC password).
    YCallback<HVRemoteConnection*, YString*, bool, bool> sessionSelectRequested;
    YCallback<HVRemoteConnection*> sessionSelectFailed;
    YCallback<HVRemoteConnection*> waitingForAccept;
    // (session, SHA-256 fingerprint of a certificate the peer check refused, or null for anonymous
    // TLS before credentials are sent, the peer check's code, the certificate's DER bytes or
    // null): the server's identity is not established; the session waits for setServerApproval.
    YCallback<HVRemoteConnection*, YString*, int32_t, YData*> needsServerApproval;
    // (session, the strongest security level the server used before, the level of this
    // connection; RFBSettings::kSecurityLevel...): the server now offers less protection than it
    // did, and nothing of the authentication has been sent; the session waits for
    // setServerApproval. Never asked during an automatic reconnect, which fails instead.
    YCallback<HVRemoteConnection*, int32_t, int32_t> needsSecurityLoweringApproval;

protected:
    MHVRemoteConnectionRFB() = default;
    ~MHVRemoteConnectionRFB() = default;
};
