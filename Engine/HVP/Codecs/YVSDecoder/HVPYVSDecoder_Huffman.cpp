// The Huffman coding of the YVS DCT tiles: tables in the manner of baseline JPEG, a DC category
// with its extra bits, and AC run/size symbols with theirs.

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSTables.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include <cstring>

namespace {

constexpr const char* kHVPYVSHuffmanTag = "YVS_Huffman";
constexpr const char* kHVPYVSHuffmanSource = "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder_Huffman";
// A zero run may carry the coding position up to the last entry of the order table.
constexpr int32_t kHVPYVSHuffmanLastPosition = 79;
// Zero runs longer than this reach past the order table whatever follows; held there so that a
// long chain of zero-run symbols cannot overflow the count.
constexpr int32_t kHVPYVSHuffmanZeroCap = 1024;

// The JPEG EXTEND rule: s bits as a signed value.
int16_t hvpYVSHuffmanExtend(uint32_t bits, int32_t size)
{
    if (bits < (1u << (size - 1))) return int16_t(int32_t(bits) - int32_t((1u << size) - 1));
    return int16_t(bits);
}

// Reads and extends s bits (1 to 15).
YResult hvpYVSHuffmanReadValue(YBitStreamReader* reader, int32_t size, int16_t* value)
{
    uint16_t bits = 0;
    Y_MEDIA_CHECK(kHVPYVSHuffmanSource, reader->readBits(size, &bits));
    *value = hvpYVSHuffmanExtend(bits, size);
    return kYResultOK;
}

// The symbol decoding itself, inlined into the band and DC loops that call it for every symbol.
__attribute__((always_inline)) inline YResult hvpYVSHuffmanSymbol(YBitStreamReader* reader, const YVSHuffmanTable* table,
                                                                   uint8_t* symbol)
{
    uint8_t look = 0;
    if (reader->peekBits(8, &look) < 0) {
        YLog(kHVPYVSHuffmanTag, nullptr, kYLogLevelDebug, "slow check!");
        return YMediaCodingFailure(kHVPYVSHuffmanSource, __LINE__, kYResultInsufficientData);
    }
    if (const int32_t length = table->lookupLength[look]) {
        reader->skipBits(length);
        *symbol = table->lookupSymbol[look];
        return kYResultOK;
    }
    // Codes of 9 to 16 bits from one look at the next 16 bits, where there are that many.
    if (reader->bitsAvailable() >= 16) {
        YBitStreamReader probe = *reader;
        uint16_t next = 0;
        probe.readBits(16, &next);
        for (int32_t length = 9; length <= 16; ++length) {
            const int32_t code = next >> (16 - length);
            if (code > table->maxCode[length]) continue;
            const int32_t index = table->valueOffset[length] + code;
            if (index < 0 || index > 255) break;
            reader->skipBits(length);
            *symbol = table->symbols[index];
            return kYResultOK;
        }
        // No code of 16 bits or fewer: the bit-by-bit walk below tells it.
    }
    int32_t code = 0;
    Y_MEDIA_CHECK(kHVPYVSHuffmanSource, reader->readBits32(9, &code));
    int32_t length = 9;
    while (code > table->maxCode[length]) {
        uint16_t bit = 0;
        Y_MEDIA_CHECK(kHVPYVSHuffmanSource, reader->readBits(1, &bit));
        code = code * 2 + bit;
        ++length;
    }
    const int32_t index = length <= 16 ? table->valueOffset[length] + code : -1;
    if (index < 0 || index > 255) {
        YLog(kHVPYVSHuffmanTag, nullptr, kYLogLevelWarn, "bad huff input!");
        *symbol = 0;
        return kYResultOK;
    }
    *symbol = table->symbols[index];
    return kYResultOK;
}

} // namespace

bool HVPYVSDecoder::buildHuffmanTable(const uint8_t* counts, const uint8_t* symbols, bool isDC,
                                      YVSHuffmanTable* table)
{
    table->counts = counts;
    table->symbols = symbols;
    uint8_t lengths[257];
    int32_t total = 0;
    for (int32_t k = 1; k <= 16; ++k) {
        if (total + counts[k] > 256) {
            YLog(kHVPYVSHuffmanTag, nullptr, kYLogLevelWarn, "bad huffman table 1!");
            return false;
        }
        std::memset(lengths + total, k, counts[k]);
        total += counts[k];
    }
    lengths[total] = 0;

    // Canonical codes, shortest first; a length may not use up its all-ones code.
    uint32_t codes[256];
    uint32_t code = 0;
    int32_t length = total ? lengths[0] : 0;
    for (int32_t p = 0; p < total;) {
        while (p < total && lengths[p] == length)
            codes[p++] = code++;
        if (code >= (1u << length)) {
            YLog(kHVPYVSHuffmanTag, nullptr, kYLogLevelWarn, "bad huffman table 2!");
            return false;
        }
        code <<= 1;
        ++length;
    }

    for (int32_t k = 1, p = 0; k <= 16; ++k) {
        if (counts[k]) {
            table->valueOffset[k] = p - int32_t(codes[p]);
            p += counts[k];
            table->maxCode[k] = int32_t(codes[p - 1]);
        } else {
            table->valueOffset[k] = 0;
            table->maxCode[k] = -1;
        }
    }
    table->maxCode[17] = 0xFFFFF;

    std::memset(table->lookupLength, 0, sizeof(table->lookupLength));
    std::memset(table->lookupSymbol, 0, sizeof(table->lookupSymbol));
    for (int32_t p = 0; p < total && lengths[p] <= 8; ++p) {
        const int32_t shift = 8 - lengths[p];
        for (uint32_t low = 0; low < (1u << shift); ++low) {
            table->lookupLength[(codes[p] << shift) | low] = lengths[p];
            table->lookupSymbol[(codes[p] << shift) | low] = symbols[p];
        }
    }

    if (isDC) {
        for (int32_t p = 0; p < total; ++p)
            if (symbols[p] > 15) {
                YLog(kHVPYVSHuffmanTag, nullptr, kYLogLevelWarn, "bad huffman table 3!");
                return false;
            }
    }
    return true;
}

void HVPYVSDecoder::buildDefaultHuffmanTables()
{
    for (int32_t t = 0; t < 4; ++t) {
        const HVPYVSDefaultHuffman& standard = kHVPYVSDefaultHuffman[t];
        std::memcpy(counts_[t], standard.counts, 17);
        std::memset(symbols_[t], 0, 256);
        std::memcpy(symbols_[t], standard.symbols, standard.symbolCount);
        buildHuffmanTable(counts_[t], symbols_[t], t == kDCLuma || t == kDCChroma, &tables_[t]);
    }
}

YResult HVPYVSDecoder::decodeHuffmanSymbol(YBitStreamReader* reader, const YVSHuffmanTable* table, uint8_t* symbol)
{
    return hvpYVSHuffmanSymbol(reader, table, symbol);
}

YResult HVPYVSDecoder::decodeDC(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* coefficient)
{
    uint8_t size = 0;
    Y_MEDIA_CHECK(kHVPYVSHuffmanSource, hvpYVSHuffmanSymbol(reader, table, &size));
    if (size == 0) {
        *coefficient = 0;
        return kYResultOK;
    }
    // A DC table holds no symbol above 15.
    return hvpYVSHuffmanReadValue(reader, size, coefficient);
}

YResult HVPYVSDecoder::decodeAC(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* block,
                                int32_t first, int32_t end)
{
    return decodeACBand(reader, table, block, first, end, false);
}

YResult HVPYVSDecoder::decodeACBand(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* block,
                                    int32_t first, int32_t end, bool zeroed)
{
    int32_t k = first;
    int32_t zeros = 0;
    while (k < end) {
        uint8_t symbol = 0;
        Y_MEDIA_CHECK(kHVPYVSHuffmanSource, hvpYVSHuffmanSymbol(reader, table, &symbol));
        while (symbol == 0xF0) {
            zeros = zeros + 16 < kHVPYVSHuffmanZeroCap ? zeros + 16 : kHVPYVSHuffmanZeroCap;
            Y_MEDIA_CHECK(kHVPYVSHuffmanSource, hvpYVSHuffmanSymbol(reader, table, &symbol));
        }
        if (symbol == 0x00) {
            if (!zeroed)
                for (; k < end; ++k)
                    block[kHVPYVSCodingOrder[k]] = 0;
            return kYResultOK;
        }
        const int32_t size = symbol & 15;
        const int32_t run = zeros + (symbol >> 4);
        zeros = 0;
        if (size == 0 || k + run > kHVPYVSHuffmanLastPosition)
            return YMediaCodingFailure(kHVPYVSHuffmanSource, __LINE__, kYResultFail);
        if (!zeroed)
            for (int32_t i = 0; i < run; ++i)
                block[kHVPYVSCodingOrder[k + i]] = 0;
        k += run;
        Y_MEDIA_CHECK(kHVPYVSHuffmanSource, hvpYVSHuffmanReadValue(reader, size, &block[kHVPYVSCodingOrder[k]]));
        ++k;
    }
    return kYResultOK;
}
