// Sealing and opening a 16 KB slow-path PDU under standard RDP security (RC4 with the salted MAC)
// through the share layer, against RC4, SHA-1 and MD5 of the same bytes called directly on the
// same library context, in bytes a second:
//   seal + open through the share layer   target: >= 0.8x the direct calls

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"
#include "RDP/encoding/Crypto.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBody = 16384;
// The 12 bytes between the MCS header room and the body are 4 that the open steps over and 8 that
// rdp_decrypt takes along with the body, so it is handed 8 + 16384 = 16392 bytes.
constexpr uint32_t kPdu = kRdpMcsHeaderRoom + 12 + kBody;

// One end of the connection with its ciphers running. Both ends put the same two randoms into the
// key setup and differ only in isServer, so what one seals the other can open.
struct Side {
    explicit Side(bool server)
    {
        instance = YMake<rdpInstance>();
        rdp_context_new(instance.get());
        core = instance->context->core;
        rdpClientSettings* settings = core->settings;
        settings->isServer = server;
        settings->useStandardSecurity = true;
        settings->encryptionMethod = kEncryptionMethod128Bit;
        settings->serverRandomBytes = static_cast<uint8_t*>(std::calloc(1, 32));
        settings->serverRandomSize = 32;
        uint8_t clientRandom[32];
        std::memset(clientRandom, 7, sizeof clientRandom);
        // Key setup reads the settings, so they are filled in first; the ciphers then start from
        // the keys made here.
        rdp_security_establish_keys(clientRandom, core);
        rdp_security_start_ciphers(core);
    }
    // This body runs before the members are destroyed, so instance is still alive while its
    // context is freed. core is only borrowed from that context.
    ~Side() { rdp_context_free(instance.get()); }
    YSmartPtr<rdpInstance> instance;
    rdpCore* core = nullptr;
};

void BM_ShareSealAndOpen(benchmark::State& state)
{
    Side client(false);
    Side server(true);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithCapacity(kPdu);
    std::vector<uint8_t> body(kBody);
    for (uint32_t i = 0; i < kBody; ++i)
        body[i] = uint8_t(i * 131);
    for (auto _ : state) {
        // The PDU is sealed and opened in the stream's own buffer, so each round lays the plain
        // body down again; the direct benchmark pays for the same copy.
        std::memcpy(s->data + kRdpMcsHeaderRoom + 12, body.data(), kBody);
        client.core->security.pendingSecurityFlags = kSecEncrypt | kSecSecureChecksum;
        ws_to_start(s.get());
        rdp_mcs_header_put(client.core, s.get(), uint16_t(kPdu), 1003);
        rdp_security_header_seal(client.core, s.get(), kPdu, 0);
        ws_set_length(s.get(), kPdu);
        ws_move_to(s.get(), kRdpMcsHeaderRoom + 4);
        // RC4 carries its position from one PDU to the next, so the server has to open each sealed
        // PDU once and in order, or the two keystreams part.
        if (!rdp_decrypt(server.core, s.get(), kPdu - kRdpMcsHeaderRoom - 4, kSecSecureChecksum))
            state.SkipWithError("the sealed PDU did not open");
        benchmark::DoNotOptimize(s->data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}

// What sealing and opening cost at the least: the MAC's SHA-1 and MD5 and RC4, once each way.
void macAndCipher(CryptoRc4 rc4, const uint8_t* key, uint8_t* data)
{
    // The pads and the word are placeholders, as only the byte counts matter to the time: 16 + 40
    // + 4 + 16384 + 4 = 16448 bytes through SHA-1, then 16 + 48 + 20 = 84 through MD5.
    static const uint8_t pad1[40] = {};
    static const uint8_t pad2[48] = {};
    uint8_t word[4] = {};
    uint8_t sha[20];
    uint8_t md5Out[16];
    CryptoSha1 sha1 = crypto_sha1_init();
    crypto_sha1_update(sha1, key, 16);
    crypto_sha1_update(sha1, pad1, sizeof pad1);
    crypto_sha1_update(sha1, word, 4);
    crypto_sha1_update(sha1, data, kBody);
    crypto_sha1_update(sha1, word, 4);
    crypto_sha1_final(sha1, sha);
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, key, 16);
    crypto_md5_update(md5, pad2, sizeof pad2);
    crypto_md5_update(md5, sha, sizeof sha);
    crypto_md5_final(md5, md5Out);
    crypto_rc4(rc4, kBody, data, data);
    benchmark::DoNotOptimize(md5Out);
}

void BM_DirectRc4Sha1Md5(benchmark::State& state)
{
    uint8_t key[16];
    std::memset(key, 3, sizeof key);
    // Two ciphers from one key, one for each direction: out encrypts the buffer and in, at the
    // same keystream position, turns it back.
    CryptoRc4 out = crypto_rc4_init(key, 16);
    CryptoRc4 in = crypto_rc4_init(key, 16);
    std::vector<uint8_t> data(kBody);
    std::vector<uint8_t> body(kBody);
    for (uint32_t i = 0; i < kBody; ++i)
        body[i] = uint8_t(i * 131);
    for (auto _ : state) {
        std::memcpy(data.data(), body.data(), kBody);
        macAndCipher(out, key, data.data());
        macAndCipher(in, key, data.data());
        benchmark::DoNotOptimize(data.data());
    }
    crypto_rc4_free(out);
    crypto_rc4_free(in);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}

} // namespace

BENCHMARK(BM_ShareSealAndOpen);
BENCHMARK(BM_DirectRc4Sha1Md5);
