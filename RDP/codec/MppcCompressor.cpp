// MPPC RDP 5.0 compression: a hash of three bytes finds the last place they were seen in the
// history; a match there is extended as far as the data goes.

#include "RDP/codec/MppcCompressor.h"

#include <cstdlib>
#include <cstring>

namespace {

// The PPP frame check sequence CRC-16 (reflected polynomial 0x8408).
struct FcsTable {
    uint16_t values[256];
    FcsTable()
    {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t v = i;
            for (int k = 0; k < 8; k++) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
            values[i] = uint16_t(v);
        }
    }
};
const FcsTable fcs;

// Starts from 0xFFFF and folds in three bytes, so p needs three readable bytes. The result can be
// any 16-bit value, so the table it indexes needs 65536 entries. Different triples can share a
// value, which is why the caller also compares the bytes themselves.
inline uint16_t hash3(const uint8_t* p)
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < 3; i++) crc = uint16_t((crc >> 8) ^ fcs.values[(crc ^ p[i]) & 0xFF]);
    return crc;
}

// Writes most significant bit first and stops, marking itself full, at `limit` bytes.
class BitSink {
public:
    BitSink(uint8_t* out, size_t limit) : out_(out), limit_(limit) {}

    void put(uint32_t value, unsigned n)
    {
        if (full_) return;
        // Fewer than 8 bits wait between calls and the longest code is 19 bits, so the 64-bit
        // accumulator has ample room. Bits already written stay above the waiting ones, and the
        // byte cast drops them.
        accumulator_ = (accumulator_ << n) | (value & ((1ull << n) - 1));
        held_ += n;
        while (held_ >= 8) {
            if (bytes_ >= limit_) {
                full_ = true;
                return;
            }
            held_ -= 8;
            out_[bytes_++] = uint8_t(accumulator_ >> held_);
        }
    }

    // Bytes including a last partial one; full when that reaches the limit.
    size_t finish()
    {
        if (!full_ && held_ > 0) {
            if (bytes_ >= limit_) {
                full_ = true;
            } else {
                out_[bytes_++] = uint8_t(accumulator_ << (8 - held_));
                held_ = 0;
            }
        }
        return bytes_;
    }
    bool full() const { return full_ || bytes_ >= limit_; }

private:
    uint8_t* out_;
    size_t limit_;
    size_t bytes_ = 0;
    uint64_t accumulator_ = 0;
    unsigned held_ = 0;
    bool full_ = false;
};

void putLiteral(BitSink& out, uint8_t b)
{
    if (b < 0x80)
        out.put(b, 8);
    else
        out.put(0x100 | (b & 0x7F), 9); // 10 and the low 7 bits
}

void putCopy(BitSink& out, uint32_t offset, uint32_t length)
{
    // Nearer offsets get shorter codes: a prefix, then the offset less the start of its range.
    // Offset 100 is 11110 followed by 100 - 64 = 36 in 8 bits, 13 bits in all.
    if (offset < 64)
        out.put((0x1Fu << 6) | offset, 11);
    else if (offset < 320)
        out.put((0x1Eu << 8) | (offset - 64), 13);
    else if (offset < 2368)
        out.put((0xEu << 11) | (offset - 320), 15);
    else
        out.put((0x6u << 16) | (offset - 2368), 19);
    if (length == 3) {
        out.put(0, 1);
        return;
    }
    // k grows until length is below 2^(k+2). The leading one bit of length is implied by k, and
    // put masks it off: for length 10, k is 2, giving 11, 0, then 010, the low three bits of 1010.
    unsigned k = 1;
    while (length >= (1u << (k + 2))) k++;
    out.put((1u << k) - 1, k); // k one bits
    out.put(0, 1);
    out.put(length, k + 1);    // the low k + 1 bits
}

// Cleared slots read as offset 0, the same as a real entry for the first position, so a lookup is
// settled by comparing bytes. The old history bytes stay until new packets overwrite them.
void restartHistory(rdp_mppc_enc* enc)
{
    enc->historyOffset = 0;
    std::memset(enc->hash_table, 0, size_t(enc->buf_len) * sizeof(uint16_t));
}

} // namespace

rdp_mppc_enc* mppc_enc_new(int protocol_type)
{
    int length = protocol_type == MPPC_PROTOCOL_RDP4 ? 8192 : protocol_type == MPPC_PROTOCOL_RDP5 ? 65536 : 0;
    if (!length) return nullptr;
    auto* enc = static_cast<rdp_mppc_enc*>(std::calloc(1, sizeof(rdp_mppc_enc)));
    if (!enc) return nullptr;
    enc->protocol_type = protocol_type;
    enc->buf_len = length;
    enc->historyBuffer = static_cast<uint8_t*>(std::calloc(1, size_t(length)));
    enc->outputBuffer = static_cast<uint8_t*>(std::calloc(1, size_t(length) + MPPC_OUTPUT_HEADROOM));
    enc->hash_table = static_cast<uint16_t*>(std::calloc(size_t(length), sizeof(uint16_t)));
    // The struct came zeroed from calloc, so a buffer that failed is null and mppc_enc_free can
    // release a partly built compressor.
    if (!enc->historyBuffer || !enc->outputBuffer || !enc->hash_table) {
        mppc_enc_free(enc);
        return nullptr;
    }
    enc->outputBufferPlus = enc->outputBuffer + MPPC_OUTPUT_HEADROOM;
    enc->first_pkt = 1;
    return enc;
}

void mppc_enc_free(rdp_mppc_enc* enc)
{
    if (!enc) return;
    std::free(enc->historyBuffer);
    std::free(enc->outputBuffer);
    std::free(enc->hash_table);
    std::free(enc);
}

bool compress_rdp(rdp_mppc_enc* enc, const uint8_t* srcData, int len)
{
    if (!enc || !srcData || len <= 0 || len > enc->buf_len) return false;
    if (enc->protocol_type != MPPC_PROTOCOL_RDP5) return false;
    return compress_rdp_5(enc, srcData, len);
}

bool compress_rdp_4(rdp_mppc_enc*, const uint8_t*, int)
{
    return false;
}

bool compress_rdp_5(rdp_mppc_enc* enc, const uint8_t* srcData, int len)
{
    if (!enc || !srcData || len <= 0 || len > enc->buf_len) return false;
    std::memset(enc->outputBufferPlus, 0, size_t(len));
    enc->flags = 1; // the 64 KB type
    if (enc->first_pkt) {
        enc->first_pkt = 0;
        enc->flagsHold |= 0x40;
    }
    // A packet is never split across the end of the history. At offset 60000, 5536 bytes still fit
    // and 5537 restart at 0; len is at most buf_len, so a restart makes enough room.
    if (enc->historyOffset + len > enc->buf_len) {
        restartHistory(enc);
        enc->flagsHold |= 0x40;
    }
    uint8_t* history = enc->historyBuffer;
    const uint32_t start = uint32_t(enc->historyOffset), end = start + uint32_t(len);
    std::memcpy(history + start, srcData, size_t(len));
    enc->historyOffset = int(end);

    // A packet that does not shrink fails: the output stops at the data's length.
    BitSink out(enc->outputBufferPlus, size_t(len));
    uint32_t cur = start;
    if (start == 0) {
        for (; cur < 2 && cur < end; cur++) {
            putLiteral(out, history[cur]);
            if (cur + 3 <= end) enc->hash_table[hash3(history + cur)] = uint16_t(cur);
        }
    }
    while (cur + 3 <= end && !out.full()) {
        uint16_t h = hash3(history + cur);
        uint32_t seen = enc->hash_table[h];
        enc->hash_table[h] = uint16_t(cur);
        if (seen < cur && std::memcmp(history + seen, history + cur, 3) == 0) {
            // The source may run into the bytes being matched: in a run of one letter, offset 1
            // covers the whole rest. Stopping at end keeps a copy inside this packet, though its
            // source can lie in an earlier one.
            uint32_t length = 3;
            while (cur + length < end && history[seen + length] == history[cur + length]) length++;
            for (uint32_t p = cur + 1; p < cur + length && p + 3 <= end; p++)
                enc->hash_table[hash3(history + p)] = uint16_t(p);
            putCopy(out, cur - seen, length);
            cur += length;
        } else {
            putLiteral(out, history[cur]);
            cur++;
        }
    }
    for (; cur < end && !out.full(); cur++) putLiteral(out, history[cur]);

    size_t bytes = out.finish();
    if (out.full() || bytes >= size_t(len)) {
        restartHistory(enc);
        // The data goes out uncompressed, with flags left at the type alone. The flush waits in
        // flagsHold, and first_pkt adds 0x40 to it on the next call, so the next compressed packet
        // tells the receiver to restart as well.
        enc->flagsHold |= 0x80;
        enc->first_pkt = 1;
        return true;
    }
    enc->bytes_in_opb = int(bytes);
    enc->flags |= enc->flagsHold | 0x20;
    enc->flagsHold = 0;
    return true;
}
