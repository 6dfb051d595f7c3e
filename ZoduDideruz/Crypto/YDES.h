#pragma once
// Single DES on one 8-byte block (ECB), with the key handling of VNC authentication: key bits
// are taken from the least significant bit of each key byte first, which equals standard DES
// with every key byte bit-reversed (the most significant bit plays the parity bit, ignored).
//
// A key schedule is 32 words: the 16 round keys, two words each (the high and the low 24 bits
// of the 48-bit round key), in encryption or, for a decryption schedule, reverse order.

#include <cstdint>

inline constexpr int32_t kYDESEncrypt = 0;
inline constexpr int32_t kYDESDecrypt = 1;

struct YDESKeySchedule {
    uint32_t words[32] = {};
};

namespace YDES {

// Builds the schedule of the 8-byte key; mode kYDESEncrypt or kYDESDecrypt.
void makeKeySchedule(YDESKeySchedule* schedule, const uint8_t key[8], int32_t mode);
// Encrypts or decrypts one block as the schedule was built. Input and output may be the same.
void cryptBlock(const YDESKeySchedule* schedule, const uint8_t input[8], uint8_t output[8]);
void copySchedule(const YDESKeySchedule* schedule, uint32_t words[32]);
void loadSchedule(YDESKeySchedule* schedule, const uint32_t words[32]);

// Steps of the cipher, exposed for tests.
// The 16 48-bit round keys packed into the schedule's word pairs.
void cookKeySchedule(YDESKeySchedule* schedule, const uint64_t roundKeys[16]);
// Two big-endian 32-bit words of 8 bytes, and back.
void bytesToWords(const uint8_t bytes[8], uint32_t words[2]);
void wordsToBytes(const uint32_t words[2], uint8_t bytes[8]);
// The initial permutation, the 16 rounds and the final permutation on a block of two words.
void rounds(uint32_t block[2], const YDESKeySchedule* schedule);

} // namespace YDES
