// The fingerprint of private keys as ssh-keygen makes and names them: the OpenSSH form of each
// key type (one encrypted), PKCS#1 and PKCS#8 PEM keys, against `ssh-keygen -lf` of the same
// file; malformed and unreadable keys give none.

#include "ZoduDideruz/SSH/YSSHPrivateKeyFingerprint.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string fingerprintText(const YString* text) { return text ? text->UTF8String() : "<none>"; }

std::string fileText(const std::string& path) { return halvane::test::readWholeFile(path); }

// `ssh-keygen -lf` of the file without its comment: "bits SHA256:... (TYPE)".
std::string keygenFingerprint(const std::string& path)
{
    std::istringstream words(halvane::test::commandOutput("ssh-keygen -lf '" + path + "' 2>/dev/null"));
    std::string bits, fingerprint, word, last;
    words >> bits >> fingerprint;
    while (words >> word) last = word;
    return bits.empty() ? "<ssh-keygen failed>" : bits + " " + fingerprint + " " + last;
}

} // namespace

TEST(YSSHPrivateKeyFingerprint, NamesEachKeyAsSSHKeygenDoes)
{
    for (const char* tool : {"ssh-keygen", "openssl"}) HALVANE_REQUIRE_TOOL(tool);
    const std::string k = halvane::test::testHome() + "/keys";
    ASSERT_TRUE(halvane::test::sh(
        "mkdir -p '" + k + "' && cd '" + k + "'"
        " && ssh-keygen -q -t ed25519 -N '' -C me@host -f ed25519"
        " && ssh-keygen -q -t ed25519 -N 'secret words' -f ed25519-encrypted"
        " && ssh-keygen -q -t rsa -b 2048 -N '' -f rsa"
        " && ssh-keygen -q -t ecdsa -b 256 -N '' -f ecdsa256"
        " && ssh-keygen -q -t ecdsa -b 384 -N '' -f ecdsa384"
        " && ssh-keygen -q -t ecdsa -b 521 -N '' -f ecdsa521"
        " && ssh-keygen -q -t rsa -b 3072 -m PEM -N '' -f rsa-pkcs1"
        " && ssh-keygen -q -t rsa -b 2048 -m PKCS8 -N '' -f rsa-pkcs8"
        " && ssh-keygen -q -t ecdsa -b 384 -m PKCS8 -N '' -f ecdsa-pkcs8"
        " && rm -f *.pub"));
    for (const char* name : {"ed25519", "ed25519-encrypted", "rsa", "ecdsa256", "ecdsa384", "ecdsa521", "rsa-pkcs1",
                             "rsa-pkcs8", "ecdsa-pkcs8"}) {
        SCOPED_TRACE(name);
        const std::string path = k + "/" + name;
        EXPECT_EQ(fingerprintText(YSSHPrivateKeyFingerprint(YString::stringWithUTF8String(fileText(path).c_str()).get()).get()),
                  keygenFingerprint(path));
    }
    // Text around the key (as pasted from a mail) changes nothing.
    const std::string pasted = "Here it is:\n" + fileText(k + "/ed25519") + "\nBye\n";
    EXPECT_EQ(fingerprintText(YSSHPrivateKeyFingerprint(YString::stringWithUTF8String(pasted.c_str()).get()).get()),
              keygenFingerprint(k + "/ed25519"));
}

TEST(YSSHPrivateKeyFingerprint, MalformedOrLockedKeysHaveNone)
{
    for (const char* tool : {"ssh-keygen", "openssl"}) HALVANE_REQUIRE_TOOL(tool);
    const std::string k = halvane::test::testHome() + "/bad";
    ASSERT_TRUE(halvane::test::sh("mkdir -p '" + k + "' && cd '" + k + "'"
                                  " && ssh-keygen -q -t ed25519 -N '' -f ed"
                                  " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out p8.pem 2>/dev/null"
                                  " && openssl pkcs8 -topk8 -in p8.pem -v2 aes-128-cbc -passout pass:x -out p8e.pem"));
    const std::string ed = fileText(k + "/ed");
    const std::string header = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    const std::string footer = "-----END OPENSSH PRIVATE KEY-----\n";
    const std::string cases[] = {
        "",
        "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIF user@host\n",
        fileText(k + "/ed.pub"),
        // Cut short: the public key's length runs past the end.
        header + "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAM3NzaA==\n" + footer,
        // No keys at all.
        header + "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAAA\n" + footer,
        // Not base64, and no end line.
        header + "b3Blb!!!\n" + footer,
        ed.substr(0, ed.size() / 2),
        // An encrypted PEM key needs its passphrase.
        fileText(k + "/p8e.pem"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(YSSHPrivateKeyFingerprint(YString::stringWithUTF8String(text.c_str()).get()));
    }
    EXPECT_FALSE(YSSHPrivateKeyFingerprint(nullptr));
}
