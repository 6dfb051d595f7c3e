/*
 * Answers a challenge in two steps whose order matters: computeKeys checks the agent's numbers,
 * computes the client's public value and leaves a cipher in cryptor_, then encryptBlock uses that
 * cipher on the credentials. computeResponse runs both and puts the public value behind the
 * encrypted block. A failure in either step empties the output.
 */
#include "Engine/HVP/Client/HVPClientAuthDH2.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "ZoduDideruz/Digest/YMD5.h"

#include <openssl/bn.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kHVPClientAuthDH2Tag = "HVPClientAuthDH";

// BN_clear_free wipes a number before releasing it, so the private exponent and the shared secret
// do not linger in freed memory.
struct HVPClientAuthDH2BNFree {
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using HVPClientAuthDH2BN = std::unique_ptr<BIGNUM, HVPClientAuthDH2BNFree>;

HVPClientAuthDH2BN HVPClientAuthDH2Number(const uint8_t* bytes, size_t length)
{
    return HVPClientAuthDH2BN(BN_bin2bn(bytes, static_cast<int>(length), nullptr));
}

// The checks the agent's values must pass before they are used.
bool HVPClientAuthDH2Acceptable(const HVPC_AuthChallenge& challenge, const BIGNUM* p, const BIGNUM* g, const BIGNUM* b)
{
    const size_t n = challenge.prime.size();
    // The public value must have exactly the prime's byte count, so a small one has to arrive with
    // zeros in front.
    if (n == 0 || n > HVPClientAuthDH2::kPrimeLimit || challenge.serverPublicValue.size() != n) return false;
    if (!BN_is_odd(p)) return false;
    // The upper limit is p - 2: for p = 23 the values 2 to 21 pass. For p = 3 the limit is 1, so
    // nothing passes.
    HVPClientAuthDH2BN upper(BN_dup(p));
    if (!upper || !BN_sub_word(upper.get(), 2)) return false;
    for (const BIGNUM* value : {g, b}) {
        if (BN_cmp(value, BN_value_one()) <= 0 || BN_cmp(value, upper.get()) > 0) return false;
    }
    return true;
}

} // namespace

const YClassName HVPClientAuthDH2::kClassName = "HVPClientAuthDH2";

void* HVPClientAuthDH2::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

YResult HVPClientAuthDH2::drawPrivateValue(uint8_t* bytes, size_t length)
{
    return YRandom::fillRandomBytes(bytes, length);
}

YResult HVPClientAuthDH2::computeResponse(const HVPC_AuthChallenge& challenge, const YData* login,
                                          const YData* secret, YMutableData* out)
{
    if (!out) return kYResultInvalidArguments;
    out->setLength(0);
    const size_t n = challenge.prime.size();
    // Kept aside because encryptBlock sets the length of out itself; it is appended once the block
    // is complete.
    std::vector<uint8_t> publicValue(n, 0);
    YResult result = computeKeys(challenge, publicValue.data());
    if (result == kYResultOK) result = encryptBlock(login, secret, out);
    if (result != kYResultOK) {
        out->setLength(0);
        return kYResultFail;
    }
    return out->appendBytes(publicValue.data(), n) == kYResultOK ? kYResultOK : kYResultFail;
}

YResult HVPClientAuthDH2::computeKeys(const HVPC_AuthChallenge& challenge, uint8_t* publicValue)
{
    const size_t n = challenge.prime.size();
    // Big-endian, as BN_bin2bn reads it: generator 2 becomes 00 02.
    const uint8_t generatorBytes[2] = {static_cast<uint8_t>(challenge.generator >> 8),
                                       static_cast<uint8_t>(challenge.generator)};
    HVPClientAuthDH2BN p = HVPClientAuthDH2Number(challenge.prime.data(), n);
    HVPClientAuthDH2BN g = HVPClientAuthDH2Number(generatorBytes, 2);
    HVPClientAuthDH2BN b = HVPClientAuthDH2Number(challenge.serverPublicValue.data(), challenge.serverPublicValue.size());
    if (!p || !g || !b || !HVPClientAuthDH2Acceptable(challenge, p.get(), g.get(), b.get())) {
        YLog(kHVPClientAuthDH2Tag, this, kYLogLevelDebug, "refusing challenge (g %u, %zu bytes)", unsigned(challenge.generator), n);
        return kYResultFail;
    }
    // A prime longer than the usual private value gets a private value as long as itself, so
    // the exponent is never read past what was drawn.
    std::vector<uint8_t> privateValue(n > kPrivateValueLength ? n : kPrivateValueLength);
    if (drawPrivateValue(privateValue.data(), privateValue.size()) != kYResultOK) return kYResultFail;
    // The exponent is the first n bytes drawn: a 16-byte prime uses 16 of 128, a 256-byte prime
    // all 256.
    HVPClientAuthDH2BN a = HVPClientAuthDH2Number(privateValue.data(), n);
    // Wiped before the results are checked, so the early return below leaves no copy in the vector
    // either.
    OPENSSL_cleanse(privateValue.data(), privateValue.size());
    std::unique_ptr<BN_CTX, HVPClientAuthDH2BNFree> context(BN_CTX_new());
    HVPClientAuthDH2BN bigA(BN_new());
    HVPClientAuthDH2BN bigK(BN_new());
    if (!a || !context || !bigA || !bigK) return kYResultFail;
    // Must precede the first exponentiation: it selects OpenSSL's constant-time path for the
    // secret exponent, which needs the odd modulus checked above.
    BN_set_flags(a.get(), BN_FLG_CONSTTIME);
    if (!BN_mod_exp(bigA.get(), g.get(), a.get(), p.get(), context.get())) {
        YLog(kHVPClientAuthDH2Tag, this, kYLogLevelDebug, "modexp(B) error %d.", -1);
        return kYResultFail;
    }
    // Padded in front to n bytes, because the reader finds the public value by the prime's length
    // at the end of the response.
    if (BN_bn2binpad(bigA.get(), publicValue, static_cast<int>(n)) < 0) return kYResultFail;
    if (!BN_mod_exp(bigK.get(), b.get(), a.get(), p.get(), context.get())) {
        YLog(kHVPClientAuthDH2Tag, this, kYLogLevelDebug, "modexp(k) error %d.", -1);
        return kYResultFail;
    }
    // The shared secret sits at the start of its field, zeros after it: the agent digests it so.
    std::vector<uint8_t> shared(n, 0);
    // The result is below p, so it fits into n bytes.
    BN_bn2bin(bigK.get(), shared.data());
    const YResult digested = YMD5::digest(shared.data(), n, key_);
    OPENSSL_cleanse(shared.data(), n);
    if (digested != kYResultOK) return kYResultFail;
    cryptor_ = YAESCryptorECB::cryptorWithKey(key_, 128);
    return cryptor_ ? kYResultOK : kYResultFail;
}

YResult HVPClientAuthDH2::encryptBlock(const YData* login, const YData* secret, YMutableData* out)
{
    YWriteByteBuffer block;
    // A null part is still written, as a zero count, so the block holds two counts in every case.
    for (const YData* part : {login, secret}) {
        const uint64_t length = part ? part->length() : 0;
        if (block.writeVarInt(static_cast<int64_t>(length)) != kYResultOK) return kYResultFail;
        if (length && block.writeBytes(part->bytes(), length) != kYResultOK) return kYResultFail;
    }
    const uint64_t used = block.length();
    // Rounds up to whole units: 14 bytes become 128, 128 stay 128, 129 become 256. The two counts
    // take at least 2 bytes, so the total is never 0.
    const uint64_t total = (used + kBlockUnit - 1) / kBlockUnit * kBlockUnit;
    if (out->setLength(total) != kYResultOK) return kYResultFail;
    uint8_t* bytes = static_cast<uint8_t*>(out->mutableBytes());
    std::memcpy(bytes, block.bytes(), used);
    if (total > used && YRandom::fillRandomBytes(bytes + used, total - used) != kYResultOK) return kYResultFail;
    // Encrypts in place; the rounded total is a multiple of the 16-byte AES block that ECB works
    // on.
    return cryptor_->encrypt(bytes, total, nullptr) == kYResultOK ? kYResultOK : kYResultFail;
}
