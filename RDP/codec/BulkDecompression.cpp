// MPPC (RDP 4.0 and 5.0) decoding into the shared history, and the RDP 6.0 framing.

#include "RDP/codec/BulkDecompression.h"

#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kBulkDecompressionTag = "mmpc_dec";

// n bits (1 to 32) most significant first; false, nothing read, when the payload ends first.
bool takeBits(YBitStreamReader& in, unsigned n, uint32_t& value)
{
    int32_t bits = 0;
    if (in.readBits32(int32_t(n), &bits) != 0) return false;
    value = uint32_t(bits);
    return true;
}

struct MppcType {
    const char* name;
    unsigned maxLengthRun; // one bits of the longest length of match
};

enum class Item { Done, Failed };

// Writes into the history at the position, never past its end.
class HistoryWriter {
public:
    explicit HistoryWriter(rdp_mppc_dec* dec) : dec_(dec), pos_(size_t(dec->history_ptr - dec->history_buf)) {}

    bool literal(uint8_t b)
    {
        if (pos_ >= RDP_MPPC_HISTORY_SIZE) return false;
        dec_->history_buf[pos_++] = b;
        return true;
    }

    // A copy whose source before the history's start continues from its end (the history is a ring).
    bool copy(uint32_t offset, uint32_t length)
    {
        if (offset == 0 || offset > RDP_MPPC_HISTORY_SIZE) return false;
        if (length > RDP_MPPC_HISTORY_SIZE - pos_) return false;
        uint8_t* h = dec_->history_buf;
        size_t src = (pos_ + RDP_MPPC_HISTORY_SIZE - offset) % RDP_MPPC_HISTORY_SIZE;
        if (offset >= length && src + length <= pos_) {
            std::memcpy(h + pos_, h + src, length);
            pos_ += length;
            return true;
        }
        for (uint32_t i = 0; i < length; i++, pos_++) h[pos_] = h[(pos_ + RDP_MPPC_HISTORY_SIZE - offset) % RDP_MPPC_HISTORY_SIZE];
        return true;
    }

    size_t position() const { return pos_; }

private:
    rdp_mppc_dec* dec_;
    size_t pos_;
};

// The copy offset after its prefix; false for a payload cut inside it.
bool readOffset(YBitStreamReader& in, bool rdp5, uint32_t& offset)
{
    struct Class {
        unsigned prefixBits;
        uint32_t prefix;
        unsigned valueBits;
        uint32_t base;
    };
    static const Class rdp5Classes[] = {{5, 0x1F, 6, 0}, {5, 0x1E, 8, 64}, {4, 0xE, 11, 320}, {3, 0x6, 16, 2368}};
    static const Class rdp4Classes[] = {{4, 0xF, 6, 0}, {4, 0xE, 8, 64}, {3, 0x6, 13, 320}};
    const Class* classes = rdp5 ? rdp5Classes : rdp4Classes;
    size_t count = rdp5 ? 4 : 3;
    for (size_t i = 0; i < count; i++) {
        const Class& c = classes[i];
        if (in.bitsAvailable() < c.prefixBits || in.peekBitsPadded(int32_t(c.prefixBits)) != c.prefix) continue;
        uint32_t prefix, value;
        if (!takeBits(in, c.prefixBits, prefix) || !takeBits(in, c.valueBits, value)) return false;
        offset = c.base + value;
        return true;
    }
    return false;
}

// k one bits, a zero and k + 1 value bits: 2^(k+1) + value; a lone zero is 3.
bool readLength(YBitStreamReader& in, unsigned maxRun, uint32_t& length)
{
    unsigned ones = 0;
    uint32_t bit = 0;
    for (;;) {
        if (!takeBits(in, 1, bit)) return false;
        if (!bit) break;
        if (++ones > maxRun) return false; // longer than the type allows: a corrupt payload
    }
    if (ones == 0) {
        length = 3;
        return true;
    }
    uint32_t value;
    if (!takeBits(in, ones + 1, value)) return false;
    length = (1u << (ones + 1)) + value;
    return true;
}

bool decodeMppc(rdp_mppc_dec* dec, const uint8_t* data, size_t length, bool rdp5, HistoryWriter& out)
{
    if (length > size_t(INT32_MAX)) return false;
    YBitStreamReader in;
    in.init(data, int32_t(length));
    const unsigned maxRun = rdp5 ? 14 : 11;
    uint32_t v;
    while (in.bitsAvailable() >= 8) {
        if (in.peekBitsPadded(1) == 0) {
            takeBits(in, 1, v);
            if (!takeBits(in, 7, v) || !out.literal(uint8_t(v))) return false;
            continue;
        }
        if (in.peekBitsPadded(2) == 0x2) {
            takeBits(in, 2, v);
            if (!takeBits(in, 7, v) || !out.literal(uint8_t(0x80 | v))) return false;
            continue;
        }
        uint32_t offset = 0, count = 0;
        if (!readOffset(in, rdp5, offset)) return false;
        if (offset == 0) continue; // copies nothing and has no length
        if (!readLength(in, maxRun, count) || !out.copy(offset, count)) return false;
    }
    (void)dec;
    return true;
}

bool hasHistory(rdp_mppc_dec* dec, const char* name)
{
    if (dec && dec->history_buf) return true;
    YLog(kBulkDecompressionTag, nullptr, kYLogLevelDebug, "%s: null\n", name);
    return false;
}

// Steps common to the three types before the payload: the offset out, at front and flushed.
void prepare(rdp_mppc_dec* dec, int ctype, bool rdp6, uint32_t* roff, uint32_t* rlen)
{
    *rlen = 0;
    *roff = uint32_t(dec->history_ptr - dec->history_buf);
    if (ctype & PACKET_AT_FRONT) {
        if (!rdp6) {
            dec->history_ptr = dec->history_buf;
            *roff = 0;
        } else {
            // Keep the 32768 bytes before the position (all of them when fewer were written).
            size_t written = size_t(dec->history_ptr - dec->history_buf);
            size_t keep = written < 32768 ? written : 32768;
            std::memmove(dec->history_buf, dec->history_ptr - keep, keep);
            dec->history_ptr = dec->history_buf + keep;
            *roff = uint32_t(keep);
        }
    }
    if (ctype & PACKET_FLUSHED) {
        std::memset(dec->history_buf, 0, RDP_MPPC_HISTORY_SIZE);
        dec->history_ptr = dec->history_buf;
        *roff = 0;
        if (rdp6) std::memset(dec->offset_cache, 0, 4 * sizeof(uint16_t));
    }
}

// Payloads sent without compression are appended as they are.
bool appendPlain(rdp_mppc_dec* dec, const uint8_t* data, size_t length, uint32_t* rlen)
{
    size_t pos = size_t(dec->history_ptr - dec->history_buf);
    if (length > RDP_MPPC_HISTORY_SIZE - pos) return false;
    if (length) std::memcpy(dec->history_ptr, data, length);
    dec->history_ptr += length;
    *rlen = uint32_t(length);
    return true;
}

int decompressMppc(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen,
                   bool rdp5)
{
    if (len < 0 || (len > 0 && !cbuf)) return 0;
    prepare(dec, ctype, false, roff, rlen);
    if (!(ctype & PACKET_COMPRESSED)) return appendPlain(dec, cbuf, size_t(len), rlen) ? 1 : 0;
    uint8_t* start = dec->history_ptr;
    HistoryWriter out(dec);
    if (!decodeMppc(dec, cbuf, size_t(len), rdp5, out)) return 0;
    dec->history_ptr = dec->history_buf + out.position();
    *rlen = uint32_t(dec->history_ptr - start);
    return 1;
}

} // namespace

rdp_mppc_dec* bulk_context_new()
{
    auto* dec = static_cast<rdp_mppc_dec*>(std::calloc(1, sizeof(rdp_mppc_dec)));
    if (!dec) return nullptr;
    dec->history_buf = static_cast<uint8_t*>(std::calloc(1, RDP_MPPC_HISTORY_SIZE));
    dec->offset_cache = static_cast<uint16_t*>(std::calloc(4, sizeof(uint16_t)));
    if (!dec->history_buf || !dec->offset_cache) {
        bulk_context_free(dec);
        return nullptr;
    }
    dec->history_buf_end = dec->history_buf + RDP_MPPC_HISTORY_SIZE - 1;
    dec->history_ptr = dec->history_buf;
    return dec;
}

void bulk_context_free(rdp_mppc_dec* dec)
{
    if (!dec) return;
    std::free(dec->history_buf);
    std::free(dec->offset_cache);
    std::free(dec);
}

int mppc_decompress(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen)
{
    int type = ctype & PACKET_COMPR_TYPE_MASK;
    switch (type) {
    case PACKET_COMPR_TYPE_8K:
        return decompress_rdp_4(dec, cbuf, len, ctype, roff, rlen);
    case PACKET_COMPR_TYPE_64K:
        return decompress_rdp_5(dec, cbuf, len, ctype, roff, rlen);
    case PACKET_COMPR_TYPE_RDP6:
        return decompress_rdp_6(dec, cbuf, len, ctype, roff, rlen);
    case PACKET_COMPR_TYPE_RDP61:
        return 0;
    default:
        YLog(kBulkDecompressionTag, nullptr, kYLogLevelDebug, "invalid RDP compression code 0x%2.2x\n", type);
        return 0;
    }
}

int decompress_rdp_4(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen)
{
    YLog(kBulkDecompressionTag, nullptr, kYLogLevelDebug, "decompress_rdp_4:\n");
    if (!hasHistory(dec, "decompress_rdp_4")) return 0;
    return decompressMppc(dec, cbuf, len, ctype, roff, rlen, false);
}

int decompress_rdp_5(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen)
{
    if (!hasHistory(dec, "decompress_rdp_5")) return 0;
    return decompressMppc(dec, cbuf, len, ctype, roff, rlen, true);
}

// The Huffman code tables of the RDP 6.0 type are not part of this build: its framing (at front,
// flushed, uncompressed payloads) works, and a compressed payload fails as undecodable.
int decompress_rdp_6(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen)
{
    if (!hasHistory(dec, "decompress_rdp_6")) return 0;
    if (len < 0 || (len > 0 && !cbuf)) return 0;
    prepare(dec, ctype, true, roff, rlen);
    if (!(ctype & PACKET_COMPRESSED)) return appendPlain(dec, cbuf, size_t(len), rlen) ? 1 : 0;
    YLog(kBulkDecompressionTag, nullptr, kYLogLevelDebug, "decompress_rdp_6: compressed payloads are not supported\n");
    return 0;
}
