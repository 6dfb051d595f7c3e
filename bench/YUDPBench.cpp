// YUDP receive paths against the work underneath them, each pair over the same bytes: compare
// the pair's times as a ratio.
//
//   parse and decrypt 1366-byte data datagrams     against EVP AES-128-CBC decryption of the same
//   (1357 payload bytes in a 1360-byte envelope)    blocks, each from the vector, as the envelope is
//   receive and read of 768 held 1366-byte packets against memcpy of the same payloads
//   with 5% arriving out of order

#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"
#include "bench/main/BenchBytes.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kYUDPBenchDatagrams = 256;
constexpr uint32_t kYUDPBenchEncryptedPayload = 1357;
constexpr size_t kYUDPBenchHeld = 768;
constexpr uint32_t kYUDPBenchPayload = 1366;
const uint8_t kYUDPBenchKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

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
        for (const auto& wire : datagrams) {
            if (YUDPPacket::parse(&packet, wire.data(), wire.size(), kYUDPPayloadCapacity) != 0 ||
                YUDPPacket::decrypt(&packet, cryptor) != 0) {
                state.SkipWithError("does not open");
                return;
            }
            benchmark::DoNotOptimize(packet.payload);
        }
    }
    yudpBenchSetBytes(state, datagrams.size() * kYUDPMaximumPacketSize);
}
BENCHMARK(BM_YUDPParseDecrypt_1366);

void BM_EVP_AES128CBCDecrypt_1366(benchmark::State& state)
{
    const auto& datagrams = yudpBenchDatagrams();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kYUDPBenchKey, kYUDPInitialisationVector);
    EVP_CIPHER_CTX_set_padding(context, 0);
    uint8_t out[kYUDPPayloadCapacity];
    for (auto _ : state) {
        for (const auto& wire : datagrams) {
            int length = 0;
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
        for (size_t i = 10; i + 3 < out.size(); i += 20)
            std::rotate(out.begin() + ptrdiff_t(i), out.begin() + ptrdiff_t(i) + 1, out.begin() + ptrdiff_t(i) + 4);
        return out;
    }();
    return order;
}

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
            packet.sequenceNumber = uint16_t(base + offset);
            queue->receive(&packet, &readable, &ack, &now);
        }
        uint64_t count = 0;
        bool prepared = false;
        queue->read(nullptr, out.data(), out.size(), &count, &prepared, &ack);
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
        for (size_t i = 0; i < kYUDPBenchHeld; ++i)
            std::memcpy(out.data() + i * kYUDPBenchPayload, noise.data(), kYUDPBenchPayload);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    yudpBenchSetBytes(state, out.size());
}
BENCHMARK(BM_Memcpy_Payloads_768);

} // namespace
