// NTLM message protection through the security support interface against the same OpenSSL
// calls made directly, in the stack's own library context, in bytes a second:
//   EncryptMessage then DecryptMessage of a 4 KB message (sealed, signed, checked)
//                                 target: >= 0.8x EVP RC4 and HMAC-MD5 over the same bytes

#include "RDP/encoding/CryptoLibrary.h"
#include "RDP/portability/sspi/NtlmExchangeForTests.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <vector>

namespace {

constexpr size_t kMessage = 4096;

std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

void BM_NtlmSealAndUnseal(benchmark::State& state)
{
    ntlm_test::SspiSide client(false, "alice", "HALVANE", "Secret-1");
    ntlm_test::SspiSide server(true, "alice", "HALVANE", "Secret-1", ASC_REQ_CONFIDENTIALITY);
    ntlm_test::ByteVector negotiate, challenge, authenticate, none;
    client.step(nullptr, &negotiate);
    server.step(&negotiate, &challenge);
    client.step(&challenge, &authenticate);
    if (server.step(&authenticate, &none) != SEC_I_COMPLETE_NEEDED) {
        state.SkipWithError("no NTLM context");
        return;
    }
    std::vector<uint8_t> message = pattern(kMessage);
    BYTE signature[16];
    SecBuffer buffers[2] = {{ULONG(kMessage), SECBUFFER_DATA, message.data()}, {16, SECBUFFER_TOKEN, signature}};
    SecBufferDesc desc{0, 2, buffers};
    ULONG sequence = 0;
    for (auto _ : state) {
        EncryptMessage(client.context(), 0, &desc, sequence);
        if (DecryptMessage(server.context(), &desc, sequence, nullptr) != SEC_E_OK) {
            state.SkipWithError("altered");
            break;
        }
        ++sequence;
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessage));
}

struct Direction {
    EVP_CIPHER_CTX* rc4;
    EVP_MAC_CTX* mac;
    uint8_t key[16];
};

Direction direction(uint8_t seed, int encrypt)
{
    Direction d{EVP_CIPHER_CTX_new(), EVP_MAC_CTX_new(crypto_library::hmac()), {}};
    for (int i = 0; i < 16; ++i)
        d.key[i] = uint8_t(seed + i);
    EVP_CipherInit_ex2(d.rc4, crypto_library::rc4(), d.key, nullptr, encrypt, nullptr);
    return d;
}

void mac(Direction& d, const uint8_t* seq, const std::vector<uint8_t>& data, uint8_t* out)
{
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("MD5"), 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_init(d.mac, d.key, 16, params);
    EVP_MAC_update(d.mac, seq, 4);
    EVP_MAC_update(d.mac, data.data(), data.size());
    size_t length = 0;
    EVP_MAC_final(d.mac, out, &length, 16);
}

// The same work as one sealed message and its check: HMAC, RC4 over the data and 8 bytes of
// checksum on the sending side; RC4 back, HMAC and RC4 over 8 bytes on the receiving side.
void BM_EvpRc4HmacMd5(benchmark::State& state)
{
    Direction send = direction(1, 1), receive = direction(1, 0);
    std::vector<uint8_t> message = pattern(kMessage);
    uint8_t digest[16], checksum[8], expected[8];
    uint8_t seq[4] = {};
    for (auto _ : state) {
        int written = 0;
        mac(send, seq, message, digest);
        EVP_CipherUpdate(send.rc4, message.data(), &written, message.data(), int(message.size()));
        EVP_CipherUpdate(send.rc4, checksum, &written, digest, 8);
        EVP_CipherUpdate(receive.rc4, message.data(), &written, message.data(), int(message.size()));
        mac(receive, seq, message, digest);
        EVP_CipherUpdate(receive.rc4, expected, &written, digest, 8);
        benchmark::DoNotOptimize(expected);
        ++seq[0];
    }
    for (Direction* d : {&send, &receive}) {
        EVP_CIPHER_CTX_free(d->rc4);
        EVP_MAC_CTX_free(d->mac);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessage));
}

} // namespace

BENCHMARK(BM_NtlmSealAndUnseal);
BENCHMARK(BM_EvpRc4HmacMd5);
