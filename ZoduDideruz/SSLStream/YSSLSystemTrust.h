#pragma once
// The system's verdict on a peer's chain for a host: what the system's trusted roots and
// settings say, beside the TLS layer's own check. Made through the class factory.

#include "RizuDuvadudova/YObject.h"

class YArray;
class YString;

// Trusted by an explicit user or administrator setting.
inline constexpr int32_t kYSSLTrustProceed = 0;
inline constexpr int32_t kYSSLTrustDeny = 1;
// Trusted by the system's roots, no explicit setting.
inline constexpr int32_t kYSSLTrustUnspecified = 2;
inline constexpr int32_t kYSSLTrustRecoverableFailure = 3;
inline constexpr int32_t kYSSLTrustFatalFailure = 4;
inline constexpr int32_t kYSSLTrustOther = 5;

class YSSLSystemTrust : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new evaluator of the registered back end; null when none is registered.
    static YSmartPtr<YSSLSystemTrust> create();

    // The certificates (YSSLCertificate) are the peer's first, then the rest of its chain. 0
    // with the trust stored, or -1 when it cannot evaluate (no certificates, no host name).
    // Callers treat kYSSLTrustProceed and kYSSLTrustUnspecified as trusted.
    virtual YResult evaluate(const YArray* certificates, const YString* hostName, int32_t* trust) = 0;

protected:
    YSSLSystemTrust() = default;
};
