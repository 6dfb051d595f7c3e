// The Apple encrypted VNC stream against OpenSSL driven directly, on the same bytes: 16 KiB
// messages written through RFBNetworkDest with encryption on and read back through
// RFBAppleEncryptedInputStream over an in-memory pipe, against EVP AES-128-CBC encryption and
// decryption of a packet body of the same size plus two SHA-1 passes over it. Compare the two
// bytes-per-second figures as a ratio (the stream pays for the packet framing, the filler and
// the copies on top of the same cipher and digest work).

#include "Engine/RFB/RFBAppleEncryptedInputStream.h"
#include "Engine/RFB/RFBAppleEncryptedPacket.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMessage = 16 * 1024;
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kIV[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

std::vector<uint8_t> message()
{
    std::vector<uint8_t> bytes(kMessage);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + i / 251);
    return bytes;
}

// Both ends of an in-memory pipe: what the writer appends the reader takes.
struct PipeBytes {
    std::vector<uint8_t> bytes;
    size_t readPosition = 0;
};

class PipeOutput : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit PipeOutput(PipeBytes* pipe) : pipe_(pipe) {}
    void* cast(YClassName name) const override
    {
        return name == kClassName ? self() : YOutputStream::cast(name);
    }
    YResult write(const void* bytes, uint64_t length) override
    {
        const auto* in = static_cast<const uint8_t*>(bytes);
        pipe_->bytes.insert(pipe_->bytes.end(), in, in + length);
        return kYResultOK;
    }

private:
    PipeBytes* pipe_;
};
const YClassName PipeOutput::kClassName = "PipeOutput";

class PipeInput : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit PipeInput(PipeBytes* pipe) : pipe_(pipe) {}
    void* cast(YClassName name) const override
    {
        return name == kClassName ? self() : YInputStream::cast(name);
    }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        const size_t n = std::min<size_t>(length, pipe_->bytes.size() - pipe_->readPosition);
        if (count) *count = n;
        if (n == 0) return kYResultSocketEmpty;
        std::memcpy(buffer, pipe_->bytes.data() + pipe_->readPosition, n);
        pipe_->readPosition += n;
        if (pipe_->readPosition == pipe_->bytes.size()) {
            pipe_->bytes.clear();
            pipe_->readPosition = 0;
        }
        return kYResultOK;
    }
    YResult waitForBytes(double) override
    {
        return pipe_->readPosition < pipe_->bytes.size() ? kYResultOK : kYResultSocketEmpty;
    }

private:
    PipeBytes* pipe_;
};
const YClassName PipeInput::kClassName = "PipeInput";

void BM_AppleEncryptedStream_16KiB(benchmark::State& state)
{
    PipeBytes pipe;
    auto dest = YMake<RFBNetworkDest>(YMake<PipeOutput>(&pipe).get());
    dest->startEncryption(YAESCryptorCBC::cryptorWithKey(kKey, 128, kIV).get());
    auto in = YMake<RFBAppleEncryptedInputStream>(YMake<PipeInput>(&pipe).get(),
                                                  YAESCryptorCBC::cryptorWithKey(kKey, 128, kIV).get());
    const std::vector<uint8_t> sent = message();
    std::vector<uint8_t> got(kMessage);
    for (auto _ : state) {
        if (dest->write(sent.data(), sent.size()) < 0) state.SkipWithError("write failed");
        uint64_t count = 0;
        if (in->readFully(got.data(), got.size(), &count) < 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != sent) state.SkipWithError("bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessage));
}
BENCHMARK(BM_AppleEncryptedStream_16KiB);

// The cipher and digest work of one packet each way, done by OpenSSL directly.
void BM_OpenSSLReference_16KiB(benchmark::State& state)
{
    const size_t body = RFBAppleEncryptedPacket::bodyLength(kMessage);
    std::vector<uint8_t> plain(body), cipher(body), back(body);
    const std::vector<uint8_t> sent = message();
    std::memcpy(plain.data(), sent.data(), sent.size());
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(encrypt, EVP_aes_128_cbc(), nullptr, kKey, kIV);
    EVP_DecryptInit_ex(decrypt, EVP_aes_128_cbc(), nullptr, kKey, kIV);
    EVP_CIPHER_CTX_set_padding(encrypt, 0);
    EVP_CIPHER_CTX_set_padding(decrypt, 0);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    for (auto _ : state) {
        int n = 0;
        EVP_Digest(plain.data(), body - 20, digest, &digestLength, EVP_sha1(), nullptr);
        EVP_EncryptUpdate(encrypt, cipher.data(), &n, plain.data(), int(body));
        EVP_DecryptUpdate(decrypt, back.data(), &n, cipher.data(), int(body));
        EVP_Digest(back.data(), body - 20, digest, &digestLength, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(back.data());
        benchmark::DoNotOptimize(digest);
    }
    EVP_CIPHER_CTX_free(encrypt);
    EVP_CIPHER_CTX_free(decrypt);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessage));
}
BENCHMARK(BM_OpenSSLReference_16KiB);

} // namespace
