#pragma once
// A certificate as the rest of the system reads it. Immutable once made; any thread may read it.
// A value the certificate cannot give is null.

#include "RizuDuvadudova/YObject.h"

class YArray;
class YData;
class YString;

class YSSLCertificate : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The public key in its type's own DER form (for RSA the PKCS #1 RSAPublicKey).
    virtual YSmartPtr<YData> publicKey() const = 0;
    // The whole subject name in one line.
    virtual YSmartPtr<YString> subjectName() const = 0;
    // The first common name of the subject.
    virtual YSmartPtr<YString> subjectCommonName() const = 0;
    // The DNS entries of the subject alternative names, in order; null when there are none.
    virtual YSmartPtr<YArray> subjectAltNames() const = 0;
    virtual YSmartPtr<YString> issuerName() const = 0;
    virtual YSmartPtr<YString> issuerCommonName() const = 0;
    // SHA-1 of the DER encoding (20 bytes).
    virtual YSmartPtr<YData> sha1Digest() const = 0;
    // The digest as lower-case hex pairs joined by ":" (59 characters).
    virtual YSmartPtr<YString> fingerprint() const;
    virtual YSmartPtr<YData> derData() const = 0;

protected:
    YSSLCertificate() = default;
};
