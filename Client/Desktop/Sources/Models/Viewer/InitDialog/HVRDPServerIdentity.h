#pragma once
// What an RDP server offered to be accepted by, read once for every question that asks about it:
// an untrusted TLS certificate, the server key of standard RDP security (which nothing can vouch
// for, an X.509 certificate or RDP's own proprietary form), or nothing at all when the session
// would not be encrypted (the stack's empty data). Anything else cannot be read.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetails.h"
#include "RizuDuvadudova/YData.h"

#include <optional>
#include <string>

struct HVRDPServerIdentity {
    enum class Kind { unreadable, tlsCertificate, standardSecurity, unencrypted };

    Kind kind = Kind::unreadable;
    // The certificate's DER bytes or the key's bytes as the server sent them.
    YSmartPtr<YData> bytes;
    // Only when the bytes are one whole X.509 certificate.
    std::optional<HVCertificateDetails> details;
    // The SHA-256 of the bytes; empty when there are none.
    std::string fingerprint;

    static HVRDPServerIdentity of(YObject* certificate);
};
