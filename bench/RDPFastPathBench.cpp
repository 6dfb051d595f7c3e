// The fast-path walk of the RDP client (headers, fragment reassembly, bulk decompression, the
// update readers and their delegate calls; no bitmap decoding) over an update stream recorded from
// xrdp, in bytes a second:
//   BM_FastPathWalk over the plain recording              target: >= 0.5x memcpy of the same bytes
//   BM_FastPathWalkCompressed over the MPPC recording     target: >= 0.5x zlib inflate of the
//                                                          same payloads deflated
// The setup starts xrdp (TLS with a certificate made by the openssl command, every order and
// xrdp's bitmap compression off, so its login window arrives as plain bitmap updates at 32 bits a
// pixel), connects with the client, with bulk compression on in the second recording, and
// keeps every PDU that arrives once the connection is active until the server falls quiet.
// The compressed walk counts the decompressed payload bytes, as inflate counts its output.

#include "RDP/codec/BulkDecompression.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpShare.h"
#include "RDP/update/RdpUpdate.h"
#include "Tests/Support/XrdpServer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFastPathBenchTimeout = 30.0;
constexpr double kFastPathBenchQuiet = 2.0;

struct FastPathRecording {
    std::vector<std::vector<uint8_t>> pdus;
    uint32_t multifragmentMaxSize = 0;
    std::string error;
};

struct FastPathRecorder {
    rdpCore* core = nullptr;
    FastPathRecording* out = nullptr;
};

int32_t recordAndDeliver(rdpTransport* transport, wStream* s, void* extra)
{
    auto* recorder = static_cast<FastPathRecorder*>(extra);
    recorder->out->pdus.emplace_back(s->data, s->data + ws_length(s));
    return rdp_transport_delivery(transport, s, recorder->core);
}

// The client side of the recording, and of each walk: 32 bits a pixel, fast-path output, every
// order off so that bitmaps come as bitmap updates.
struct FastPathClient {
    FastPathClient(bool compression)
    {
        instance = YMake<rdpInstance>();
        rdp_context_new(instance.get());
        core = instance->context->core;
        rdpClientSettings* settings = core->settings;
        settings->colorDepth = 32;
        settings->fastPathOutputOn = true;
        settings->compression = compression;
        std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        core->update->onBitmapUpdate.add([this](const rdpBitmapUpdate& u) { rectangles += u.numberRectangles; });
        core->update->onPaintBegin.add([this] { ++paints; });
    }
    ~FastPathClient() { rdp_context_free(instance.get()); }
    YSmartPtr<rdpInstance> instance;
    rdpCore* core = nullptr;
    uint64_t rectangles = 0;
    uint64_t paints = 0;
};

FastPathRecording recordFromXrdp(bool compression)
{
    FastPathRecording out;
    if (std::system("command -v xrdp >/dev/null && command -v openssl >/dev/null") != 0) {
        out.error = "xrdp and openssl are needed";
        return out;
    }
    halvane::test::XrdpServer xrdp;
    const std::string folder = xrdp.daemon().dir();
    const std::string certificate = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                                    folder + "/key.pem -out " + folder + "/cert.pem 2>/dev/null";
    if (std::system(certificate.c_str()) != 0) {
        out.error = "openssl could not make a certificate";
        return out;
    }
    const std::string started =
        xrdp.start("security_layer=tls\ncertificate=" + folder + "/cert.pem\nkey_file=" + folder +
                   "/key.pem\nbitmap_compression=false\nbitmap_cache=false\nmax_bpp=32\nuse_fastpath=both\n" +
                   std::string(compression ? "bulk_compression=true\n" : "") +
                   // A session to offer, or xrdp has no login window to show.
                   "[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1\n");
    if (!started.empty()) {
        out.error = "xrdp did not start: " + started;
        return out;
    }
    FastPathClient client(compression);
    rdpClientSettings* settings = client.core->settings;
    std::free(settings->serverHost);
    settings->serverHost = strdup("127.0.0.1");
    settings->port = uint32_t(xrdp.port());
    std::free(settings->username);
    settings->username = strdup("tester");
    settings->negotiateSecurity = true;
    settings->allowTlsSecurity = true;
    settings->allowRdpSecurity = false;
    settings->allowNlaSecurity = false;
    settings->ignoreCert = true;
    if (rdp_run_connection(client.core, nullptr, kFastPathBenchTimeout) != 0) {
        out.error = "no connection to xrdp";
        return out;
    }
    FastPathRecorder recorder{client.core, &out};
    client.core->transport->receiveCallback = recordAndDeliver;
    client.core->transport->receiveExtra = &recorder;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        bool arrived = false;
        if (rdp_instance_check_fds(client.core, &arrived) < 0) {
            out.error = "the connection to xrdp failed";
            return out;
        }
        if (!arrived && rdp_transport_wait(client.core->transport, kFastPathBenchQuiet) < 0 && !out.pdus.empty())
            break;
    }
    out.multifragmentMaxSize = settings->multifragmentMaxSize;
    rdp_core_disconnect(client.core);
    if (out.pdus.empty()) out.error = "xrdp sent nothing once the connection was active";
    return out;
}

const FastPathRecording& plainRecording()
{
    static const FastPathRecording made = recordFromXrdp(false);
    return made;
}

const FastPathRecording& compressedRecording()
{
    static const FastPathRecording made = recordFromXrdp(true);
    return made;
}

uint64_t recordedBytes(const FastPathRecording& recording)
{
    uint64_t total = 0;
    for (const auto& pdu : recording.pdus)
        total += pdu.size();
    return total;
}

// One walk of the recording through a fresh client's receive path; false at the first PDU it
// refuses.
bool walk(FastPathClient& client, const FastPathRecording& recording, wStream* s)
{
    for (const auto& pdu : recording.pdus) {
        s->initWithBuffer(const_cast<uint8_t*>(pdu.data()), pdu.size(), false);
        if (rdp_incoming_pdu(client.core, s) < 0) return false;
    }
    return true;
}

void walkBenchmark(benchmark::State& state, const FastPathRecording& recording, bool compression)
{
    if (!recording.error.empty()) return state.SkipWithError(recording.error.c_str());
    FastPathClient client(compression);
    client.core->settings->multifragmentMaxSize = recording.multifragmentMaxSize;
    YSmartPtr<wStream> s = YMake<wStream>();
    for (auto _ : state) {
        if (!walk(client, recording, s.get())) return state.SkipWithError("a recorded PDU was refused");
    }
    benchmark::DoNotOptimize(client.rectangles);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(recordedBytes(recording)));
    state.counters["rectangles"] = double(client.rectangles) / double(state.iterations());
    state.counters["PDUs"] = double(recording.pdus.size());
}

void BM_FastPathWalk(benchmark::State& state)
{
    walkBenchmark(state, plainRecording(), false);
}

void BM_FastPathWalk_Memcpy(benchmark::State& state)
{
    const FastPathRecording& recording = plainRecording();
    if (!recording.error.empty()) return state.SkipWithError(recording.error.c_str());
    std::vector<uint8_t> target(recordedBytes(recording));
    for (auto _ : state) {
        uint8_t* at = target.data();
        for (const auto& pdu : recording.pdus) {
            std::memcpy(at, pdu.data(), pdu.size());
            at += pdu.size();
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size()));
}

// The payloads the compressed recording carries, as the decompressor gives them, read here from
// the recorded bytes by their headers alone.
struct CompressedPayloads {
    std::vector<uint8_t> joined;
    uint64_t compressedUpdates = 0;
};

// One payload as the client gets it: decompressed into the history when the flags say so.
bool addPayload(rdp_mppc_dec* dec, const uint8_t* bytes, size_t size, uint32_t flags, CompressedPayloads* out)
{
    if (!(flags & PACKET_COMPRESSED)) {
        out->joined.insert(out->joined.end(), bytes, bytes + size);
        return true;
    }
    uint32_t offset = 0, length = 0;
    if (!mppc_decompress(dec, bytes, int(size), flags, &offset, &length)) return false;
    out->joined.insert(out->joined.end(), dec->history_buf + offset, dec->history_buf + offset + length);
    ++out->compressedUpdates;
    return true;
}

uint32_t le16At(const std::vector<uint8_t>& pdu, size_t at)
{
    return uint32_t(pdu[at]) | uint32_t(pdu[at + 1]) << 8;
}

// A fast-path PDU (TLS, so no security bytes): each update's code byte, its compression flags
// when bits 6-7 say so, its u16 size and its bytes.
bool collectFastPath(rdp_mppc_dec* dec, const std::vector<uint8_t>& pdu, CompressedPayloads* out)
{
    size_t at = (pdu.size() > 1 && (pdu[1] & 0x80)) ? 3 : 2;
    while (at < pdu.size()) {
        const uint8_t header = pdu[at++];
        uint32_t flags = 0;
        if ((header >> 6) & 2) {
            if (at >= pdu.size()) return false;
            flags = pdu[at++];
        }
        if (at + 2 > pdu.size()) return false;
        const size_t size = le16At(pdu, at);
        at += 2;
        if (at + size > pdu.size() || !addPayload(dec, &pdu[at], size, flags, out)) return false;
        at += size;
    }
    return true;
}

// A slow-path PDU: TPKT, X.224 data and the MCS Send Data Indication header (its PER length one
// or two bytes), then share control PDUs; a data PDU's share data header gives the compression
// type and length of its body.
bool collectSlowPath(rdp_mppc_dec* dec, const std::vector<uint8_t>& pdu, CompressedPayloads* out)
{
    if (pdu.size() < 15) return true;
    size_t at = 4 + 3 + 1 + 2 + 2 + 1;
    at += (pdu[at] & 0x80) ? 2 : 1;
    while (at + 6 <= pdu.size()) {
        const size_t total = le16At(pdu, at);
        const uint32_t type = le16At(pdu, at + 2) & 0xF;
        if (total < 6 || at + total > pdu.size()) return false;
        if (type == 7 && total >= 18) {
            const uint32_t compressedType = pdu[at + 6 + 9];
            const size_t compressedLength = le16At(pdu, at + 6 + 10);
            const size_t size = (compressedType & PACKET_COMPRESSED) ? compressedLength - 18 : total - 18;
            if (18 + size > total || !addPayload(dec, &pdu[at + 18], size, compressedType, out)) return false;
        }
        at += total;
    }
    return true;
}

const CompressedPayloads& compressedPayloads()
{
    static const CompressedPayloads made = [] {
        CompressedPayloads payloads;
        rdp_mppc_dec* dec = bulk_context_new();
        for (const auto& pdu : compressedRecording().pdus) {
            const bool slowPath = !pdu.empty() && pdu[0] == 3;
            if (!(slowPath ? collectSlowPath(dec, pdu, &payloads) : collectFastPath(dec, pdu, &payloads))) break;
        }
        bulk_context_free(dec);
        return payloads;
    }();
    return made;
}

void BM_FastPathWalkCompressed(benchmark::State& state)
{
    const CompressedPayloads& payloads = compressedPayloads();
    if (compressedRecording().error.empty() && payloads.compressedUpdates == 0)
        return state.SkipWithError("xrdp compressed no update");
    walkBenchmark(state, compressedRecording(), true);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payloads.joined.size()));
    state.counters["compressed updates"] = double(payloads.compressedUpdates);
}

void BM_FastPathWalkCompressed_ZlibInflate(benchmark::State& state)
{
    const std::vector<uint8_t>& plain = compressedPayloads().joined;
    if (plain.empty()) return state.SkipWithError("no compressed recording");
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        if (uncompress(out.data(), &size, packed.data(), packedSize) != Z_OK)
            return state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}

} // namespace

BENCHMARK(BM_FastPathWalk);
BENCHMARK(BM_FastPathWalk_Memcpy);
BENCHMARK(BM_FastPathWalkCompressed);
BENCHMARK(BM_FastPathWalkCompressed_ZlibInflate);
