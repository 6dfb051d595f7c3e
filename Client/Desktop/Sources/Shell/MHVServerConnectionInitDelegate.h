#pragma once
// The questions a session asks while it is being set up, which its owner (the dispatcher) shows
// in the connection dialog; the answers go back to the session through the dialog's answers.
// Called on the main thread; a request's result is the handler's result.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVConnectorSSH;
class HVServerConnection;
class MHVRemoteConnectionRFB;
class YArray;
class YData;
class YObject;
class YString;

class MHVServerConnectionInitDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVServerConnectionInitDelegate"

    // The offered security types as numbers.
    virtual YResult requestSecurityType(HVServerConnection* connection, YArray* types) = 0;
    virtual YResult requestSSHKeyPassphrase(HVServerConnection* connection) = 0;
    virtual YResult requestSSHPassword(HVServerConnection* connection) = 0;
    // An SSH host key not seen before: the question (OpenSSH's words) goes to the user, whose
    // answer goes to the tunnel's connector (setHostKeyAccepted).
    virtual YResult requestSSHHostKey(HVServerConnection* connection, HVConnectorSSH* connector, YString* question) = 0;
    virtual YResult requestAMTPassword(HVServerConnection* connection) = 0;
    virtual YResult requestSessionSelect(HVServerConnection* connection, YString* consoleUser, bool wouldAsk,
                                         bool wouldLogin) = 0;
    virtual YResult requestRDPAuth(HVServerConnection* connection, YString* userName, YString* password,
                                   YString* domain) = 0;
    virtual YResult requestRDPCertificateAcceptance(HVServerConnection* connection, YString* host,
                                                    YObject* certificate, bool changed) = 0;
    // A VNC server whose identity is not established (a certificate's DER bytes, or null for
    // anonymous TLS), and one that offers weaker security than it used before (the
    // RFBSettings::kSecurityLevel... levels); the answer goes to the session's setServerApproval.
    virtual YResult requestVNCServerApproval(HVServerConnection* connection, MHVRemoteConnectionRFB* session,
                                             YData* certificate) = 0;
    virtual YResult requestVNCSecurityLowering(HVServerConnection* connection, MHVRemoteConnectionRFB* session,
                                               int32_t strongest, int32_t now) = 0;
    virtual YResult requestRDPGatewayAuth(HVServerConnection* connection, YString* userName, YString* password,
                                          YString* domain) = 0;
    virtual YResult requestHVPAuth(HVServerConnection* connection, YObject* offer) = 0;
    virtual YResult requestHVPSessionSelect(HVServerConnection* connection, YArray* sessions) = 0;
    // The message is the server's own text, or null.
    virtual void showAuthError(HVServerConnection* connection, YResult code, YString* message) = 0;
    virtual void sessionSelectFailed(HVServerConnection* connection) = 0;
    virtual YResult msrdpDialogVisibilityChanged(HVServerConnection* connection, bool visible) = 0;

protected:
    MHVServerConnectionInitDelegate() = default;
    ~MHVServerConnectionInitDelegate() = default;
};
