#pragma once
// The input side of a VNC connection as the protocol reader and the rectangle decoders see it:
// an input stream over the transport's stream with two growable scratch buffers they share (the
// network buffer and the zlib buffer, 2048 bytes each at first).
//
// Small reads are served from a read-ahead of the bytes the inner stream already has, so a
// decoder reading one byte at a time makes no system call per byte; when nothing is there the
// read goes straight to the inner stream for exactly what is missing. The bytes read are the
// same either way. When a stream replaces the inner one (the Apple decryption, which the VNC
// messages plug in), the read-ahead bytes go to it first.
//
// Both buffers grow to the smallest power of two (counting from 8) that holds the request, keep
// their contents and never shrink; they stop at kMaximumBufferSize. A caller may use either as
// scratch only for one rectangle or message, never across a call that may grow it. Only the
// session thread reads; cancel may come from any thread.

#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>
#include <functional>

class RFBNetworkSource : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kInitialBufferSize = 2048;
    // Room for the largest message of any encoding (100,000,000 bytes).
    static constexpr uint64_t kMaximumBufferSize = 128ull * 1024 * 1024;

    // Over the inner stream (retained; may be null).
    explicit RFBNetworkSource(YInputStream* inner);
    ~RFBNetworkSource() override;
    void* cast(YClassName name) const override;

    YInputStream* innerStream() const { return inner_.get(); }

    // Makes the stream that replaces the inner one: over the old inner stream, reading the
    // `length` bytes at `ahead` (already taken from it, valid only during the call) first.
    using InnerStreamMaker =
        std::function<YSmartPtr<YInputStream>(YInputStream* inner, const uint8_t* ahead, uint64_t length)>;

    // From now on every byte is read from the stream the maker returns, which takes over the
    // bytes already read ahead. -1 without an inner stream or when the maker returns none (the
    // inner stream and the read-ahead then stay).
    YResult replaceInnerStream(const InnerStreamMaker& make);

    // Exactly n bytes into the destination: 0, or the inner stream's code (-2, -3, -103, ...);
    // -1 without an inner stream. 0 bytes return 0 at once.
    YResult readExactly(void* destination, uint64_t n);
    // Exactly n bytes into the network buffer, growing it first when `grow` is set; -4 when the
    // buffer cannot hold n bytes.
    YResult readIntoBuffer(uint64_t n, bool grow);

    // 0, or -4 ("Overflow") when n is above kMaximumBufferSize or the memory cannot be had (the
    // old buffer stays).
    YResult ensureBufferCapacity(uint64_t n);
    YResult ensureZlibBufferCapacity(uint64_t n);
    // Allocates the zlib buffer when there is none yet; otherwise changes nothing.
    void allocateZlibBuffer(uint64_t size);
    uint8_t* buffer() const { return buffer_; }
    uint64_t bufferCapacity() const { return bufferCapacity_; }
    uint8_t* zlibBuffer() const { return zlibBuffer_; }
    uint64_t zlibBufferCapacity() const { return zlibBufferCapacity_; }

    // Passed to the inner stream (read-ahead bytes first); -1 without an inner stream.
    YResult waitForBytes(double seconds) override;
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YResult readFully(void* buffer, uint64_t length, uint64_t* count) override;
    void cancel() override;

private:
    uint64_t takeAhead(uint8_t* destination, uint64_t n);
    YResult fillAhead();

    YSmartPtr<YInputStream> inner_;
    uint8_t* buffer_ = nullptr;
    uint64_t bufferCapacity_ = 0;
    uint8_t* zlibBuffer_ = nullptr;
    uint64_t zlibBufferCapacity_ = 0;
    uint8_t* ahead_ = nullptr;
    uint64_t aheadStart_ = 0;
    uint64_t aheadEnd_ = 0;
};
