#pragma once
// The byte buffer with a cursor through which every PDU of the RDP stack is read and written.
//
// The stream checks nothing on reads and writes: every reader checks the remaining length
// (ws_has, ws_remaining) once per group of fields before it reads them, and every writer makes
// room first (ensureRemainingCapacity). Multi-byte fields are little-endian unless named _be.

#include "RizuDuvadudova/YObject.h"

#include <bit>
#include <cstdint>
#include <cstring>

class wStream : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    wStream() = default;
    ~wStream() override;

    void* cast(YClassName name) const override;

    // A zero-filled owned buffer of the capacity, the cursor at its start and `used` equal to the
    // capacity. False (the stream unchanged) when the memory cannot be had.
    bool initWithCapacity(uint64_t capacity);
    // Wraps a buffer without copying it; with owns set the stream frees it when destroyed.
    void initWithBuffer(uint8_t* buffer, uint64_t size, bool owns);

    // Makes the buffer at least `size` bytes (a power of two from 8 when it has to grow), keeps
    // the bytes and the cursor's position, and sets `used` to size. A stream over a caller's
    // buffer first takes an owned copy, so the caller's memory is never reallocated or freed.
    // False (the stream unchanged) when the size cannot be had.
    bool reserveTotal(uint64_t size);
    // Room for count bytes behind the cursor; `used` becomes the position plus count.
    bool ensureRemainingCapacity(uint64_t count);
    // 8 doubled until it is not less than size; 0 when no such 64-bit value exists.
    static uint64_t roundedCapacity(uint64_t size);

    uint8_t* data = nullptr;
    uint8_t* cursor = nullptr;
    uint64_t used = 0;
    uint64_t allocated = 0;
    bool ownsData = false;
};

// Cursor and lengths.
inline uint64_t ws_position(const wStream* s) { return uint64_t(s->cursor - s->data); }
inline void ws_move_to(wStream* s, uint64_t p) { s->cursor = s->data + p; }
inline void ws_advance(wStream* s, uint64_t n) { s->cursor += n; }
inline void ws_back(wStream* s, uint64_t n) { s->cursor -= n; }
inline void ws_to_start(wStream* s) { s->cursor = s->data; }
inline uint64_t ws_remaining(const wStream* s) { return uint64_t(s->data + s->used - s->cursor); }
inline uint64_t ws_length(const wStream* s) { return s->used; }
inline void ws_set_length(wStream* s, uint64_t n) { s->used = n; }
inline void ws_close_pdu(wStream* s) { s->used = ws_position(s); }
inline uint64_t ws_capacity(const wStream* s) { return s->allocated; }
inline bool ws_has(const wStream* s, uint64_t n) { return ws_remaining(s) >= n; }

// How the accessors touch the buffer. Writes copy a value's bytes in with memcpy (one store,
// ordered against every other access). Reads load through the unaligned integer types below
// rather than through characters: a character load may read any object, the stream's own cursor
// included, so the cursor would have to be stored back before every field; a load of these types
// cannot read a pointer, and the compiler keeps the cursor in a register across a run of fields.
// The buffer is plain bytes: nobody writes it through a non-character type while reading it here.
namespace ws_detail {
enum class Byte : uint8_t {};
typedef uint16_t U16 __attribute__((aligned(1)));
typedef uint32_t U32 __attribute__((aligned(1)));

inline uint16_t swapped(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t swapped(uint32_t v) { return __builtin_bswap32(v); }
// The value in the given byte order from the host's, or back.
template <class T> inline T ordered(T v, std::endian order) { return order == std::endian::native ? v : swapped(v); }

inline uint8_t load8(const uint8_t* p) { return uint8_t(*reinterpret_cast<const Byte*>(p)); }
inline uint16_t load16(const uint8_t* p, std::endian order)
{
    return ordered(uint16_t(*reinterpret_cast<const U16*>(p)), order);
}
inline uint32_t load32(const uint8_t* p, std::endian order)
{
    return ordered(uint32_t(*reinterpret_cast<const U32*>(p)), order);
}
template <class T> inline void store(uint8_t* p, T v, std::endian order)
{
    v = ordered(v, order);
    std::memcpy(p, &v, sizeof v);
}
} // namespace ws_detail

// Little-endian reads (unaligned-safe).
inline uint8_t ws_peek_u8(const wStream* s) { return ws_detail::load8(s->cursor); }
inline uint16_t ws_peek_u16(const wStream* s) { return ws_detail::load16(s->cursor, std::endian::little); }
inline uint32_t ws_peek_u32(const wStream* s) { return ws_detail::load32(s->cursor, std::endian::little); }
inline uint8_t ws_get_u8(wStream* s)
{
    uint8_t* p = s->cursor;
    const uint8_t v = ws_detail::load8(p);
    s->cursor = p + 1;
    return v;
}
inline uint16_t ws_get_u16(wStream* s)
{
    uint8_t* p = s->cursor;
    const uint16_t v = ws_detail::load16(p, std::endian::little);
    s->cursor = p + 2;
    return v;
}
inline uint32_t ws_get_u32(wStream* s)
{
    uint8_t* p = s->cursor;
    const uint32_t v = ws_detail::load32(p, std::endian::little);
    s->cursor = p + 4;
    return v;
}
inline uint64_t ws_get_u64(wStream* s)
{
    uint64_t low = ws_get_u32(s);
    return low | (uint64_t(ws_get_u32(s)) << 32);
}
inline int8_t ws_get_i8(wStream* s) { return int8_t(ws_get_u8(s)); }
inline int16_t ws_get_i16(wStream* s) { return int16_t(ws_get_u16(s)); }
inline int32_t ws_get_i32(wStream* s) { return int32_t(ws_get_u32(s)); }
inline int64_t ws_get_i64(wStream* s) { return int64_t(ws_get_u64(s)); }

// Big-endian reads.
inline uint16_t ws_get_u16_be(wStream* s)
{
    uint8_t* p = s->cursor;
    const uint16_t v = ws_detail::load16(p, std::endian::big);
    s->cursor = p + 2;
    return v;
}
inline uint32_t ws_get_u32_be(wStream* s)
{
    uint8_t* p = s->cursor;
    const uint32_t v = ws_detail::load32(p, std::endian::big);
    s->cursor = p + 4;
    return v;
}

// Little-endian writes. Each write stores the cursor from its own copy after the bytes: a store
// into the buffer may alias the stream, and this way the cursor never has to be read back.
inline void ws_put_u8(wStream* s, uint8_t v)
{
    uint8_t* p = s->cursor;
    *p = v;
    s->cursor = p + 1;
}
inline void ws_put_u16(wStream* s, uint16_t v)
{
    uint8_t* p = s->cursor;
    ws_detail::store<uint16_t>(p, v, std::endian::little);
    s->cursor = p + 2;
}
inline void ws_put_u32(wStream* s, uint32_t v)
{
    uint8_t* p = s->cursor;
    ws_detail::store<uint32_t>(p, v, std::endian::little);
    s->cursor = p + 4;
}
inline void ws_put_u64(wStream* s, uint64_t v)
{
    ws_put_u32(s, uint32_t(v));
    ws_put_u32(s, uint32_t(v >> 32));
}
inline void ws_put_i8(wStream* s, int8_t v) { ws_put_u8(s, uint8_t(v)); }
inline void ws_put_i16(wStream* s, int16_t v) { ws_put_u16(s, uint16_t(v)); }
inline void ws_put_i32(wStream* s, int32_t v) { ws_put_u32(s, uint32_t(v)); }
inline void ws_put_i64(wStream* s, int64_t v) { ws_put_u64(s, uint64_t(v)); }

// Big-endian writes.
inline void ws_put_u16_be(wStream* s, uint16_t v)
{
    uint8_t* p = s->cursor;
    ws_detail::store<uint16_t>(p, v, std::endian::big);
    s->cursor = p + 2;
}
inline void ws_put_u32_be(wStream* s, uint32_t v)
{
    uint8_t* p = s->cursor;
    ws_detail::store<uint32_t>(p, v, std::endian::big);
    s->cursor = p + 4;
}

// Blocks.
inline void ws_get_bytes(wStream* s, void* dst, uint64_t n)
{
    if (n) std::memcpy(dst, s->cursor, n);
    s->cursor += n;
}
inline void ws_put_bytes(wStream* s, const void* src, uint64_t n)
{
    uint8_t* p = s->cursor;
    if (n) std::memcpy(p, src, n);
    s->cursor = p + n;
}
inline void ws_put_zeros(wStream* s, uint64_t n)
{
    uint8_t* p = s->cursor;
    if (n) std::memset(p, 0, n);
    s->cursor = p + n;
}
