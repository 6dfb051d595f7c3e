/*
 * Classifies the object a server offered by its runtime type and length, then adds the parsed
 * certificate details and a fingerprint of its bytes.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"

#include "ZoduDideruz/SSLStream/YSSLCertificate.h"

HVRDPServerIdentity HVRDPServerIdentity::of(YObject* certificate)
{
    HVRDPServerIdentity identity;
    if (YSSLCertificate* tls = YCastPtr<YSSLCertificate>(certificate)) {
        identity.kind = Kind::tlsCertificate;
        identity.bytes = tls->derData();
    } else if (YData* key = YCastPtr<YData>(certificate)) {
        identity.kind = key->length() == 0 ? Kind::unencrypted : Kind::standardSecurity;
        identity.bytes = key;
    }
    // Must come before the emptiness check below, which would turn the zero bytes of an
    // unencrypted session into unreadable.
    if (identity.kind == Kind::unencrypted) return identity;
    if (!identity.bytes || identity.bytes->length() == 0) return HVRDPServerIdentity{};
    const uint8_t* bytes = static_cast<const uint8_t*>(identity.bytes->bytes());
    const size_t length = size_t(identity.bytes->length());
    identity.details = HVCertificateDetails::fromDER(bytes, length);
    // A TLS certificate is X.509 or nothing readable; standard security's key may be its own form.
    if (identity.kind == Kind::tlsCertificate && !identity.details) return HVRDPServerIdentity{};
    // A standard security key that does not parse as X.509 still gets a fingerprint, taken over
    // its raw bytes.
    identity.fingerprint =
        identity.details ? identity.details->sha256Fingerprint : HVCertificateDetails::fingerprintOf(bytes, length);
    return identity;
}
