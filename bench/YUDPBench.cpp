// YUDP paths against the work underneath them, each pair over the same bytes: compare the
// pair's times as a ratio.
//
//   a 64 MiB stream between two YUDP sockets       against a raw loop moving the same bytes in
//   on loopback over socket streams, plain and      1372-byte datagrams with sendto and recvfrom
//   encrypted                                       in the same program
//
//   parse and decrypt 1366-byte data datagrams     against EVP AES-128-CBC decryption of the same
//   (1357 payload bytes in a 1360-byte envelope)    blocks, each from the vector, as the envelope is
//   receive and read of 768 held 1366-byte packets against memcpy of the same payloads
//   with 5% arriving out of order

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"
#include "bench/main/BenchBytes.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Measures YUDP at three depths: opening encrypted datagrams, passing out-of-order packets through
// the receive queue, and streaming 64 MiB between two connected sockets. Each has a reference that
// does the bare work with OpenSSL, memcpy or plain UDP sockets. Inputs come from noise bytes with
// fixed seeds and are prepared before the timed loops. Every benchmark reports its volume through
// the same helper, so the two rates of a pair can be divided.
constexpr size_t kYUDPBenchDatagrams = 256;
constexpr uint32_t kYUDPBenchEncryptedPayload = 1357;
constexpr size_t kYUDPBenchHeld = 768;
constexpr uint32_t kYUDPBenchPayload = 1366;
const uint8_t kYUDPBenchKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// Builds 256 encrypted datagrams once, on first use, with the same payload and sequence numbers 1
// to 256. They come from YUDP's own serializer, so a change of the wire format reaches both
// decryption benchmarks together.
const std::vector<std::vector<uint8_t>>& yudpBenchDatagrams()
{
    static const std::vector<std::vector<uint8_t>> datagrams = [] {
        std::vector<std::vector<uint8_t>> out;
        YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPBenchKey, 128, nullptr);
        const std::vector<uint8_t> noise = halvane::bench::noiseBytes(kYUDPBenchEncryptedPayload, 99);
        YUDPPacket packet;
        packet.type = kYUDPPacketData;
        packet.payloadLength = kYUDPBenchEncryptedPayload;
        std::memcpy(packet.payload, noise.data(), noise.size());
        for (size_t i = 0; i < kYUDPBenchDatagrams; ++i) {
            packet.sequenceNumber = uint16_t(i + 1);
            std::vector<uint8_t> wire(kYUDPMaximumDatagramSize);
            size_t length = 0;
            YUDPPacket::serializeEncrypted(packet, wire.data(), wire.size(), &length, cryptor);
            // The buffer starts at the largest datagram size and shrinks to what was written,
            // because readers take the vector's size as the datagram length.
            wire.resize(length);
            out.push_back(std::move(wire));
        }
        return out;
    }();
    return datagrams;
}

void yudpBenchSetBytes(benchmark::State& state, size_t perIteration)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

void BM_YUDPParseDecrypt_1366(benchmark::State& state)
{
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPBenchKey, 128, nullptr);
    const auto& datagrams = yudpBenchDatagrams();
    YUDPPacket packet;
    for (auto _ : state) {
        // The datagrams are const and decryption works on the parsed packet, so each pass meets
        // the same ciphertext again.
        for (const auto& wire : datagrams) {
            if (YUDPPacket::parse(&packet, wire.data(), wire.size(), kYUDPPayloadCapacity) != 0 ||
                YUDPPacket::decrypt(&packet, cryptor) != 0) {
                state.SkipWithError("does not open");
                return;
            }
            benchmark::DoNotOptimize(packet.payload);
        }
    }
    // The EVP reference counts the same number of bytes per datagram, so the ratio of the rates
    // depends on time alone.
    yudpBenchSetBytes(state, datagrams.size() * kYUDPMaximumPacketSize);
}
BENCHMARK(BM_YUDPParseDecrypt_1366);

void BM_EVP_AES128CBCDecrypt_1366(benchmark::State& state)
{
    const auto& datagrams = yudpBenchDatagrams();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // The cipher and key are set once, outside the loop, so key expansion is not part of the
    // measured time.
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kYUDPBenchKey, kYUDPInitialisationVector);
    // With padding on, EVP holds back the last block until the final call, which is not made here.
    // With it off, the update call puts out all of the 1360-byte envelope, 85 blocks of 16.
    EVP_CIPHER_CTX_set_padding(context, 0);
    uint8_t out[kYUDPPayloadCapacity];
    for (auto _ : state) {
        for (const auto& wire : datagrams) {
            int length = 0;
            // Null cipher and key keep the ones already set, and only the vector is renewed.
            // Without this, the first block of a datagram would be chained to the last block of
            // the one before.
            EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, kYUDPInitialisationVector);
            EVP_DecryptUpdate(context, out, &length, wire.data() + kYUDPDataHeaderSize,
                              int(wire.size() - kYUDPDataHeaderSize));
            benchmark::DoNotOptimize(out);
        }
    }
    EVP_CIPHER_CTX_free(context);
    yudpBenchSetBytes(state, datagrams.size() * kYUDPMaximumPacketSize);
}
BENCHMARK(BM_EVP_AES128CBCDecrypt_1366);

// The arrival order of one round: in order, but every twentieth packet three places late.
const std::vector<uint16_t>& yudpBenchArrivalOrder()
{
    static const std::vector<uint16_t> order = [] {
        std::vector<uint16_t> out(kYUDPBenchHeld);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint16_t(i);
        // Rotating four entries left by one sends the first behind the other three: 10, 11, 12, 13
        // becomes 11, 12, 13, 10. Starts run from 10 to 750 in steps of 20, which makes 38 late
        // packets of 768, about 5%. Each offset still occurs exactly once, so a round leaves no
        // gap.
        for (size_t i = 10; i + 3 < out.size(); i += 20)
            std::rotate(out.begin() + ptrdiff_t(i), out.begin() + ptrdiff_t(i) + 1, out.begin() + ptrdiff_t(i) + 4);
        return out;
    }();
    return order;
}

// One queue lives through all iterations, so each round must carry on with the sequence number
// after the last one of the round before. A round feeds in 768 packets in the shuffled order and
// then reads them all back in a single call.
void BM_YUDPRecvQueueReceiveRead_768(benchmark::State& state)
{
    auto queue = YMake<YUDPRecvQueue>();
    const std::vector<uint8_t> noise = halvane::bench::noiseBytes(kYUDPBenchPayload, 7);
    std::vector<uint8_t> out(kYUDPBenchHeld * kYUDPBenchPayload);
    YUDPPacket packet;
    packet.type = kYUDPPacketData;
    packet.payloadLength = kYUDPBenchPayload;
    std::memcpy(packet.payload, noise.data(), noise.size());
    YUDPPacket ack;
    uint16_t base = 1;
    for (auto _ : state) {
        bool readable = false;
        bool now = false;
        for (uint16_t offset : yudpBenchArrivalOrder()) {
            // The cast wraps the number at 16 bits. In the 86th round base is 65281, so offset 254
            // gives 65535 and offset 255 gives 0.
            packet.sequenceNumber = uint16_t(base + offset);
            queue->receive(&packet, &readable, &ack, &now);
        }
        uint64_t count = 0;
        bool prepared = false;
        queue->read(nullptr, out.data(), out.size(), &count, &prepared, &ack);
        // The output holds exactly 768 payloads of 1366 bytes, 1049088 in all. Anything less means
        // data stayed behind, and the next round would no longer start from an empty queue.
        if (count != out.size()) {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        base = uint16_t(base + kYUDPBenchHeld);
    }
    yudpBenchSetBytes(state, out.size());
}
BENCHMARK(BM_YUDPRecvQueueReceiveRead_768);

void BM_Memcpy_Payloads_768(benchmark::State& state)
{
    const std::vector<uint8_t> noise = halvane::bench::noiseBytes(kYUDPBenchPayload, 7);
    std::vector<uint8_t> out(kYUDPBenchHeld * kYUDPBenchPayload);
    for (auto _ : state) {
        // Copies land one after another, in the same layout as the queue's read fills, with a
        // payload made from the same seed.
        for (size_t i = 0; i < kYUDPBenchHeld; ++i)
            std::memcpy(out.data() + i * kYUDPBenchPayload, noise.data(), kYUDPBenchPayload);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    yudpBenchSetBytes(state, out.size());
}
BENCHMARK(BM_Memcpy_Payloads_768);

constexpr size_t kYUDPBenchStream = 64 * 1024 * 1024;
constexpr size_t kYUDPBenchPiece = 65536;

YSmartPtr<YSocketEndpoint> yudpBenchLoopback(int32_t port)
{
    return YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
}

// 64 MiB from one socket to the other per iteration, written and read in 64 KiB pieces.
void yudpBenchStream(benchmark::State& state, bool encrypted)
{
    YSmartPtr<YSocketYUDP> listener = YSocketYUDP::socketBoundTo(yudpBenchLoopback(0));
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    YSmartPtr<YSocket> accepted;
    // The order of the conditions is the order of the handshake: listen, connect to the port the
    // listener actually got after asking for port 0, then accept. Connect and accept run on one
    // thread, so the connection has to be established while it still waits to be accepted.
    if (!listener || listener->listen(10) != 0 ||
        client->connectWithTimeout(yudpBenchLoopback(int32_t(listener->localEndpoint()->port())), 10) != 0 ||
        listener->acceptWithTimeout(&accepted, 10) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    YSmartPtr<YSocketYUDP> server = YCast<YSocketYUDP>(accepted.get());
    // Both ends switch on both directions with the same key after the handshake and before the
    // first stream byte; an end that differed could not read the other.
    if (encrypted) {
        YSmartPtr<YData> key = YData::dataWithBytes(kYUDPBenchKey, sizeof kYUDPBenchKey);
        for (YSocketYUDP* socket : {client.get(), server.get()}) {
            socket->enableReadEncryption(key);
            socket->enableWriteEncryption(key);
        }
    }
    auto output = YSocketOutputStream::streamWithSocket(client);
    auto input = YSocketInputStream::streamWithSocket(server);
    const std::vector<uint8_t> piece = halvane::bench::noiseBytes(kYUDPBenchPiece, 3);
    std::vector<uint8_t> buffer(kYUDPBenchPiece);
    for (auto _ : state) {
        // Writing runs on its own thread so that the stream is drained while it is being filled.
        // 64 MiB in 64 KiB pieces makes 1024 writes.
        std::thread writer([&] {
            for (size_t sent = 0; sent < kYUDPBenchStream; sent += piece.size())
                if (output->write(piece.data(), piece.size()) != 0) return;
        });
        size_t received = 0;
        while (received < kYUDPBenchStream) {
            uint64_t count = 0;
            const YResult result = input->read(buffer.data(), buffer.size(), &count);
            // A read has three outcomes. Bytes are added to the total; an empty socket, or a
            // success with no bytes, leads to a bounded wait and another try; any other error, or
            // a wait that fails, ends the loop.
            if (result == 0 && count > 0) {
                received += count;
            } else if ((result != 0 && result != kYResultSocketEmpty) || input->waitForBytes(10) != 0) {
                break;
            }
        }
        // The join comes before the check because leaving with a joinable thread would terminate
        // the program. It also keeps one iteration's writes out of the next.
        writer.join();
        if (received != kYUDPBenchStream) {
            state.SkipWithError("stream cut short");
            return;
        }
    }
    yudpBenchSetBytes(state, kYUDPBenchStream);
}

void BM_YUDPStream_64MiB(benchmark::State& state)
{
    yudpBenchStream(state, false);
}
// The writer's share of the work is on another thread, so only wall-clock time covers the whole
// transfer.
BENCHMARK(BM_YUDPStream_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw loop: sendto a batch of datagrams, then recvfrom them, until 64 MiB moved.
void yudpBenchRawDatagrams(benchmark::State& state)
{
    const int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is zero at the bind, so the system picks one. getsockname writes it back into the
    // same address, which is then the destination of each sendto.
    if (bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no socket");
        return;
    }
    // Sending and receiving alternate on one thread, so a whole batch has to fit in the receiver's
    // socket buffer. Keep that in mind when raising this number: recvfrom blocks, and would wait
    // for a datagram that had been dropped.
    constexpr size_t kBatch = 16;
    const std::vector<uint8_t> datagram = halvane::bench::noiseBytes(kYUDPMaximumPacketSize, 4);
    std::vector<uint8_t> in(2048);
    for (auto _ : state) {
        size_t moved = 0;
        // The total is checked once per batch, so the last one can carry it past 64 MiB, by less
        // than a batch.
        while (moved < kYUDPBenchStream) {
            for (size_t i = 0; i < kBatch; ++i)
                sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
            for (size_t i = 0; i < kBatch; ++i) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t got = recvfrom(receiver, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (got > 0) moved += size_t(got);
            }
        }
        benchmark::DoNotOptimize(in.data());
    }
    close(sender);
    close(receiver);
    yudpBenchSetBytes(state, kYUDPBenchStream);
}

void BM_RawDatagrams_64MiB(benchmark::State& state)
{
    yudpBenchRawDatagrams(state);
}
BENCHMARK(BM_RawDatagrams_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YUDPStreamEncrypted_64MiB(benchmark::State& state)
{
    yudpBenchStream(state, true);
}
BENCHMARK(BM_YUDPStreamEncrypted_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repeats the unencrypted loop as a partner for the encrypted stream, so that pair's ratio
// includes the cost of the cipher.
void BM_RawDatagrams_64MiB_ForEncrypted(benchmark::State& state)
{
    yudpBenchRawDatagrams(state);
}
BENCHMARK(BM_RawDatagrams_64MiB_ForEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
