/*
 * Carries out a Diffie-Hellman exchange on 64-bit integers. The group comes from the constructor
 * or from createKeys; createPublicKey then draws the private value, and createSharedKey combines
 * it with the peer's value. The object holds one exchange at a time, and a public value of 0 marks
 * that no usable private value exists. Random values, prime search included, go through
 * randomBelow, so a failing random source reaches every caller as a failure result.
 */
#include "ZoduDideruz/Crypto/YDiffieHellman.h"

#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YResult.h"

#include <utility>

namespace {

constexpr int32_t kPrimeRounds = 25;

// Zeroes a secret so that the compiler cannot drop the store.
void wipe(uint64_t& value)
{
    *static_cast<volatile uint64_t*>(&value) = 0;
}

} // namespace

YDiffieHellman::YDiffieHellman() = default;

YDiffieHellman::YDiffieHellman(uint64_t generator, uint64_t modulus)
    : generator_(generator), modulus_(modulus)
{
}

YDiffieHellman::~YDiffieHellman()
{
    clearKeys();
}

YResult YDiffieHellman::createKeys()
{
    const uint64_t a = generatePrime();
    const uint64_t b = a ? generatePrime() : 0;
    if (!a || !b) return kYResultFail;
    generator_ = a < b ? a : b;
    modulus_ = a < b ? b : a;
    return kYResultOK;
}

uint64_t YDiffieHellman::createPublicKey()
{
    // A failure also clears the values of an earlier call, so that createSharedKey cannot go on
    // with an old pair.
    if (modulus_ < 2 || randomBelow(upperBound_, &privateValue_) != kYResultOK) {
        wipe(privateValue_);
        publicValue_ = 0;
        return 0;
    }
    publicValue_ = powerMod(generator_, privateValue_, modulus_);
    return publicValue_;
}

uint64_t YDiffieHellman::createSharedKey(uint64_t peerPublicValue)
{
    sharedKey_ = publicValue_ ? powerMod(peerPublicValue, privateValue_, modulus_) : 0;
    return sharedKey_;
}

uint64_t YDiffieHellman::valueOf(int32_t selector) const
{
    switch (selector) {
    case kYDHModulus:
        return modulus_;
    case kYDHGenerator:
        return generator_;
    case kYDHPrivateValue:
        return privateValue_;
    case kYDHPublicValue:
        return publicValue_;
    case kYDHSharedKey:
        return sharedKey_;
    default:
        return 0;
    }
}

void YDiffieHellman::clearKeys(int32_t selector)
{
    wipe(generator_);
    wipe(modulus_);
    wipe(privateValue_);
    wipe(publicValue_);
    // Passing kYDHGenerator lets a caller drop the exchange's values and still read the shared
    // key.
    if (selector != kYDHGenerator) wipe(sharedKey_);
}

uint64_t YDiffieHellman::powerMod(uint64_t x, uint64_t y, uint64_t n)
{
    if (n == 0) return 0;
    // Gives 0 for a modulus of 1, where a plain 1 would be wrong when y is 0.
    unsigned __int128 result = 1 % n;
    const unsigned __int128 base = x % n;
    // Squares for each exponent bit from the top and multiplies where the bit is set. For 3 ^ 5
    // mod 7 the result goes 1, 3, 2, 4, 5. Both factors stay below n, so a product fits in 128
    // bits.
    for (int bit = 63; bit >= 0; --bit) {
        result = result * result % n;
        if ((y >> bit) & 1) result = base * result % n;
    }
    return uint64_t(result);
}

YResult YDiffieHellman::randomBelow(uint64_t bound, uint64_t* value)
{
    if (bound == 0 || !value) return kYResultInvalidArguments;
    // Rejection sampling: values at or above the largest multiple of the bound would favour the
    // small remainders.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    // With a bound of 10 the limit ends in ...610, and the six draws from ...610 to ...615 are
    // repeated. At least half of the range is accepted, so few draws are needed.
    for (;;) {
        uint64_t draw = 0;
        if (YRandom::fillRandomBytes(&draw, sizeof draw) != kYResultOK) return kYResultFail;
        if (draw < limit) {
            *value = draw % bound;
            return kYResultOK;
        }
    }
}

bool YDiffieHellman::isProbablePrime(uint64_t n, int32_t rounds)
{
    if (n < 2) return false;
    // From here n is at least 4, which keeps the bound n - 3 below from being 0.
    if (n < 4) return true;
    for (int32_t round = 0; round < rounds; ++round) {
        uint64_t witness = 0;
        if (randomBelow(n - 3, &witness) != kYResultOK) return false;
        witness += 2; // 2 <= witness <= n - 2
        // For a prime n the power is 1 for every witness in this range, so a single other result
        // proves n composite.
        if (powerMod(witness, n - 1, n) != 1) return false;
    }
    return true;
}

uint64_t YDiffieHellman::tryToGeneratePrime(uint64_t start)
{
    uint64_t a = start;
    if (a % 2 == 0) ++a;
    bool found = isProbablePrime(a, kPrimeRounds);
    for (int step = 0; !found && step < 99; ++step) {
        if (a >= upperBound_) return 0;
        // Skips the next odd number when it is divisible by 3: from 25 the step is 4, to 29,
        // because 27 cannot be prime.
        a += (a + 2) % 3 == 0 ? 4 : 2;
        found = isProbablePrime(a, kPrimeRounds);
    }
    // The last step may have passed the upper bound, so it is checked once more.
    return found && a < upperBound_ ? a : 0;
}

uint64_t YDiffieHellman::generatePrime()
{
    // A start with no prime close enough is replaced by a new one; only a failure of the random
    // source ends the search without a result.
    for (;;) {
        uint64_t start = 0;
        if (randomBelow(upperBound_, &start) != kYResultOK) return 0;
        const uint64_t prime = tryToGeneratePrime(start);
        if (prime) return prime;
    }
}

void YDiffieHellman::int64ToBytes(uint64_t value, uint8_t bytes[8])
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(value >> (56 - 8 * i));
}

uint64_t YDiffieHellman::bytesToInt64(const uint8_t bytes[8])
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint64_t YDiffieHellman::bitLengthMinusTwo(uint64_t value)
{
    // A value with the top bit set becomes negative and gives 0. For 20 the halvings are 10, 5 and
    // 2, so the count is 3.
    int64_t v = int64_t(value);
    uint64_t count = 0;
    while (v >= 4) {
        v >>= 1;
        ++count;
    }
    return count;
}
