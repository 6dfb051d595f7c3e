#pragma once
// The RDP-specific questions of a session and their answers, taken from the session by cast.
// Events fire on the session thread with the session mutex held; handlers added without an
// executor run later on the main thread, and the session thread waits for the answer. Declared
// beside the session base, so that the application answers them without the RDP stack's headers.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YResult.h"

class HVRemoteConnection;
class YObject;
class YString;

class MHVRemoteConnectionRDP : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionRDP"
    // The error an RDP session ends with when its secure (TLS) channel to the server failed.
    static constexpr YResult kResultTlsError = -3013;

    // Accepts the certificate onCertificateCheck asked about; it is then stored for the host and
    // port. Only this accepts: refusing is done with cancel.
    virtual void acceptCertificate() = 0;
    // Writes the credentials into the session's settings copy and records the save flag.
    virtual void setCredentials(const YString* username, const YString* password, const YString* domain,
                                bool save) = 0;
    virtual void setGatewayCredentials(const YString* username, const YString* password,
                                       const YString* domain) = 0;
    virtual void setPerformanceProfile(const YString* profile) = 0;

    // (session, user name, password, domain as they are now, each possibly null).
    YCallback<HVRemoteConnection*, YString*, YString*, YString*> onCredentialsRequest;
    // (session, host, the certificate, true when another certificate is stored for host and port).
    YCallback<HVRemoteConnection*, YString*, YObject*, bool> onCertificateCheck;
    YCallback<HVRemoteConnection*, YString*, YString*, YString*> onGatewayCredentialsRequest;
    YCallback<HVRemoteConnection*> onExtendedInputEnabled;

protected:
    MHVRemoteConnectionRDP() = default;
    ~MHVRemoteConnectionRDP() = default;
};
