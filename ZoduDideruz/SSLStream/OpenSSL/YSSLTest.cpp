// The peer check: the host-name rule, the alternative-name-before-common-name choice, the
// built-in check with the system trust behind it against openssl s_server, and the system trust
// itself with `openssl verify` as the second opinion.

#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace halvane::test;
using namespace halvane::test::tls;

namespace {

// Reads the named file from the test PKI folder and parses it as PEM. The result can be tested for
// null, so a caller that needs the certificate asserts it first.
YSmartPtr<YOpenSSLCertificate> certificate(const std::string& file)
{
    return YOpenSSLCertificate::certificateWithPEM(dataOf(readFile(pki(file))));
}

// Calls the static rule directly, so no certificate, session or server is involved.
TEST(YSSLHostName, MatchesByTheDNSRule)
{
    struct Case {
        const char* pattern;
        const char* host;
        bool match;
    };
    // Labels are compared position by position after their counts agree. "*.example.com" has three
    // labels, so it fits "foo.example.com" (three) but not "example.com" (two) or
    // "a.foo.example.com" (four). "*" fits "localhost" because both have one label. "a..com" fails
    // even against itself, since its middle label is empty.
    const Case cases[] = {
        {"www.example.com", "www.example.com", true},
        {"WWW.Example.COM", "www.example.com", true},
        {"*.example.com", "foo.example.com", true},
        {"*.example.com", "FOO.EXAMPLE.COM", true},
        {"*.example.com", "example.com", false},       // one label less
        {"*.example.com", "a.foo.example.com", false}, // one label more
        {"example.com", "www.example.com", false},     // a longer host that merely ends with it
        {"www.example.com", "example.com", false},
        {"f*.example.com", "foo.example.com", false},  // "*" only as a whole label
        {"*.*.example.com", "a.b.example.com", false}, // and only left-most
        {"www.*.com", "www.example.com", false},
        {"*", "localhost", true},
        {"", "", false},
        {"", "example.com", false},
        {"example.com", "", false},
        {"a..com", "a..com", false},
        {"www.example.com", "www.example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.host);
        EXPECT_EQ(YSSL::matchHostName(text(c.pattern), text(c.host)), c.match);
    }
    // A null on either side must answer false, just as an empty name does.
    EXPECT_FALSE(YSSL::matchHostName(nullptr, text("example.com")));
    EXPECT_FALSE(YSSL::matchHostName(text("example.com"), nullptr));
}

// Runs the choice between the two kinds of name on real certificates, where the error code shows
// which branch decided: kYSSLErrorAltName for the DNS entries, kYSSLErrorCommonName for the
// subject.
TEST(YSSLHostName, AlternativeNamesComeBeforeTheCommonName)
{
    HALVANE_REQUIRE_PKI();
    struct Case {
        const char* file;
        const char* host;
        YResult expected;
    };
    // The last row has an empty host but a certificate with DNS entries, so the answer is
    // kYSSLErrorAltName. A whole handshake with an empty host gives kYSSLErrorCommonName instead,
    // because it is refused before this function decides.
    const Case cases[] = {
        {"wildcard.pem", "www.example.com", 0},
        {"wildcard.pem", "WWW.EXAMPLE.com", 0},
        {"wildcard.pem", "example.com", kYSSLErrorAltName},
        {"wildcard.pem", "a.www.example.com", kYSSLErrorAltName},
        {"wildcard.pem", "ignored.example.com", 0}, // matched by the wildcard, not the common name
        {"partial.pem", "foo.example.com", kYSSLErrorAltName},
        {"doublestar.pem", "a.b.example.com", kYSSLErrorAltName},
        {"cnonly.pem", "host.example.com", 0},
        {"cnonly.pem", "other.example.com", kYSSLErrorCommonName},
        {"sanwins.pem", "cn.example.com",
         kYSSLErrorAltName}, // names present: the common name is not consulted
        {"sanwins.pem", "other.example.com", 0},
        {"emptysan.pem", "cn.example.com", 0}, // no DNS entry: the common name decides
        {"good.pem", "localhost", 0},
        {"good.pem", "", kYSSLErrorAltName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for " + c.host);
        YSmartPtr<YOpenSSLCertificate> cert = certificate(c.file);
        // Stops the whole test, not only this row, because the next line needs a parsed
        // certificate.
        ASSERT_TRUE(cert);
        EXPECT_EQ(YSSL::checkHostName(cert, text(c.host)), c.expected);
    }
}

// The stand-in agrees with `openssl verify` against the test CA on host, address and expiry.
TEST(YSSLSystemTrust, AgreesWithOpenSSLVerify)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    struct Case {
        const char* file;
        // The certificates that follow the peer's own, in the order a server would send them.
        // Empty means the leaf is evaluated alone.
        std::vector<const char*> chain;
        const char* host;
        bool trusted;
    };
    // The two rsaleaf rows differ only in int1.pem: with it the chain reaches the test CA, without
    // it the path breaks after int2.pem and trust is refused.
    const Case cases[] = {
        {"good.pem", {}, "localhost", true},
        {"good.pem", {}, "LOCALHOST", true},
        {"good.pem", {}, "127.0.0.1", true},
        {"good.pem", {}, "127.0.0.2", false},
        {"good.pem", {}, "other.localhost", false},
        {"wronghost.pem", {}, "localhost", false},
        {"selfsigned.pem", {}, "localhost", false},
        {"expired.pem", {}, "localhost", false},
        {"rsaleaf.pem", {"int2.pem", "int1.pem"}, "localhost", true},
        {"rsaleaf.pem", {"int2.pem"}, "localhost", false}, // an intermediate missing
        {"wildcard.pem", {}, "www.example.com", true},
        {"partial.pem", {}, "foo.example.com", false},
    };
    // The command line allows partial wildcards ("f*"); the stand-in never does.
    const std::string stricterThanCommandLine = "partial.pem";
    YSmartPtr<YSSLSystemTrust> evaluator = YSSLSystemTrust::create();
    ASSERT_TRUE(evaluator);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for " + c.host);
        YSmartPtr<YMutableArray> certificates = YMutableArray::array();
        // The leaf goes in first because evaluate takes the first element as the peer's own
        // certificate. The loop below then adds the rest of the chain.
        certificates->addObject(certificate(c.file));
        std::string untrusted;
        for (const char* next : c.chain) {
            certificates->addObject(certificate(next));
            // Gives the command line the same intermediates as the evaluator. They may only help
            // to build the path, as -untrusted does not make them roots.
            untrusted += " -untrusted '" + pki(next) + "'";
        }
        // Starts at a value that is none of the trust constants, so an evaluator that returned 0
        // without storing a verdict would fail the comparison.
        int32_t value = -1;
        ASSERT_EQ(evaluator->evaluate(certificates, text(c.host), &value), 0);
        // A refused chain is still a successful evaluation: the call returns 0 and the refusal is
        // found only in the stored value.
        EXPECT_EQ(value, c.trusted ? kYSSLTrustUnspecified : kYSSLTrustRecoverableFailure);
        bool numeric = std::string(c.host).find_first_not_of("0123456789.") == std::string::npos;
        int status = -1;
        shell(std::string("openssl verify -purpose sslserver -CAfile '") + pki("ca.pem") + "'" + untrusted +
                  (numeric ? " -verify_ip " : " -verify_hostname ") + c.host + " '" + pki(c.file) + "' 2>&1",
              &status);
        // The exit status must be 0 exactly for the trusted rows, plus partial.pem. There the
        // evaluator answers false while the command line accepts "f*.example.com" style names. The
        // comparison is by content, since one side is a std::string.
        EXPECT_EQ(status == 0, c.trusted || c.file == stricterThanCommandLine) << "openssl verify disagrees";
    }
}

TEST(YSSLSystemTrust, RefusesToEvaluateWithoutHostOrCertificates)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    YSmartPtr<YSSLSystemTrust> evaluator = YSSLSystemTrust::create();
    YSmartPtr<YMutableArray> certificates = YMutableArray::arrayWithObject(certificate("good.pem"));
    // A marker that must survive all three refusals: evaluate may write the trust only when it
    // returns 0.
    int32_t value = 77;
    EXPECT_EQ(evaluator->evaluate(certificates, nullptr, &value), -1);
    EXPECT_EQ(evaluator->evaluate(certificates, text(""), &value), -1);
    EXPECT_EQ(evaluator->evaluate(YMutableArray::array(), text("localhost"), &value), -1);
    EXPECT_EQ(value, 77);
}

// Shares one openssl server per certificate among its tests. Each test opens its own connection
// through handshakeWith, so no TLS session passes from one test to the next.
class YSSLPeerCheck : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Leaves the map empty when the tool or the PKI is missing. The tests therefore check for
        // the PKI before they use a server.
        if (findTool("openssl").empty() || pkiFolder().empty()) return;
        for (const char* name : {"good", "wronghost", "selfsigned", "expired"})
            servers_[name] = std::make_unique<Peer>(
                sServer({"-cert", pki(std::string(name) + ".pem"), "-key", pki("leaf.key")}), "ACCEPT");
    }
    // Destroys the peers when the suite ends instead of leaving them to static destruction at
    // process exit.
    static void TearDownTestSuite() { servers_.clear(); }

    // Connects to the named server and returns the result of one synchronous client handshake. A
    // failed connection returns 1, which no caller expects, so it cannot pass for a handshake
    // result. With `kept` the stream is handed out after a failure too, which lets a test probe a
    // refused session.
    static YResult handshakeWith(const char* server, const YString* host, uint64_t flags = 0,
                                 YSmartPtr<YSSLStream>* kept = nullptr)
    {
        // Looks the name up with count first, because operator[] on a missing name would insert a
        // null pointer and the port call would go through it.
        int32_t port = servers_.count(server) ? servers_[server]->port() : 0;
        // An ASSERT macro returns without a value and cannot be used in this function, so a
        // missing server is recorded here and the connection check below ends the call.
        EXPECT_NE(port, 0) << server << " did not start";
        SocketStreams streams = connectTo(port);
        if (!streams.input) return 1;
        YSmartPtr<YSSLStream> stream = YSSLStream::create();
        EXPECT_EQ(stream->openClient(streams.input, streams.output, host, flags), 0);
        YResult result = stream->handshake();
        if (kept) *kept = stream;
        return result;
    }

    static inline std::map<std::string, std::unique_ptr<Peer>> servers_;
};

// Checks both the final result and the log line that shows which way it was reached. The refusals
// end in -1, the system trust's answer, and not in a built-in code: "selfsigned" logs that it is
// self-signed, yet the result is -1 and not -12003.
TEST_F(YSSLPeerCheck, BuiltInCheckThenSystemTrust)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    struct Case {
        const char* server;
        const char* host;
        YResult expected;
        const char* logLine; // what the check logged on its way
    };
    const Case cases[] = {
        // Not under a built-in root (both have expired anyway): the system trust decides.
        {"good", "localhost", 0, "Certificate doesn't verify 20"},
        {"good", "127.0.0.1", 0, "cert for 127.0.0.1 verify using internal trust failed"},
        {"good", "127.0.0.2", -1, "Cert for 127.0.0.2 does not verify"},
        {"wronghost", "localhost", -1, "Cert for localhost does not verify"},
        {"selfsigned", "localhost", -1, "Self signed cert"},
        {"expired", "localhost", -1, "Cert for localhost does not verify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " for " + c.host);
        // Made anew for each row, so a line logged for one server cannot satisfy the next.
        LogCapture log;
        EXPECT_EQ(handshakeWith(c.server, text(c.host)), c.expected);
        EXPECT_TRUE(log.contains("YSSL", kYLogLevelDebug, c.logLine));
    }
}

TEST_F(YSSLPeerCheck, WithoutTheTestCAInTheSystemStoreNothingVerifies)
{
    HALVANE_REQUIRE_PKI();
    // Replaces the trusted certificates with an intermediate that does not vouch for the "good"
    // server, so the row that passed above with the test CA now gets -1.
    YSSLSystemTrustOpenSSL::setTrustLocations(pki("int1.pem"), "");
    EXPECT_EQ(handshakeWith("good", text("localhost")), -1);
    // The locations belong to the class and outlive this test, so they are set again for the tests
    // that follow. The check above is an EXPECT, which lets this line run even when it fails.
    YSSLSystemTrustOpenSSL::setTrustLocations("", "");
}

TEST_F(YSSLPeerCheck, NoVerifyRunsNoCheck)
{
    HALVANE_REQUIRE_PKI();
    LogCapture log;
    YSmartPtr<YSSLStream> stream;
    // The certificate is self-signed and the host does not match it, so either check alone would
    // have refused this handshake. A result of 0 means that neither ran.
    EXPECT_EQ(handshakeWith("selfsigned", text("nothing.example"), kYSSLFlagNoVerify, &stream), 0);
    EXPECT_FALSE(log.contains("YSSL", kYLogLevelDebug, "verify"));
    // Skipping the check must not lose the certificate: a caller that decides for itself reads it
    // from here after the handshake.
    YSmartPtr<YSSLCertificate> peer = stream->peerCertificate();
    ASSERT_TRUE(peer);
    EXPECT_STREQ(peer->subjectCommonName()->UTF8String(), "localhost");
}

// With no host any chain to a trusted root would pass, so the check refuses before the system
// trust is asked, and the session stays refused.
TEST_F(YSSLPeerCheck, NullOrEmptyHostFailsWithoutFallback)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    // Null and empty must behave alike, so both go through the same steps.
    for (YSmartPtr<YString> host : {YSmartPtr<YString>(), text("")}) {
        LogCapture log;
        YSmartPtr<YSSLStream> stream;
        EXPECT_EQ(handshakeWith("good", host, 0, &stream), kYSSLErrorCommonName);
        // This text is logged when the built-in check fails and the system trust is asked next.
        // Its absence shows that the fallback was not reached, although the server's chain would
        // pass with the test CA in place.
        EXPECT_FALSE(log.contains("YSSL", kYLogLevelDebug, "internal trust failed"));
        // A second handshake must answer the kept failure and not start over or report success.
        EXPECT_EQ(stream->handshake(), kYSSLErrorCommonName);
        // A nonzero start shows that the refused read really sets the count to 0.
        uint64_t count = 9;
        char buffer[16];
        EXPECT_EQ(stream->inputStream()->read(buffer, sizeof buffer, &count), kYSSLErrorCommonName);
        EXPECT_EQ(count, 0u);
        // The write side shares the session's kept failure, so even one byte is refused with the
        // same code.
        EXPECT_EQ(stream->outputStream()->write("x", 1), kYSSLErrorCommonName);
    }
}

// Servers with anonymous suites only: the elliptic-curve ones, which every current server and
// OpenSSL build has, and the finite-field ones of older servers where this OpenSSL still has them
// (some builds carry no finite-field DH at all, and then neither side can use them).
TEST(YSSLAnonymous, AcceptedWithoutCertificateOnlyWithTheFlag)
{
    HALVANE_REQUIRE_TOOL("openssl");
    std::vector<std::string> suites = {"AECDH"};
    int status = -1;
    // Asks this OpenSSL whether it knows any finite-field anonymous suite; the command exits with
    // 0 only when the list is not empty. @SECLEVEL=0 is needed because higher security levels
    // exclude suites without authentication.
    shell("openssl ciphers 'ADH:@SECLEVEL=0' >/dev/null 2>&1", &status);
    if (status == 0) suites.push_back("ADH");
    for (const std::string& suite : suites) {
        SCOPED_TRACE(suite);
        // TLS 1.3 is turned off because -cipher governs only the suites of TLS 1.2 and below, and
        // TLS 1.3 has no anonymous ones.
        Peer server(sServer({"-nocert", "-cipher", suite + ":@SECLEVEL=0", "-no_tls1_3"}), "ACCEPT");
        ASSERT_NE(server.port(), 0);
        // Both rounds use the same server, so the client's flag is the only difference between
        // success and kYSSLErrorNegotiation.
        for (uint64_t flags : {kYSSLFlagAnonymous, uint64_t(0)}) {
            SCOPED_TRACE(flags);
            SocketStreams streams = connectTo(server.port());
            ASSERT_TRUE(streams.input);
            YSmartPtr<YSSLStream> stream = YSSLStream::create();
            ASSERT_EQ(stream->openClient(streams.input, streams.output, text("localhost"), flags), 0);
            EXPECT_EQ(stream->handshake(), flags ? 0 : kYSSLErrorNegotiation);
            // Holds in both rounds: an anonymous session has no peer certificate, and neither has
            // a failed one.
            EXPECT_FALSE(stream->peerCertificate());
        }
    }
}

// The script serves two connections in a fixed order and reads the client's first bytes before it
// replies, so the client has already sent its hello when the answer or the close arrives.
TEST(YSSLPlainPeer, HTTPOrSilentTCPIsANegotiationFailure)
{
    // An HTTP answer instead of a server hello, and a peer that closes without a word.
    Peer http(python("import socket\n"
                     "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(4)\n"
                     "print('READY', s.getsockname()[1], flush=True)\n"
                     "for reply in (b'HTTP/1.1 400 Bad Request\\r\\nContent-Length: 0\\r\\n\\r\\n', b''):\n"
                     "    c,_=s.accept(); c.recv(4096); c.sendall(reply); c.close()\n"),
              "READY");
    ASSERT_NE(http.port(), 0);
    // Round 0 gets the HTTP reply and round 1 the empty one, after which the script ends. A third
    // round would find no server.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SocketStreams streams = connectTo(http.port());
        ASSERT_TRUE(streams.input);
        YSmartPtr<YSSLStream> stream = YSSLStream::create();
        ASSERT_EQ(stream->openClient(streams.input, streams.output, text("localhost"), 0), 0);
        // A peer that closes is a negotiation failure, unlike one that stays connected and silent
        // until the time-out, which the session reports as -2.
        EXPECT_EQ(stream->handshake(), kYSSLErrorNegotiation);
    }
}

} // namespace
