// Certificate getters against `openssl x509` reading the same files.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLContext.h"

#include "RizuDuvadudova/YArray.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace halvane::test::tls;

namespace {

// A null result becomes an empty string, so a missing value fails its comparison instead of
// crashing. The explicit length keeps zero bytes inside DER.
std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The DNS entries of `openssl x509 -ext subjectAltName`.
std::vector<std::string> dnsNamesByCommandLine(const std::string& file)
{
    // Output without any "DNS:" gives an empty vector, which is also what the test builds when
    // subjectAltNames returns null.
    std::string out = shell("openssl x509 -noout -ext subjectAltName -in '" + file + "' 2>/dev/null");
    std::vector<std::string> names;
    for (size_t at = out.find("DNS:"); at != std::string::npos; at = out.find("DNS:", at + 4)) {
        // For "DNS:a.com, DNS:b.com" the first entry has at 0 and end 9, so 5 characters from
        // index 4 give "a.com"; the next search finds 11. Without a delimiter, end is npos and
        // substr stops at the end of the text.
        size_t end = out.find_first_of(",\n", at);
        names.push_back(out.substr(at + 4, end - at - 4));
    }
    return names;
}

TEST(YOpenSSLCertificate, GettersAgreeWithOpenSSLX509)
{
    HALVANE_REQUIRE_PKI();
    for (const char* name : {"good.pem", "rsaleaf.pem", "sanwins.pem", "cnonly.pem", "wildcard.pem"}) {
        SCOPED_TRACE(name);
        std::string file = pki(name);
        YSmartPtr<YOpenSSLCertificate> cert = YOpenSSLCertificate::certificateWithPEM(dataOf(readFile(file)));
        ASSERT_TRUE(cert);

        std::string fingerprint = trimmed(shell("openssl x509 -noout -fingerprint -sha1 -in '" + file + "'"));
        // The tool prints a label, '=' and upper-case hex; only the lower-cased part after '=' is
        // compared. Twenty digest bytes make 40 hex digits and 19 colons, hence the 59 below.
        fingerprint = fingerprint.substr(fingerprint.find('=') + 1);
        std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(), ::tolower);
        ASSERT_TRUE(cert->fingerprint());
        EXPECT_EQ(cert->fingerprint()->UTF8String(), fingerprint);
        EXPECT_EQ(fingerprint.size(), 59u);
        EXPECT_EQ(cert->sha1Digest()->length(), 20u);

        EXPECT_EQ(bytesOf(cert->derData()), shell("openssl x509 -outform DER -in '" + file + "'"));

        std::vector<std::string> names;
        if (YSmartPtr<YArray> list = cert->subjectAltNames())
            for (uint64_t i = 0; i < list->count(); ++i)
                names.push_back(YCastPtr<YString>(list->objectAtIndex(i))->UTF8String());
        // Order counts here: the getter must list the names as the extension does.
        EXPECT_EQ(names, dnsNamesByCommandLine(file));

        std::string subject =
            trimmed(shell("openssl x509 -noout -subject -nameopt multiline -in '" + file + "'"));
        // "commonName" has 10 characters, and the value starts two past the following "= ".
        // Everything up to the end of the output is taken, so the common name has to be the
        // subject's last line in these files.
        std::string commonName = subject.substr(subject.find("commonName") + 10);
        commonName = commonName.substr(commonName.find("= ") + 2);
        EXPECT_EQ(cert->subjectCommonName()->UTF8String(), commonName);
        EXPECT_NE(std::string(cert->issuerName()->UTF8String()).find("CN = "), std::string::npos);
    }
}

TEST(YOpenSSLCertificate, PublicKeyOfRSAIsPKCS1)
{
    HALVANE_REQUIRE_PKI();
    std::string file = pki("rsaleaf.pem");
    YSmartPtr<YOpenSSLCertificate> cert = YOpenSSLCertificate::certificateWithPEM(dataOf(readFile(file)));
    ASSERT_TRUE(cert);
    // The second command rewrites the key as a bare PKCS#1 RSAPublicKey, without the algorithm
    // wrapper that -pubkey prints.
    std::string expected = shell("openssl x509 -noout -pubkey -in '" + file +
                                 "' | openssl rsa -pubin -RSAPublicKey_out -outform DER 2>/dev/null");
    // A failed command gives an empty string, and so does bytesOf for a null key; without this
    // check the two would compare equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(bytesOf(cert->publicKey()), expected);
    EXPECT_STREQ(cert->issuerCommonName()->UTF8String(), "Halvane Test Intermediate 2");
}

TEST(YOpenSSLCertificate, DamagedInputGivesNoCertificate)
{
    HALVANE_REQUIRE_PKI();
    std::string pem = readFile(pki("good.pem"));
    std::string truncated = pem.substr(0, pem.size() / 2);
    std::string damaged = pem;
    // '!' is outside the base64 alphabet, so the body cannot decode to other, still plausible
    // bytes.
    damaged[damaged.size() / 2] = '!';
    for (const std::string& bad :
         {std::string(), truncated, damaged, std::string("-----BEGIN CERTIFICATE-----\n")})
        EXPECT_FALSE(YOpenSSLCertificate::certificateWithPEM(dataOf(bad)));
    std::string der = shell("openssl x509 -outform DER -in '" + pki("good.pem") + "'");
    EXPECT_TRUE(YOpenSSLCertificate::certificateWithDER(dataOf(der)));
    // One byte too many and one too few must both be refused.
    EXPECT_FALSE(YOpenSSLCertificate::certificateWithDER(dataOf(der + "x")));
    EXPECT_FALSE(YOpenSSLCertificate::certificateWithDER(dataOf(der.substr(0, der.size() - 1))));
    // An object around a null certificate can be made, and its getter answers null.
    EXPECT_FALSE(YOpenSSLCertificate(nullptr, false).fingerprint());
}

TEST(YOpenSSLContext, BuiltInRootsParse)
{
    int32_t count = 0;
    const char* const* roots = YOpenSSLContext::builtInRoots(&count);
    ASSERT_EQ(count, 2);
    const char* names[] = {"DST Root CA X3", "AddTrust External CA Root"};
    for (int32_t i = 0; i < count; ++i) {
        YSmartPtr<YOpenSSLCertificate> root = YOpenSSLCertificate::certificateWithPEM(dataOf(roots[i]));
        ASSERT_TRUE(root);
        EXPECT_STREQ(root->subjectCommonName()->UTF8String(), names[i]);
    }
    SSL_CTX* context = nullptr;
    EXPECT_EQ(YOpenSSLContext::createClientContext(0, &context), 0);
    // This gives back only the caller's reference; the cached context keeps its own.
    SSL_CTX_free(context);
}

} // namespace
