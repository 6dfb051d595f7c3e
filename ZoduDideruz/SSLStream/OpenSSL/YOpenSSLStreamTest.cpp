// TLS streams against scripted Python peers (close-notify, cuts, stalls, echoes), the
// asynchronous paths on a run loop of the test's own, and server mode against openssl s_client
// and gnutls-cli.

#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLContext.h"
#include "ZoduDideruz/SSLStream/YSSLInputStream.h"
#include "ZoduDideruz/SSLStream/YSSLOutputStream.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace halvane::test;
using namespace halvane::test::tls;

namespace {

// A Python TLS server on the test PKI; `body` runs with the accepted TLS socket `c`.
std::vector<std::string> tlsServer(const std::string& body, bool handshake = true)
{
    std::string script = "import socket, ssl, sys\n"
                         "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                         "ctx.load_cert_chain('" +
                         pki("good.pem") + "', '" + pki("leaf.key") +
                         "')\n"
                         "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)\n"
                         "print('READY', s.getsockname()[1], flush=True)\n"
                         "raw, _ = s.accept()\n";
    script += handshake ? "c = ctx.wrap_socket(raw, server_side=True)\n" : "c = raw\n";
    return python(script + body);
}

// Records completions of handshakes and asynchronous writes.
class Recorder : public YObject {
public:
    void handshakeDone(YResult result) { results.push_back(result); }
    void written(YOutputStream*, YResult result) { results.push_back(result); }
    void tick(YRunLoop*, int32_t) { ++ticks; }
    std::vector<YResult> results;
    int ticks = 0;
};

struct Client {
    SocketStreams streams;
    YSmartPtr<YSSLStream> tls;
};

Client openClient(int32_t port, uint64_t flags = kYSSLFlagNoVerify, double timeout = kBound)
{
    Client client;
    client.streams = connectTo(port, timeout);
    client.tls = YSSLStream::create();
    if (client.streams.input) {
        EXPECT_EQ(
            client.tls->openClient(client.streams.input, client.streams.output, text("localhost"), flags), 0);
    }
    return client;
}

// Reads until the count of bytes came or the read fails; the failure, or 0.
YResult readText(YInputStream* input, size_t count, std::string* out)
{
    char buffer[256];
    while (out->size() < count) {
        uint64_t got = 0;
        YResult result = input->readFully(buffer, 1, &got);
        if (result != 0) return result;
        out->append(buffer, got);
    }
    return 0;
}

TEST(YOpenSSLStream, CloseNotifyEndsWithEOFAndACutWithFailure)
{
    HALVANE_REQUIRE_PKI();
    struct Case {
        const char* ending;
        YResult expected;
    };
    const Case cases[] = {
        {"c.unwrap()\n", -103},                 // close-notify
        {"c.shutdown(socket.SHUT_RDWR)\n", -1}, // the connection cut without it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        Peer server(tlsServer(std::string("c.sendall(b'hello')\n") + c.ending + "raw.recv(1)\n"), "READY");
        ASSERT_NE(server.port(), 0);
        Client client = openClient(server.port());
        YSmartPtr<YInputStream> input = client.tls->inputStream();
        std::string got;
        ASSERT_EQ(readText(input, 5, &got), 0);
        EXPECT_EQ(got, "hello");
        char buffer[16];
        uint64_t count = 7;
        YResult result = -102;
        for (int round = 0; result == -102 && round < 100; ++round) {
            result = input->waitForBytes(kBound);
            if (result == 0) result = input->read(buffer, sizeof buffer, &count);
        }
        EXPECT_EQ(result, c.expected);
        if (c.expected == -103) {
            EXPECT_EQ(count, 0u);
        }
    }
}

TEST(YOpenSSLStream, SynchronousHandshakeWithAStalledPeerTimesOut)
{
    HALVANE_REQUIRE_PKI();
    Peer server(tlsServer("import time\ntime.sleep(20)\n", false), "READY");
    ASSERT_NE(server.port(), 0);
    Client client = openClient(server.port(), kYSSLFlagNoVerify, 0.3);
    auto started = std::chrono::steady_clock::now();
    // A peer that says nothing is a time-out, not a failed negotiation: callers tell it as one.
    EXPECT_EQ(client.tls->handshake(), kYResultTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(YOpenSSLStream, PeerClosingMidHandshakeFailsOnce)
{
    HALVANE_REQUIRE_PKI();
    const std::string body = "raw.recv(100)\nraw.close()\nprint('END', flush=True)\n";
    {
        Peer server(tlsServer(body, false), "READY");
        Client client = openClient(server.port());
        EXPECT_EQ(client.tls->handshake(), kYSSLErrorNegotiation);
    }
    Peer server(tlsServer(body, false), "READY");
    Client client = openClient(server.port());
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    client.tls->handshakeAsync(loop, YMakeSelectorMethod(recorder.get(), &Recorder::handshakeDone));
    ASSERT_TRUE(pumpUntil([&] { return !recorder->results.empty(); }, kBound, loop));
    pumpUntil([] { return false; }, 0.2, loop);
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_LT(recorder->results[0], 0);
}

TEST(YOpenSSLStream, AsynchronousWriteBeforeTheHandshakeIsHeldThenSent)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    Peer server(tlsServer("print('GOT', c.recv(100).decode(), flush=True)\n"), "READY");
    ASSERT_NE(server.port(), 0);
    Client client = openClient(server.port(), 0);
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    auto* writer = YCastPtr<MOutputStreamAsyncWrite>(client.tls->outputStream());
    ASSERT_TRUE(writer);
    EXPECT_EQ(
        writer->writeAsync(loop, "held bytes", 10, YMakeSelectorMethod(recorder.get(), &Recorder::written)),
        0);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->results.empty(); }, kBound, loop));
    EXPECT_EQ(recorder->results, std::vector<YResult>{0});
    EXPECT_TRUE(server.waitFor("GOT held bytes"));
    EXPECT_EQ(client.tls->outputStream()->bytesWritten(), 10u);
}

// A rejected peer gets nothing: not the held bytes, nor anything written later.
TEST(YOpenSSLStream, FailedHandshakeGivesTheHeldWriteItsCodeAndSendsNothing)
{
    HALVANE_REQUIRE_PKI();
    YSSLSystemTrustOpenSSL::setTrustLocations(pki("int1.pem"), ""); // the test CA is not trusted
    Peer server(tlsServer("print('GOT', repr(c.recv(100)), flush=True)\n"), "READY");
    ASSERT_NE(server.port(), 0);
    Client client = openClient(server.port(), 0);
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    auto* writer = YCastPtr<MOutputStreamAsyncWrite>(client.tls->outputStream());
    writer->writeAsync(loop, "secret", 6, YMakeSelectorMethod(recorder.get(), &Recorder::written));
    ASSERT_TRUE(pumpUntil([&] { return !recorder->results.empty(); }, kBound, loop));
    EXPECT_EQ(recorder->results, std::vector<YResult>{-1});
    writer->writeAsync(loop, "later", 5, YMakeSelectorMethod(recorder.get(), &Recorder::written));
    ASSERT_TRUE(pumpUntil([&] { return recorder->results.size() == 2; }, kBound, loop));
    EXPECT_EQ(recorder->results[1], -1);
    EXPECT_EQ(client.tls->outputStream()->write("sync", 4), -1);
    uint64_t count = 0;
    char buffer[8];
    EXPECT_EQ(client.tls->inputStream()->read(buffer, sizeof buffer, &count), -1);
    client.tls->inputStream()->cancel();
    EXPECT_TRUE(server.waitFor("GOT"));
    EXPECT_EQ(server.output().find("secret"), std::string::npos);
    EXPECT_EQ(server.output().find("later"), std::string::npos);
    EXPECT_EQ(server.output().find("sync"), std::string::npos);
    YSSLSystemTrustOpenSSL::setTrustLocations("", "");
}

TEST(YOpenSSLStream, StalledAsynchronousHandshakeLeavesTheLoopServing)
{
    HALVANE_REQUIRE_PKI();
    Peer server(tlsServer("import time\ntime.sleep(20)\n", false), "READY");
    Client client = openClient(server.port());
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    client.tls->handshakeAsync(loop, YMakeSelectorMethod(recorder.get(), &Recorder::handshakeDone));
    int64_t timer = loop->addTimer(YMakeSelectorMethod(recorder.get(), &Recorder::tick), true, "tick", 0.01);
    EXPECT_TRUE(pumpUntil([&] { return recorder->ticks >= 5; }, kBound, loop));
    EXPECT_TRUE(recorder->results.empty());
    loop->removeTimer(timer);
    EXPECT_EQ(client.tls->cancelHandshake(), 0);
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YOpenSSLStream, AsynchronousHandshakeThenReadOnTheLoop)
{
    HALVANE_REQUIRE_PKI();
    TrustTestCA trust;
    Peer server(tlsServer("c.sendall(b'0123456789')\nc.recv(1)\n"), "READY");
    Client client = openClient(server.port(), 0);
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    client.tls->handshakeAsync(loop, YMakeSelectorMethod(recorder.get(), &Recorder::handshakeDone));
    ASSERT_TRUE(pumpUntil([&] { return !recorder->results.empty(); }, kBound, loop));
    EXPECT_EQ(recorder->results, std::vector<YResult>{0});
    char buffer[10];
    recorder->results.clear();
    client.tls->inputStream()->readFullyAsync(loop, buffer, sizeof buffer,
                                              YMakeSelectorMethod(recorder.get(), &Recorder::handshakeDone));
    ASSERT_TRUE(pumpUntil([&] { return !recorder->results.empty(); }, kBound, loop));
    EXPECT_EQ(recorder->results, std::vector<YResult>{0});
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST(YOpenSSLStream, CancellingTheInputCancelsTheUnderlyingOutput)
{
    HALVANE_REQUIRE_PKI();
    Peer server(tlsServer("c.recv(1)\n"), "READY");
    Client client = openClient(server.port());
    ASSERT_EQ(client.tls->handshake(), 0);
    client.tls->inputStream()->cancel();
    EXPECT_TRUE(client.streams.output->isCancelled());
    char buffer[4];
    uint64_t count = 0;
    EXPECT_EQ(client.tls->inputStream()->read(buffer, sizeof buffer, &count), -3);
}

TEST(YOpenSSLStream, StreamsNameTheSocketBeneath)
{
    HALVANE_REQUIRE_PKI();
    Peer server(tlsServer("c.recv(1)\n"), "READY");
    Client client = openClient(server.port());
    auto* input = YCastPtr<MStreamSocketInfo>(client.tls->inputStream());
    auto* output = YCastPtr<MStreamSocketInfo>(client.tls->outputStream());
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->socket().get(), client.streams.socket.get());
    EXPECT_EQ(output->socket().get(), client.streams.socket.get());
    EXPECT_TRUE(YCastPtr<YSSLInputStream>(client.tls->inputStream()));
    EXPECT_TRUE(YCastPtr<YSSLOutputStream>(client.tls->outputStream()));
}

// A server stream on an accepted connection, with the peer process connected first.
struct ServerSide {
    YSmartPtr<YSocketPosix> listener;
    int32_t port = 0;
    YSmartPtr<YSocket> accepted;
    YSmartPtr<YSSLStream> tls;

    ServerSide()
    {
        listener =
            YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithString(text("127.0.0.1"), 0));
        if (listener && listener->listen(4) == 0)
            port = static_cast<int32_t>(listener->localEndpoint()->port());
    }
    YResult accept(const std::string& chain, const std::string& key)
    {
        if (listener->acceptWithTimeout(&accepted, kBound) != 0) return 1;
        auto input = YSocketInputStream::streamWithSocket(accepted);
        auto output = YSocketOutputStream::streamWithSocket(accepted);
        input->setTimeout(kBound);
        tls = YSSLStream::create();
        YResult opened =
            tls->openServer(input, output, dataOf(readFile(pki(chain))), dataOf(readFile(pki(key))));
        return opened ? opened : tls->handshake();
    }
};

TEST(YOpenSSLStreamServer, PresentsTheWholeChainToSClient)
{
    HALVANE_REQUIRE_PKI();
    ServerSide server;
    ASSERT_NE(server.port, 0);
    Peer client({"stdbuf", "-oL", "openssl", "s_client", "-connect",
                 "127.0.0.1:" + std::to_string(server.port), "-showcerts", "-CAfile", pki("ca.pem"),
                 "-verify_hostname", "localhost"},
                "");
    ASSERT_EQ(server.accept("rsachain.pem", "rsa.key"), 0);
    const char greeting[] = "hello from the server\n";
    EXPECT_EQ(server.tls->outputStream()->write(greeting, sizeof greeting - 1), 0);
    ASSERT_TRUE(client.waitFor("hello from the server"));
    const std::string& out = client.output();
    size_t certificates = 0;
    for (size_t at = out.find("BEGIN CERTIFICATE"); at != std::string::npos;
         at = out.find("BEGIN CERTIFICATE", at + 1))
        ++certificates;
    EXPECT_EQ(certificates, 3u);
    EXPECT_NE(out.find("Verify return code: 0 (ok)"), std::string::npos);
}

TEST(YOpenSSLStreamServer, GnuTLSCompletesAHandshake)
{
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE_TOOL("gnutls-cli");
    ServerSide server;
    Peer client({"stdbuf", "-oL", "gnutls-cli", "--x509cafile=" + pki("ca.pem"),
                 "--verify-hostname=localhost", "-p", std::to_string(server.port), "127.0.0.1"},
                "");
    ASSERT_EQ(server.accept("rsachain.pem", "rsa.key"), 0);
    EXPECT_TRUE(client.waitFor("Handshake was completed"));
    std::string got;
    client.send("ping\n");
    EXPECT_EQ(readText(server.tls->inputStream(), 5, &got), 0);
    EXPECT_EQ(got, "ping\n");
}

TEST(YOpenSSLStreamServer, BadChainsAndKeys)
{
    HALVANE_REQUIRE_PKI();
    std::string chain = readFile(pki("rsachain.pem"));
    size_t second = chain.find("-----BEGIN CERTIFICATE-----", 10);
    ASSERT_NE(second, std::string::npos);
    std::string damaged = chain;
    damaged[second + 100] = '!';
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    EXPECT_EQ(YOpenSSLContext::useCertificateChain(dataOf(chain), context), 0);
    EXPECT_EQ(YOpenSSLContext::useCertificateChain(dataOf(damaged), context), -1);
    SSL_CTX_free(context);
    // The damaged chain still makes a context.
    SSL_CTX* made = nullptr;
    EXPECT_EQ(YOpenSSLContext::createServerContext(dataOf(damaged), dataOf(readFile(pki("rsa.key"))), &made),
              0);
    SSL_CTX_free(made);

    struct KeyCase {
        const char* certificate;
        std::string key;
        YResult expected;
    };
    const KeyCase keys[] = {
        {"rsachain.pem", readFile(pki("rsa.key")), 0},
        {"rsachain.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n", -1},
        {"rsachain.pem", "", -1},
        {"good.pem", readFile(pki("leaf.key")), -1}, // a P-256 key: the server key must be RSA
        {"good.pem", readFile(pki("rsa.key")), -1},  // RSA, but not the leaf's key
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.certificate);
        YSmartPtr<YSSLStream> stream = YSSLStream::create();
        auto input = YDataInputStream::inputStreamWithBytes("", 0);
        auto output = YOutputStream::outputStreamWithData(YMutableData::data());
        EXPECT_EQ(stream->openServer(input, output, dataOf(readFile(pki(c.certificate))), dataOf(c.key)),
                  c.expected);
        EXPECT_EQ(static_cast<bool>(stream->inputStream()), c.expected == 0);
    }
}

} // namespace
