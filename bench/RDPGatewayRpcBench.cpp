// RDP bytes through the RD gateway over RPC against TLS straight to the same relay: a small and a
// full TLS record (1 KB and 16 KB of plaintext with their 29 bytes of record overhead) written
// into TsProxySendToServer requests and echoed back through the receive pipe by the test's own
// gateway (Tests/RDGateway/rdg_gateway.py in its echo mode), each against the same bytes sent
// round over a plain TLS connection to that process ("ECHO"). The ratio of each pair is what the
// RPC tunnel costs over the TLS it runs on.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RecordingRDPOps.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/gateway/Tsg.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "bench/main/BenchRdpTls.h"

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;

// Measures round trips of one piece of bytes to a gateway process and back, by two routes. Each
// case starts its own EchoGateway, connects to its port with an RpcTunnel or a DirectEcho, then
// repeatedly writes a piece and reads the same number of bytes back before sending the next. The
// three helper classes do their work in their constructors and report the outcome through a flag
// instead of throwing. A case must check running() and open before using them, and skips itself
// when either is false.
constexpr int64_t kGatewayRpcSmallRecord = 1024 + 29;
// At 16413 bytes this is more than the 16384 bytes of plaintext a TLS record can carry, so sending
// it over TLS takes at least two records; the small piece of 1053 bytes fits in one.
constexpr int64_t kGatewayRpcFullRecord = 16384 + 29;
constexpr double kGatewayRpcTimeout = 20.0;

// The settings' strings are heap strings released with free, so a literal has to be duplicated
// before it is stored. A null field is fine, but value must be non-null and must not point into
// the old string, which is freed first.
void replaceGatewayRpcSetting(char** field, const char* value)
{
    std::free(*field);
    *field = strdup(value);
}

// The test gateway in its echo mode, on a free loopback port.
class EchoGateway {
public:
    EchoGateway() : daemon_("rdg-gateway-bench")
    {
        // Without the test certificates the gateway is not started; running_ stays false and the
        // case is skipped.
        if (halvane::test::rdp::rdpPkiFolder().empty()) return;
        // This entry has to agree with the domain, user and password that RpcTunnel puts in its
        // settings.
        daemon_.writeFile("users", "HALVANE:gwuser:Gw-Secret-1\n");
        port_ = halvane::test::freeLoopbackPort();
        const std::vector<std::string> argv{
            "/usr/bin/python3", halvane::test::sourcePath("Tests/RDGateway/rdg_gateway.py").string(),
            "--port", std::to_string(port_), "--cert", rdpPki("server.pem"), "--key", rdpPki("server.key"),
            "--users", daemon_.path("users"), "--rpc", "--rpc-mode", "echo"};
        // An empty result from start counts as success.
        running_ = daemon_.start(argv, port_).empty();
    }
    bool running() const { return running_; }
    int port() const { return port_; }

private:
    halvane::test::TestDaemon daemon_;
    int port_ = 0;
    bool running_ = false;
};

// One tunnel through the gateway, opened directly (no RDP connection on top).
class RpcTunnel {
public:
    // Each early return leaves open false and the streams unset, and the destructor copes with a
    // tunnel built only part of the way.
    explicit RpcTunnel(int gatewayPort)
    {
        instance_ = YMake<rdpInstance>();
        ops_ = YMake<halvane::test::rdp::RecordingRDPOps>();
        instance_->ops = ops_.get();
        if (!rdp_context_new(instance_.get())) return;
        // Remembered so that the destructor frees the context only if it was made.
        contextMade_ = true;
        rdpCore* core = instance_->context->core;
        rdpClientSettings* settings = core->settings;
        replaceGatewayRpcSetting(&settings->serverHost, "127.0.0.1");
        settings->port = 3389;
        settings->ignoreCert = false;
        settings->tsgEnabled = true;
        settings->tsgRdgTransport = true;
        settings->tsgRpcTransport = true;
        settings->tsgPort = uint32_t(gatewayPort);
        replaceGatewayRpcSetting(&settings->tsgHost, "127.0.0.1");
        replaceGatewayRpcSetting(&settings->tsgUsername, "gwuser");
        replaceGatewayRpcSetting(&settings->tsgPassword, "Gw-Secret-1");
        replaceGatewayRpcSetting(&settings->tsgDomain, "HALVANE");
        replaceGatewayRpcSetting(&settings->netbiosComputerName, "HALVANE-BENCH");
        tsg = tsg_create(core->transport, settings);
        YSmartPtr<YHostEndpoint> target = YHostEndpoint::endpointWithHost(YStr("127.0.0.1").get(), 3389);
        // The null test comes first so that tsg_open is not called without a tunnel; the streams
        // are fetched only once it has returned 0.
        if (!tsg || tsg_open(tsg.get(), target.get(), kGatewayRpcTimeout) != 0) return;
        input = tsg_input_stream(tsg.get());
        output = tsg_output_stream(tsg.get());
        open = true;
    }
    // Drops the streams before closing the tunnel they came from, and closes only one that opened.
    // The tunnel was created on the core's transport, so it is released before the context is
    // freed.
    ~RpcTunnel()
    {
        input = nullptr;
        output = nullptr;
        if (open) tsg_close(tsg.get());
        tsg = nullptr;
        if (contextMade_) rdp_context_free(instance_.get());
    }

    YSmartPtr<rdpTsg> tsg;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    bool open = false;

private:
    // As a member it is constructed before the constructor's body runs and destroyed after the
    // destructor's body, so it is in place for the whole life of the tunnel, whose settings keep
    // ignoreCert false.
    halvane::test::rdp::TrustTestCa trust_;
    YSmartPtr<rdpInstance> instance_;
    YSmartPtr<halvane::test::rdp::RecordingRDPOps> ops_;
    bool contextMade_ = false;
};

// TLS straight to the gateway process, turned into an echo by its first request.
class DirectEcho {
public:
    explicit DirectEcho(int gatewayPort)
    {
        context_ = SSL_CTX_new(TLS_client_method());
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(gatewayPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure ssl_ stays null and open false, and the destructor frees just what exists.
        if (!context_ || fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        ssl_ = SSL_new(context_);
        SSL_set_fd(ssl_, fd_);
        const char request[] = "ECHO / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The request goes out only after a completed handshake, and sizeof request - 1 leaves out
        // the string's terminating zero.
        open = SSL_connect(ssl_) == 1 && SSL_write(ssl_, request, int(sizeof request - 1)) > 0;
    }
    ~DirectEcho()
    {
        if (ssl_) SSL_free(ssl_);
        // SSL_set_fd does not hand the descriptor over, so SSL_free leaves it open and it is
        // closed here.
        if (fd_ >= 0) close(fd_);
        if (context_) SSL_CTX_free(context_);
    }
    // With OpenSSL's default mode on a blocking socket, SSL_write succeeds only when everything is
    // written, so any other count is a failure.
    bool write(const uint8_t* data, size_t length) { return SSL_write(ssl_, data, int(length)) == int(length); }
    bool readAll(uint8_t* buffer, size_t length)
    {
        // SSL_read returns data from one record at most, so a full piece of 16413 bytes needs two
        // reads or more. Zero or a negative result, a closed or failed connection, ends the loop
        // with false.
        for (size_t held = 0; held < length;) {
            const int got = SSL_read(ssl_, buffer + held, int(length - held));
            if (got <= 0) return false;
            held += size_t(got);
        }
        return true;
    }
    bool open = false;

private:
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    // -1 means no socket, since 0 is a valid descriptor.
    int fd_ = -1;
};

void BM_GatewayRpcRoundTrip(benchmark::State& state)
{
    EchoGateway gateway;
    if (!gateway.running()) {
        state.SkipWithError("the test gateway did not start");
        return;
    }
    // Declared after the gateway, so it is destroyed first and closes while the process is still
    // running.
    RpcTunnel tunnel(gateway.port());
    if (!tunnel.open) {
        state.SkipWithError("the tunnel did not open");
        return;
    }
    const auto length = size_t(state.range(0));
    std::vector<uint8_t> piece(length, 'x');
    std::vector<uint8_t> back(length);
    for (auto _ : state) {
        if (tunnel.output->write(piece.data(), length) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        // A break inside the inner loop would leave only that loop, so the failure is carried out
        // in this flag and the timed loop is left below.
        bool failed = false;
        for (size_t held = 0; held < length && !failed;) {
            uint64_t count = 0;
            failed = halvane::bench::readWaiting(tunnel.input.get(), back.data() + held, length - held, &count) != 0;
            // A read may deliver part of the piece: 500 and then 553 bytes bring held to 1053,
            // which ends the loop. count starts at zero for each read.
            held += count;
        }
        if (failed) {
            state.SkipWithError("read failed");
            break;
        }
    }
    // Each piece is counted once although it travels both ways; the direct case counts the same
    // way, so the ratio holds.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// Wall-clock time is used because much of a round trip is spent waiting for the other process,
// which this thread's CPU time would miss.
BENCHMARK(BM_GatewayRpcRoundTrip)->Arg(kGatewayRpcSmallRecord)->Arg(kGatewayRpcFullRecord)->UseRealTime();

void BM_GatewayRpcRoundTrip_TlsStraightToTheRelay(benchmark::State& state)
{
    EchoGateway gateway;
    if (!gateway.running()) {
        state.SkipWithError("the test gateway did not start");
        return;
    }
    DirectEcho echo(gateway.port());
    if (!echo.open) {
        state.SkipWithError("the TLS connection did not open");
        return;
    }
    const auto length = size_t(state.range(0));
    std::vector<uint8_t> piece(length, 'x');
    std::vector<uint8_t> back(length);
    for (auto _ : state)
        if (!echo.write(piece.data(), length) || !echo.readAll(back.data(), length)) {
            state.SkipWithError("round trip failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GatewayRpcRoundTrip_TlsStraightToTheRelay)
    ->Arg(kGatewayRpcSmallRecord)
    ->Arg(kGatewayRpcFullRecord)
    ->UseRealTime();

} // namespace
