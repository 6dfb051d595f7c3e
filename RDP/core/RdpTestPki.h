#pragma once
// Test support: the RDP TLS certificates (test CA, its server certificate for 127.0.0.1, a
// self-signed one, a SHA-384-signed one), minted once per test program with the openssl tool and
// removed at exit; and the system-trust stand-in pointed at the test CA while a test needs it.

#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/SSLStream/OpenSSL/Platform/Linux/YSSLSystemTrustOpenSSL.h"

#include <cstdlib>
#include <string>

namespace halvane::test::rdp {

// Empty when the openssl tool is missing or minting failed.
inline const std::string& rdpPkiFolder()
{
    static std::string folder = [] {
        char name[] = "/tmp/halvane-rdp-tls-XXXXXX";
        if (!mkdtemp(name)) return std::string();
        const std::string made = name;
        const std::string script = (sourceFolder(__FILE__) / "TestData" / "mint-tls.sh").string();
        if (std::system(("sh '" + script + "' '" + made + "' >/dev/null 2>&1").c_str()) != 0)
            return std::string();
        static std::string removeAtExit = made;
        std::atexit([] { (void)std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        return made;
    }();
    return folder;
}

inline std::string rdpPki(const std::string& file)
{
    return rdpPkiFolder() + "/" + file;
}

// The system trust sees only the test CA while this lives.
class TrustTestCa {
public:
    TrustTestCa() { YSSLSystemTrustOpenSSL::setTrustLocations(rdpPki("ca.pem"), ""); }
    ~TrustTestCa() { YSSLSystemTrustOpenSSL::setTrustLocations("", ""); }
};

} // namespace halvane::test::rdp
