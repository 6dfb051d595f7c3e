/*
 * Checks the modular exponentiation, prime search, key agreement, clearing, random numbers and
 * byte conversions of YDiffieHellman. Small cases have fixed answers, while large exponentiations
 * are compared with Python's pow, whose integers have no word size. The agreement test runs two
 * separate objects over one generator and modulus and swaps their public values. A result of 0
 * stands for a key that could not be made or is no longer held.
 */
#include "ZoduDideruz/Crypto/YDiffieHellman.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(YDiffieHellman, PowerMod)
{
    // 2^10 is 1024, which leaves 24 modulo 1000. An exponent of 0 gives 1 even for a base of 0,
    // and a modulus of 1 leaves 0 as the only remainder.
    const struct {
        uint64_t x, y, n, expected;
    } cases[] = {
        {2, 10, 1000, 24}, {7, 0, 13, 1}, {0, 0, 13, 1},
        {5, 3, 1, 0},      {5, 3, 0, 0}, // a modulus of 0 from a peer gives 0, no division by zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YDiffieHellman::powerMod(c.x, c.y, c.n), c.expected) << c.x << "^" << c.y << " mod " << c.n;
    }
}

// Values across all 64 bits, as a server may send them, against Python's pow.
TEST(YDiffieHellman, PowerModOfLargeValuesMatchesPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    // In the last three rows the intermediate products can need more than 64 bits, so a
    // multiplication cut to 64 bits would show here. In the second row the base is the modulus
    // minus 1 and the exponent is odd, so the result is the base itself.
    const uint64_t values[][3] = {{3, 1000, 2147483647},
                                  {0xFFFFFFFFFFFFFFC4ull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFC5ull},
                                  {0x123456789ABCDEFull, 0xFEDCBA987654321ull, 0x1FFFFFFFFFFFFFFFull},
                                  {0x8000000000000001ull, 65537, 0xFFFFFFFF00000001ull}};
    std::string script = "for x, y, n in [";
    for (const auto& v : values)
        script += "(" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "),";
    // Python prints one result per line in the order of the rows, so the loop below can pair them
    // by walking the values again.
    std::istringstream output(halvane::test::runPython(script + "]: print(pow(x, y, n))", {}));
    for (const auto& v : values) {
        uint64_t expected = 0;
        ASSERT_TRUE(output >> expected);
        EXPECT_EQ(YDiffieHellman::powerMod(v[0], v[1], v[2]), expected)
            << v[0] << "^" << v[1] << " mod " << v[2];
    }
}

TEST(YDiffieHellman, ProbablePrimes)
{
    for (uint64_t prime : {2ull, 3ull, 5ull, 65537ull, 2147483647ull, 2305843009213693951ull})
        EXPECT_TRUE(YDiffieHellman::isProbablePrime(prime, 25)) << prime;
    // 0 and 1 count as not prime. 4294967297 is 641 times 6700417, and 2147483649 is divisible by
    // 3.
    for (uint64_t composite : {0ull, 1ull, 4ull, 9ull, 15ull, 4294967297ull, 2147483649ull})
        EXPECT_FALSE(YDiffieHellman::isProbablePrime(composite, 25)) << composite;
}

TEST(YDiffieHellman, CreatedKeysAreOrderedOddPrimesBelowTheBound)
{
    YDiffieHellman dh;
    ASSERT_EQ(dh.createKeys(), 0);
    const uint64_t g = dh.valueOf(kYDHGenerator), p = dh.valueOf(kYDHModulus);
    EXPECT_LE(g, p);
    EXPECT_LT(p, 0x80000000u);
    EXPECT_EQ(g % 2, 1u);
    EXPECT_EQ(p % 2, 1u);
    EXPECT_TRUE(YDiffieHellman::isProbablePrime(g, 25));
    EXPECT_TRUE(YDiffieHellman::isProbablePrime(p, 25));
    // 0x7FFFFFFF is 2^31 - 1 and itself prime, so a search starting there must return its start
    // value.
    EXPECT_EQ(dh.tryToGeneratePrime(0x80000000u - 1), 0x7FFFFFFFu);
}

TEST(YDiffieHellman, TwoSidesAgreeOnTheSharedKey)
{
    YDiffieHellman server;
    ASSERT_EQ(server.createKeys(), 0);
    // Both the generated group and a server's 64-bit group.
    const uint64_t groups[][2] = {{server.valueOf(kYDHGenerator), server.valueOf(kYDHModulus)},
                                  {5, 0xFFFFFFFFFFFFFFC5ull}};
    for (const auto& group : groups) {
        YDiffieHellman a(group[0], group[1]), b(group[0], group[1]);
        const uint64_t publicA = a.createPublicKey(), publicB = b.createPublicKey();
        // Two sides that both failed would agree on 0, so this has to be ruled out before the
        // shared keys are compared.
        ASSERT_NE(publicA, 0u);
        ASSERT_NE(publicB, 0u);
        EXPECT_LT(a.valueOf(kYDHPrivateValue), a.upperBound());
        EXPECT_EQ(publicA, YDiffieHellman::powerMod(group[0], a.valueOf(kYDHPrivateValue), group[1]));
        // Each side raises the other's public value to its own private value. (g^b)^a and (g^a)^b
        // are equal modulo p, so both must reach the same number.
        const uint64_t sharedA = a.createSharedKey(publicB);
        EXPECT_EQ(sharedA, b.createSharedKey(publicA));
        EXPECT_EQ(a.valueOf(kYDHSharedKey), sharedA);
        EXPECT_EQ(a.valueOf(kYDHPublicValue), publicA);
        EXPECT_EQ(a.valueOf(99), 0u);
    }
}

TEST(YDiffieHellman, ClearKeysAndAnUnusableModulus)
{
    YDiffieHellman dh(5, 23);
    ASSERT_NE(dh.createPublicKey(), 0u);
    // 8 is 5^6 modulo 23, so it is a value that a peer using this group could send.
    const uint64_t shared = dh.createSharedKey(8);
    // Clearing with kYDHGenerator drops the modulus and the private value but must keep the shared
    // key, which the call without an argument then removes.
    dh.clearKeys(kYDHGenerator);
    EXPECT_EQ(dh.valueOf(kYDHModulus), 0u);
    EXPECT_EQ(dh.valueOf(kYDHPrivateValue), 0u);
    EXPECT_EQ(dh.valueOf(kYDHSharedKey), shared);
    dh.clearKeys();
    EXPECT_EQ(dh.valueOf(kYDHSharedKey), 0u);
    // A modulus of 0 or 1 from a peer makes no key.
    YDiffieHellman broken(2, 0);
    EXPECT_EQ(broken.createPublicKey(), 0u);
    EXPECT_EQ(broken.createSharedKey(7), 0u);
}

TEST(YDiffieHellman, RandomBelowAndByteConversions)
{
    // 99 differs from the 0 expected below, so that 0 must have been written by the call.
    uint64_t value = 99;
    EXPECT_EQ(YDiffieHellman::randomBelow(0, &value), -5);
    EXPECT_EQ(YDiffieHellman::randomBelow(1, &value), 0);
    EXPECT_EQ(value, 0u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(YDiffieHellman::randomBelow(10, &value), 0);
        EXPECT_LT(value, 10u);
    }
    uint8_t bytes[8];
    // 258 is 1 * 256 + 2, so the most significant byte first order ends in 01 02.
    YDiffieHellman::int64ToBytes(258, bytes);
    EXPECT_EQ(halvane::test::hex(bytes, 8), "0000000000000102");
    EXPECT_EQ(YDiffieHellman::bytesToInt64(bytes), 258u);
    YDiffieHellman::int64ToBytes(0x0123456789ABCDEFull, bytes);
    EXPECT_EQ(YDiffieHellman::bytesToInt64(bytes), 0x0123456789ABCDEFull);

    // The expected number is the position of the highest set bit minus 1: for 8 that is bit 3,
    // giving 2. Values below 4 give 0, and so do those with bit 63 set.
    const struct {
        uint64_t value, expected;
    } lengths[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {1ull << 62, 61}, {1ull << 63, 0}, {~0ull, 0}};
    for (const auto& c : lengths)
        EXPECT_EQ(YDiffieHellman::bitLengthMinusTwo(c.value), c.expected) << c.value;
}

} // namespace
