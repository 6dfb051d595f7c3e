#pragma once
// Removes the chunked transfer coding from a body read from a source stream (the connection
// after a response head): size lines and line ends are dropped, only chunk data is passed on,
// and the stream ends at the last chunk. It takes from the source exactly the bytes of the
// chunked body, so a following response on the same connection stays unread; chunk data is read
// from the source in one read per call (as much as the caller's buffer takes), everything else a
// byte at a time, which is cheap over a read-ahead buffer.
//
// A chunk extension (";name=value", or after a blank) is skipped. Trailer fields are not
// accepted. Results: -1 a malformed line end or an empty size, -4 a size above 7fffffff, the
// source's failures (-103 in mid-body) with the count of the bytes decoded before them.

#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>

class YHTTPChunkedInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPChunkedInputStream() = default;
    explicit YHTTPChunkedInputStream(YInputStream* source);
    void* cast(YClassName name) const override;

    // Starts a size line over the source; one stream decodes one body.
    YResult setSourceStream(YInputStream* source);

    // 0 at once at the end (so a reader comes to the end result), else the source's wait.
    YResult waitForBytes(double seconds) override;
    // Decoded bytes: 0 with the count (possibly none while the source has nothing), -103 after
    // the last chunk, or a failure.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    bool isAtEnd() const;

private:
    enum State : int32_t {
        kSizeDigits = 0,
        kSizeRest = 1,
        kSizeLineFeed = 2,
        kData = 3,
        kDataReturn = 4,
        kDataLineFeed = 5
    };
    // Acts on one byte of a size line or line end: 0, or -1 / -4.
    YResult takeByte(uint8_t byte, bool* ended);
    YResult endSizeLine();

    YSmartPtr<YInputStream> source_;
    bool atEnd_ = false;
    int32_t state_ = kSizeDigits;
    // The size line's digits so far, and whether it had any or went past 7fffffff.
    int64_t size_ = 0;
    bool sizeHasDigits_ = false;
    bool sizeOverflow_ = false;
    int32_t remaining_ = -1;
    bool lastChunk_ = false;
};
