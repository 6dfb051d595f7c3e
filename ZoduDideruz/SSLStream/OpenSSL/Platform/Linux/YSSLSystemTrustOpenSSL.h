#pragma once
// The system trust on Linux: the engine's verification of the peer's chain against the system
// CA store, always with the host name (no partial wildcards) or, for a numeric host, the address,
// for the TLS-server purpose. Trust 2 when the chain verifies and the host matches, 3 for any
// failure; there are no per-certificate trust settings, so never 0.
//
// The store is the engine's default locations (which honour SSL_CERT_FILE and SSL_CERT_DIR)
// unless setTrustLocations names a CA file or folder in their place.

#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"

#include <string>

class YSSLSystemTrustOpenSSL : public YSSLSystemTrust {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static void registerClass();

    // Process-wide: both empty restores the default locations.
    static void setTrustLocations(const std::string& caFile, const std::string& caDirectory);

    YResult evaluate(const YArray* certificates, const YString* hostName, int32_t* trust) override;

private:
    static YObject* make();
};
