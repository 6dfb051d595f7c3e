/*
 * Runs single DES on one 8-byte block. A key is first spread into a schedule of 16 round keys, and
 * a block then passes through bytesToWords, rounds and wordsToBytes. The rounds are the same for
 * both directions; the order of the round keys in the schedule alone decides whether a block is
 * encrypted or decrypted. S-boxes and the permutation P are merged into lookup tables at compile
 * time. The functions keep no state of their own: the schedule belongs to the caller and must be
 * built or loaded before a block is processed.
 */
#include "ZoduDideruz/Crypto/YDES.h"

#include <array>
#include <cstring>

namespace {

// The tables of the standard, bit positions counted from 1 at the most significant bit.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The amounts add up to 28, so after the last round both key halves are back where they began.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is stored flat as 4 rows of 16 values, indexed by row * 16 + column.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Bit `position` (1 = most significant) of a `width`-bit value.
constexpr uint64_t bitAt(uint64_t value, int width, int position)
{
    // Position 1 of a 64-bit value is shifted down by 63 and position 64 by 0. A position outside
    // 1 to width would make the shift invalid or read the wrong bit.
    return (value >> (width - position)) & 1;
}

// Moves the bits of an inWidth-bit value to the outWidth positions the table names.
constexpr uint64_t permute(uint64_t value, int inWidth, const uint8_t* table, int outWidth)
{
    uint64_t out = 0;
    // The first table entry becomes the most significant output bit. The table needs outWidth
    // entries; when outWidth is smaller than inWidth, the input bits it does not name are dropped,
    // as in the step from 56 to 48 bits.
    for (int i = 0; i < outWidth; ++i)
        out = (out << 1) | bitAt(value, inWidth, table[i]);
    return out;
}

// For each S-box and 6-bit input: the box's 4 output bits at their place in the 32-bit
// output, already passed through P.
constexpr std::array<std::array<uint32_t, 64>, 8> makeSPTables()
{
    std::array<std::array<uint32_t, 64>, 8> tables{};
    for (int box = 0; box < 8; ++box)
        for (int input = 0; input < 64; ++input) {
            // The outer two bits pick the row and the middle four the column. Input 38 (100110)
            // gives row 2 and column 3, so entry 35 of the box.
            const int row = ((input >> 4) & 2) | (input & 1);
            const int column = (input >> 1) & 15;
            // Box 0 lands in the top four bits (shift 28) and box 7 in the lowest four (shift 0).
            const uint32_t value = uint32_t(kS[box][row * 16 + column]) << (28 - 4 * box);
            // P can be applied to each box on its own because it just moves bits and the boxes
            // fill separate ones; feistel then joins the eight results with OR.
            tables[box][input] = uint32_t(permute(value, 32, kP, 32));
        }
    return tables;
}

constexpr std::array<std::array<uint32_t, 64>, 8> kSP = makeSPTables();

// The final permutation, the inverse of the initial one.
constexpr std::array<uint8_t, 64> makeFP()
{
    std::array<uint8_t, 64> fp{};
    // If the initial permutation takes output bit i + 1 from input bit kIP[i], the inverse sends
    // it back: kIP[0] is 58, so fp[57] becomes 1.
    for (int i = 0; i < 64; ++i)
        fp[kIP[i] - 1] = uint8_t(i + 1);
    return fp;
}

constexpr std::array<uint8_t, 64> kFP = makeFP();

inline uint32_t rotateRight(uint32_t value, int count)
{
    // Also makes negative counts usable: feistel asks for 27 - 4 * 7 = -1 for its last group,
    // which becomes 31.
    count &= 31;
    // A count of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    return count == 0 ? value : (value >> count) | (value << (32 - count));
}

// The round function: expansion, key mixing, S-boxes and P. Six-bit group i of the expansion
// is the input bits 4i to 4i + 5 (counted from 1, wrapping around), i.e. a rotation.
inline uint32_t feistel(uint32_t right, uint32_t keyHigh, uint32_t keyLow)
{
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        // For i = 0 the rotation by 27 leaves bit 32 followed by bits 1 to 5 in the low six bits.
        const uint32_t group = rotateRight(right, 27 - 4 * i) & 0x3F;
        // Each key word holds four 6-bit groups, taken from the top with shifts of 18, 12, 6 and
        // 0. Higher groups still stand above the wanted one and are masked off in the lookup.
        const uint32_t key = i < 4 ? keyHigh >> (18 - 6 * i) : keyLow >> (18 - 6 * (i - 4));
        out |= kSP[i][(group ^ key) & 0x3F];
    }
    return out;
}

uint32_t rotate28(uint32_t half, int count)
{
    // The half must fit in 28 bits. The mask removes what the left shift pushes above them:
    // 0x8000001 rotated by 1 gives 0x10000003 and, masked, 3.
    return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

} // namespace

void YDES::makeKeySchedule(YDESKeySchedule* schedule, const uint8_t key[8], int32_t mode)
{
    // Bit p (0-based) of the choice is key byte p / 8 at value 2^(p mod 8): each byte read from
    // its least significant bit.
    uint64_t chosen = 0;
    for (int i = 0; i < 56; ++i) {
        // kPC1 holds no multiple of 8, so p % 8 stops at 6 and the top bit of a key byte is never
        // read.
        const int p = kPC1[i] - 1;
        chosen = (chosen << 1) | ((key[p / 8] >> (p % 8)) & 1);
    }
    uint32_t c = uint32_t(chosen >> 28) & 0x0FFFFFFF;
    uint32_t d = uint32_t(chosen) & 0x0FFFFFFF;
    uint64_t roundKeys[16];
    for (int round = 0; round < 16; ++round) {
        // The rotations add up from round to round, so the round keys have to be derived in this
        // order even when they are stored in reverse.
        c = rotate28(c, kShifts[round]);
        d = rotate28(d, kShifts[round]);
        const uint64_t joined = (uint64_t(c) << 28) | d;
        // For decryption the first round key goes to slot 15 and the last to slot 0. A mode other
        // than kYDESDecrypt gives an encryption schedule.
        roundKeys[mode == kYDESDecrypt ? 15 - round : round] = permute(joined, 56, kPC2, 48);
    }
    cookKeySchedule(schedule, roundKeys);
}

void YDES::cookKeySchedule(YDESKeySchedule* schedule, const uint64_t roundKeys[16])
{
    for (int round = 0; round < 16; ++round) {
        // Splitting at 24 bits puts groups 0 to 3 in the even word and 4 to 7 in the odd one, the
        // layout feistel reads.
        schedule->words[2 * round] = uint32_t(roundKeys[round] >> 24) & 0xFFFFFF;
        schedule->words[2 * round + 1] = uint32_t(roundKeys[round]) & 0xFFFFFF;
    }
}

void YDES::bytesToWords(const uint8_t bytes[8], uint32_t words[2])
{
    for (int w = 0; w < 2; ++w)
        words[w] = (uint32_t(bytes[4 * w]) << 24) | (uint32_t(bytes[4 * w + 1]) << 16) |
                   (uint32_t(bytes[4 * w + 2]) << 8) | bytes[4 * w + 3];
}

void YDES::wordsToBytes(const uint32_t words[2], uint8_t bytes[8])
{
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[4 * w + b] = uint8_t(words[w] >> (24 - 8 * b));
}

void YDES::rounds(uint32_t block[2], const YDESKeySchedule* schedule)
{
    const uint64_t permuted = permute((uint64_t(block[0]) << 32) | block[1], 64, kIP, 64);
    uint32_t left = uint32_t(permuted >> 32);
    uint32_t right = uint32_t(permuted);
    for (int round = 0; round < 16; ++round) {
        // Computed before left is overwritten, since it needs the old value of both halves.
        const uint32_t next =
            left ^ feistel(right, schedule->words[2 * round], schedule->words[2 * round + 1]);
        left = right;
        right = next;
    }
    // The halves are swapped once more before the final permutation.
    const uint64_t out = permute((uint64_t(right) << 32) | left, 64, kFP.data(), 64);
    block[0] = uint32_t(out >> 32);
    block[1] = uint32_t(out);
}

void YDES::cryptBlock(const YDESKeySchedule* schedule, const uint8_t input[8], uint8_t output[8])
{
    uint32_t block[2];
    // The input is copied to a local block before anything is written, which is why input and
    // output may be the same buffer.
    bytesToWords(input, block);
    rounds(block, schedule);
    wordsToBytes(block, output);
}

void YDES::copySchedule(const YDESKeySchedule* schedule, uint32_t words[32])
{
    // The size is taken from the schedule's array, 128 bytes. The parameter words is really a
    // pointer, so its sizeof would be the pointer's size.
    std::memcpy(words, schedule->words, sizeof schedule->words);
}

void YDES::loadSchedule(YDESKeySchedule* schedule, const uint32_t words[32])
{
    // The words are taken as they are. The direction comes along with them, because it lies in the
    // order of the round keys.
    std::memcpy(schedule->words, words, sizeof schedule->words);
}
