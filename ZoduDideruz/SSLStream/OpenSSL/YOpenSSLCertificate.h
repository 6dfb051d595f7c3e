#pragma once
// A certificate over the engine's X509 object: around one the caller keeps (not owned), around
// one whose reference is handed over (owned), or parsed from PEM or DER (owned).

#include "ZoduDideruz/SSLStream/YSSLCertificate.h"

#include <openssl/x509.h>

class YData;

class YOpenSSLCertificate : public YSSLCertificate {
    Y_DECLARE_CLASS_NAME()
public:
    // With owns, the object takes over one reference of the certificate.
    YOpenSSLCertificate(X509* certificate, bool owns);
    ~YOpenSSLCertificate() override;
    void* cast(YClassName name) const override;

    // The first certificate of the PEM text; null when it does not parse.
    static YSmartPtr<YOpenSSLCertificate> certificateWithPEM(const YData* pem);
    // The certificate in DER; null when the bytes are not exactly one certificate.
    static YSmartPtr<YOpenSSLCertificate> certificateWithDER(const YData* der);

    YSmartPtr<YData> publicKey() const override;
    YSmartPtr<YString> subjectName() const override;
    YSmartPtr<YString> subjectCommonName() const override;
    YSmartPtr<YArray> subjectAltNames() const override;
    YSmartPtr<YString> issuerName() const override;
    YSmartPtr<YString> issuerCommonName() const override;
    YSmartPtr<YData> sha1Digest() const override;
    YSmartPtr<YData> derData() const override;

    // The engine's certificate, valid while this object lives.
    X509* x509() const { return certificate_; }

private:
    X509* certificate_;
    bool owns_;
};
