// 64 MiB through an HVP relay over the virtual dispatcher: a client core over a tunnel-mode hub
// asks the agent side (in this program) for the dispatcher and a relay, then writes through the
// relay's stream on virtual port 1 while the agent side reads it off its virtual socket, all over
// one loopback TCP connection; against a raw blocking write()/read() loop over the same kind of
// connection (target: at least 0.4).

#include "Engine/HVP/Client/HVPClientImpl.h"
#include "Engine/HVP/Protocol/HVPFrame.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// 64 MiB is 67108864 bytes, so one pass is exactly 1024 chunks of 64 KiB. The total should stay a
// multiple of the chunk, because the relay's writer advances by whole chunks while its reader
// counts up to the total.
constexpr uint64_t kHVPRelayBenchTotal = 64ull << 20;
constexpr uint64_t kHVPRelayBenchChunk = 64 * 1024;

// Reads one legacy frame from a blocking stream; its type, or -1.
int64_t HVPRelayBenchReadFrame(YInputStream* input)
{
    // Two little-endian 16-bit fields: the type, then the body's length. A header of 5, 1, 16, 0
    // gives type 5 + 256 = 261 and a body of 16 bytes.
    uint8_t header[4];
    uint64_t count = 0;
    if (input->readFully(header, 4, &count) != 0) return -1;
    // The body is read and dropped so that the stream stands at the next frame, or at the
    // dispatcher's first byte once the link is handed over.
    std::vector<uint8_t> body(size_t(header[2]) | size_t(header[3]) << 8);
    if (!body.empty() && input->readFully(body.data(), body.size(), &count) != 0) return -1;
    return int64_t(header[0]) | int64_t(header[1]) << 8;
}

// The frame is built whole in a buffer first, so header and body leave in a single write.
void HVPRelayBenchWriteFrame(YOutputStream* output, uint32_t type, const HVPCoreRecord* record)
{
    YWriteByteBuffer frame;
    HVPFrameWrite(&frame, false, type, record);
    output->write(frame.bytes(), frame.length());
}

// The agent's side: hello, the dispatcher, channel zero's relay request, then the relay's
// virtual socket, which it hands back.
YSmartPtr<YSocket> HVPRelayBenchAgent(YSocketPosix* link, YSmartPtr<YSocketDispatcherVirtual>* keep)
{
    YSmartPtr<YInputStream> input = YSocketInputStream::streamWithSocket(link);
    YSmartPtr<YOutputStream> output = YSocketOutputStream::streamWithSocket(link);
    if (HVPRelayBenchReadFrame(input.get()) != kHVPCClientHello) return nullptr;
    HVPC_ServerHello hello;
    hello.version = {1, 2, 0};
    HVPRelayBenchWriteFrame(output.get(), kHVPCServerHello, &hello);
    if (HVPRelayBenchReadFrame(input.get()) != kHVPCVirtualDispatcherRequest) return nullptr;
    // From here the dispatcher works on the same two streams that carried the plain frames, so the
    // client's request must have been consumed to its last byte.
    YSmartPtr<YSocketDispatcherVirtual> dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(input.get(), output.get());
    YSmartPtr<YSocketVirtual> zero = dispatcher->socketWithPort(0);
    YSmartPtr<YSocketVirtual> one = dispatcher->socketWithPort(1);
    // Both ports listen before the reply goes out, since the client may open its virtual
    // connections as soon as it has read that reply.
    zero->listen(4);
    one->listen(4);
    HVPC_VirtualDispatcherReply reply;
    HVPRelayBenchWriteFrame(output.get(), kHVPCVirtualDispatcherReply, &reply);
    // Started only after the reply is written, so that the reply precedes whatever the dispatcher
    // itself puts on the link.
    dispatcher->start();
    *keep = dispatcher;
    // The caller already holds the dispatcher by now, so it outlives this function even when one
    // of the accepts below fails.
    YSmartPtr<YSocket> control;
    if (zero->acceptWithTimeout(&control, 20) != 0) return nullptr;
    YSmartPtr<YInputStream> controlInput = YSocketInputStream::streamWithSocket(control.get());
    // Inside port 0's virtual socket the request has the same 4-byte framing as on the bare link,
    // so the same reader serves both.
    if (HVPRelayBenchReadFrame(controlInput.get()) != kHVPCRelayRequest) return nullptr;
    HVPC_RelayReply relay;
    HVPRelayBenchWriteFrame(YSocketOutputStream::streamWithSocket(control.get()).get(), kHVPCRelayReply, &relay);
    YSmartPtr<YSocket> data;
    if (one->acceptWithTimeout(&data, 20) != 0) return nullptr;
    return data;
}

void BM_HVPRelayVirtualPort1(benchmark::State& state)
{
    int clientDescriptor = -1, serverDescriptor = -1;
    halvane::bench::rawTCPPair(&clientDescriptor, &serverDescriptor);
    YSmartPtr<YSocketPosix> clientLink = YMake<YSocketPosix>(clientDescriptor, nullptr, 0);
    YSmartPtr<YSocketPosix> serverLink = YMake<YSocketPosix>(serverDescriptor, nullptr, 0);
    YSmartPtr<YSocketDispatcherVirtual> agentDispatcher;
    YSmartPtr<YSocket> agentData;
    // The agent needs its own thread because the client's handshake and relay start depend on
    // answers from it. It writes agentData and agentDispatcher by reference, so neither may be
    // touched here before the join.
    std::thread agent([&] { agentData = HVPRelayBenchAgent(serverLink.get(), &agentDispatcher); });
    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    hub->setMode(HVHyperConnection::kModeTunnel);
    YSmartPtr<HVPClientImpl> client = YMake<HVPClientImpl>();
    client->setStreams(YSocketInputStream::streamWithSocket(clientLink.get()).get(),
                       YSocketOutputStream::streamWithSocket(clientLink.get()).get(), hub.get());
    YSmartPtr<YInputStream> relayInput;
    YSmartPtr<YOutputStream> relayOutput;
    const bool started = client->handshake(false) == 0 && client->startRelay(1, false, &relayInput, &relayOutput) == 0;
    agent.join();
    // Both ends have to succeed: the client may have failed its part, or the agent may have
    // returned null at any of its steps.
    if (!started || !agentData) {
        state.SkipWithError("relay did not start");
        client->cancel();
        return;
    }
    YSmartPtr<YInputStream> sink = YSocketInputStream::streamWithSocket(agentData.get());
    sink->setTimeout(20);
    const std::vector<uint8_t> chunk(kHVPRelayBenchChunk, 0x5A);
    uint64_t sent = 0;
    for (auto _ : state) {
        // The reader runs beside the writer, since 64 MiB with nobody reading would fill the
        // buffers on the way and block the write. Joining it inside the iteration makes the
        // measured time last until the bytes have arrived, not just until they were handed over.
        std::thread reader([&] {
            std::vector<uint8_t> buffer(kHVPRelayBenchChunk);
            for (uint64_t received = 0; received < kHVPRelayBenchTotal;) {
                uint64_t count = 0;
                // A read may return less than the buffer holds, so progress is counted in bytes
                // received, not in reads.
                if (sink->waitForBytes(20) != 0 || sink->read(buffer.data(), buffer.size(), &count) != 0) break;
                received += count;
            }
        });
        for (uint64_t done = 0; done < kHVPRelayBenchTotal; done += kHVPRelayBenchChunk)
            if (relayOutput->write(chunk.data(), chunk.size()) != 0) break;
        reader.join();
        sent += kHVPRelayBenchTotal;
    }
    state.SetBytesProcessed(int64_t(sent));
    client->cancel();
    agentDispatcher->cancel();
}
// Wall-clock time is used because the work is spread over several threads, and the main thread's
// processor time would leave out the others.
BENCHMARK(BM_HVPRelayVirtualPort1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Chunk size, total and the reader thread per iteration match the relay benchmark, so the two
// throughputs can be divided by each other.
void BM_HVPRelayRawReference(benchmark::State& state)
{
    int client = -1, server = -1;
    halvane::bench::rawTCPPair(&client, &server);
    const std::vector<uint8_t> chunk(kHVPRelayBenchChunk, 0x5A);
    uint64_t sent = 0;
    for (auto _ : state) {
        std::thread reader([&] {
            std::vector<uint8_t> buffer(kHVPRelayBenchChunk);
            for (uint64_t received = 0; received < kHVPRelayBenchTotal;) {
                const ssize_t n = read(server, buffer.data(), buffer.size());
                if (n <= 0) break;
                received += uint64_t(n);
            }
        });
        for (uint64_t done = 0; done < kHVPRelayBenchTotal;) {
            // The kernel may take only part of a chunk, so done grows by what was accepted. The
            // next write can begin at the chunk's start again because all its bytes are equal.
            const ssize_t n = write(client, chunk.data(), chunk.size());
            if (n <= 0) break;
            done += uint64_t(n);
        }
        reader.join();
        sent += kHVPRelayBenchTotal;
    }
    state.SetBytesProcessed(int64_t(sent));
    // The descriptors are closed after the last iteration only, as one connection serves them all.
    close(client);
    close(server);
}
BENCHMARK(BM_HVPRelayRawReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
