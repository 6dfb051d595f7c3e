#pragma once
// A small Diffie-Hellman helper on 64-bit integers, for the VNC authentication scheme that uses
// one. Products are formed in 128 bits, so the generator and modulus a server sends may take
// all 64 bits. Random numbers come from the kernel's generator (getrandom); when it fails the
// operations that need them fail instead of using anything weaker.
//
// The group this scheme uses is small (the peer chooses it): it keeps the exchange
// interoperable, not secret against a determined attacker.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

inline constexpr int32_t kYDHModulus = 1;
inline constexpr int32_t kYDHGenerator = 2;
inline constexpr int32_t kYDHPrivateValue = 3;
inline constexpr int32_t kYDHPublicValue = 4;
inline constexpr int32_t kYDHSharedKey = 5;

class YDiffieHellman {
public:
    YDiffieHellman();
    YDiffieHellman(uint64_t generator, uint64_t modulus);
    ~YDiffieHellman();
    YDiffieHellman(const YDiffieHellman&) = delete;
    YDiffieHellman& operator=(const YDiffieHellman&) = delete;

    // Generator and modulus become two random probable primes below the upper bound, the
    // generator the smaller. 0, or -1 when no random bytes came.
    YResult createKeys();
    // Draws the private value below the upper bound; the public value is generator ^ private mod
    // modulus. The public value, or 0 when no random bytes came or the modulus is below 2.
    uint64_t createPublicKey();
    // The shared key from the peer's public value (0 before a public key was made).
    uint64_t createSharedKey(uint64_t peerPublicValue);
    // kYDHModulus ... kYDHSharedKey; 0 for any other selector.
    uint64_t valueOf(int32_t selector) const;
    // Zeroes the values, the shared key too unless the selector is kYDHGenerator.
    void clearKeys(int32_t selector = 0);

    // x ^ y mod n (0 for n of 0).
    static uint64_t powerMod(uint64_t x, uint64_t y, uint64_t n);
    // A uniform random number below the bound. 0, -5 for a bound of 0, -1 when no random bytes came.
    static YResult randomBelow(uint64_t bound, uint64_t* value);
    // Fermat test with random witnesses; false for n below 2 and, as unproven, when no random
    // bytes came. 2 and 3 are prime; zero rounds give true for larger n.
    static bool isProbablePrime(uint64_t n, int32_t rounds);
    // A probable prime below the upper bound from a random start, or 0 when no random bytes came.
    uint64_t generatePrime();
    // A probable prime from the start (at most 100 odd candidates), or 0.
    uint64_t tryToGeneratePrime(uint64_t start);

    static void int64ToBytes(uint64_t value, uint8_t bytes[8]);
    static uint64_t bytesToInt64(const uint8_t bytes[8]);
    // How many halvings bring the value (as a signed 64-bit number) below 4.
    static uint64_t bitLengthMinusTwo(uint64_t value);

    uint64_t upperBound() const { return upperBound_; }

private:
    uint64_t generator_ = 0;
    uint64_t modulus_ = 0;
    uint64_t privateValue_ = 0;
    uint64_t publicValue_ = 0;
    uint64_t sharedKey_ = 0;
    uint64_t upperBound_ = 0x80000000u;
};
