#pragma once
// The openssl command line as the independent signer of the updater tests: a 2048-bit DSA key
// pair made once per test program, and signatures of packages in the feed's form (DSA over the
// SHA-1 of the package's SHA-1, Base64 on one line) or over the package itself.

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace halvane::test::updater {

class Signer {
public:
    // Empty when the keys could not be made.
    static Signer& shared()
    {
        static Signer signer;
        return signer;
    }
    bool ready() const { return !publicKey_.empty(); }
    const std::string& publicKey() const { return publicKey_; }

    // The feed's signature of the package.
    std::string sign(const std::string& package) const { return run(package, true); }
    // A signature over the package itself, which the updater must refuse.
    std::string signPackageItself(const std::string& package) const { return run(package, false); }

private:
    Signer() : folder_("update-signer")
    {
        const std::string dir = folder_.dir();
        if (shell("openssl dsaparam -out '" + dir + "/params.pem' 2048 && openssl gendsa -out '" + dir +
                  "/key.pem' '" + dir + "/params.pem' && openssl dsa -in '" + dir + "/key.pem' -pubout -out '" + dir +
                  "/public.pem'") == 0)
            publicKey_ = folder_.readFile("public.pem");
    }
    static int shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }
    std::string run(const std::string& package, bool digestFirst) const
    {
        const std::string dir = folder_.dir();
        folder_.writeFile("package", package);
        std::string input = dir + "/package";
        if (digestFirst) {
            if (shell("openssl dgst -sha1 -binary -out '" + dir + "/digest' '" + input + "'") != 0) return {};
            input = dir + "/digest";
        }
        if (shell("openssl dgst -sha1 -sign '" + dir + "/key.pem' -out '" + dir + "/signature' '" + input +
                  "' && openssl base64 -A -in '" + dir + "/signature' -out '" + dir + "/signature.b64'") != 0)
            return {};
        return folder_.readFile("signature.b64");
    }

    TestDaemon folder_;
    std::string publicKey_;
};

// The text broken into lines of 76 characters.
inline std::string wrapped(const std::string& text, size_t width = 76)
{
    std::string lines;
    for (size_t at = 0; at < text.size(); at += width) lines += text.substr(at, width) + "\n";
    return lines;
}

} // namespace halvane::test::updater
