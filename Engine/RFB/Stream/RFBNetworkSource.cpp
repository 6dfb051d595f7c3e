/*
 * Serves exact-length reads in up to three steps: bytes left in the read-ahead, one refill of it
 * when less than 16 KiB is still missing, then a full read from the inner stream straight into the
 * caller's memory. The read-ahead is the window from aheadStart_ to aheadEnd_ in a fixed block; it
 * must be used up before the inner stream is read, or bytes would come out of order. The two
 * scratch buffers grow separately, and growing may move them, so pointers to them must be fetched
 * again afterwards.
 */
#include "Engine/RFB/Stream/RFBNetworkSource.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdlib>
#include <cstring>

const YClassName RFBNetworkSource::kClassName = "RFBNetworkSource";

namespace {

constexpr const char* kRFBNetworkSourceTag = "RFBNetworkSource";
// Reads shorter than this may be served from the read-ahead; longer ones go straight through.
constexpr uint64_t kReadAheadSize = 16 * 1024;

// The growth rule of both buffers: 8, doubled until it holds n.
uint64_t grownCapacity(uint64_t n)
{
    // For n = 5000 this doubles 8 ten times and gives 8192. The caller must have limited n: near
    // the top of the 64-bit range the doubling would wrap to 0 and never end.
    uint64_t capacity = 8;
    while (capacity < n)
        capacity *= 2;
    return capacity;
}

// Grows one buffer; the old block stays when the new one cannot be had.
YResult growBuffer(uint8_t** block, uint64_t* capacity, uint64_t n)
{
    if (n <= *capacity) return kYResultOK;
    if (n > RFBNetworkSource::kMaximumBufferSize) return kYResultOverflow;
    uint64_t size = grownCapacity(n);
    // The result goes into its own variable because a failed realloc leaves the old block valid.
    // With a null block realloc allocates afresh, so a buffer that could not be had at
    // construction gets another chance here.
    auto* grown = static_cast<uint8_t*>(std::realloc(*block, size));
    if (!grown) return kYResultOverflow;
    *block = grown;
    *capacity = size;
    return kYResultOK;
}

} // namespace

RFBNetworkSource::RFBNetworkSource(YInputStream* inner) : inner_(inner)
{
    // When the memory cannot be had, the capacity stays 0, which makes the next request for room
    // try again.
    buffer_ = static_cast<uint8_t*>(std::malloc(kInitialBufferSize));
    if (buffer_) bufferCapacity_ = kInitialBufferSize;
    allocateZlibBuffer(kInitialBufferSize);
    ahead_ = static_cast<uint8_t*>(std::malloc(kReadAheadSize));
}

RFBNetworkSource::~RFBNetworkSource()
{
    std::free(buffer_);
    std::free(zlibBuffer_);
    std::free(ahead_);
}

void* RFBNetworkSource::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

// Buffers --------------------------------------------------------------------------------------

void RFBNetworkSource::allocateZlibBuffer(uint64_t size)
{
    if (zlibBuffer_) {
        YLog(kRFBNetworkSourceTag, this, kYLogLevelDebug, "zlib buffer already allocated.");
        return;
    }
    // malloc(0) may return null, which would look like a failure, so one byte is asked for; the
    // recorded capacity is still 0.
    zlibBuffer_ = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (!zlibBuffer_) return;
    zlibBufferCapacity_ = size;
    YLog(kRFBNetworkSourceTag, this, kYLogLevelDebug, "zlib buffer allocated, size %ld.", static_cast<long>(size));
}

YResult RFBNetworkSource::ensureBufferCapacity(uint64_t n)
{
    if (n <= bufferCapacity_) return kYResultOK;
    YResult result = growBuffer(&buffer_, &bufferCapacity_, n);
    if (result == kYResultOK)
        YLog(kRFBNetworkSourceTag, this, kYLogLevelDebug, "network buffer reallocated, length %d",
             static_cast<int>(bufferCapacity_));
    return result;
}

YResult RFBNetworkSource::ensureZlibBufferCapacity(uint64_t n)
{
    if (n <= zlibBufferCapacity_) return kYResultOK;
    YResult result = growBuffer(&zlibBuffer_, &zlibBufferCapacity_, n);
    if (result == kYResultOK)
        YLog(kRFBNetworkSourceTag, this, kYLogLevelDebug, "zlib buffer reallocated, size %ld (%p - %p).",
             static_cast<long>(zlibBufferCapacity_), static_cast<void*>(zlibBuffer_),
             static_cast<void*>(zlibBuffer_ + zlibBufferCapacity_));
    return result;
}

// Reading --------------------------------------------------------------------------------------

uint64_t RFBNetworkSource::takeAhead(uint8_t* destination, uint64_t n)
{
    uint64_t available = aheadEnd_ - aheadStart_;
    uint64_t taken = n < available ? n : available;
    if (taken == 0) return 0;
    std::memcpy(destination, ahead_ + aheadStart_, taken);
    aheadStart_ += taken;
    if (aheadStart_ == aheadEnd_) aheadStart_ = aheadEnd_ = 0;
    return taken;
}

// Takes what the inner stream has now, without waiting. 0 (possibly with nothing taken), or
// the inner stream's failure.
YResult RFBNetworkSource::fillAhead()
{
    // Without the block there is no read-ahead, and readExactly goes on to the inner stream.
    if (!ahead_) return kYResultOK;
    uint64_t got = 0;
    YResult result = inner_->read(ahead_, kReadAheadSize, &got);
    if (got > kReadAheadSize) got = kReadAheadSize;
    // The block is overwritten from its start, so this may run only when the window is empty. In
    // readExactly it is, because takeAhead has just left part of the request unmet.
    aheadStart_ = 0;
    aheadEnd_ = got;
    // Neither code is a failure yet: the bytes got may be enough, and if not, the full read that
    // follows meets the same condition and reports it.
    if (result == kYResultSocketEmpty || result == kYResultEOF) return kYResultOK;
    return result < 0 ? result : kYResultOK;
}

YResult RFBNetworkSource::readExactly(void* destination, uint64_t n)
{
    if (n == 0) return kYResultOK;
    // Checked before the read-ahead, so bytes already held are not given out after a cancel. A
    // request for 0 bytes succeeds even then.
    if (isCancelled()) return kYResultCancelled;
    if (!inner_) return kYResultFail;
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t taken = takeAhead(out, n);
    out += taken;
    n -= taken;
    if (n == 0) return kYResultOK;
    // With 100 bytes held, a request for 500 takes those, refills, and takes up to 400 more. A
    // request for 20000 with nothing held skips the refill and its extra copy.
    if (n < kReadAheadSize) {
        YResult filled = fillAhead();
        if (filled < 0) return filled;
        taken = takeAhead(out, n);
        out += taken;
        n -= taken;
        if (n == 0) return kYResultOK;
    }
    uint64_t count = 0;
    // If this fails, bytes already copied from the read-ahead are gone from it, so the same read
    // cannot simply be repeated.
    return inner_->readFully(out, n, &count);
}

YResult RFBNetworkSource::readIntoBuffer(uint64_t n, bool grow)
{
    if (grow) {
        YResult result = ensureBufferCapacity(n);
        if (result < 0) return result;
    } else if (n > bufferCapacity_) {
        return kYResultOverflow;
    }
    return readExactly(buffer_, n);
}

YResult RFBNetworkSource::waitForBytes(double seconds)
{
    if (!inner_) return kYResultFail;
    // Bytes held here have already left the inner stream; waiting there could time out although
    // data is at hand.
    if (aheadEnd_ > aheadStart_) return kYResultOK;
    return inner_->waitForBytes(seconds);
}

YResult RFBNetworkSource::read(void* buffer, uint64_t length, uint64_t* count)
{
    if (!inner_) return kYResultFail;
    // May give less than asked: with 3 bytes held and a length of 10, the count is 3 and the inner
    // stream is not touched.
    if (length > 0 && aheadEnd_ > aheadStart_) {
        uint64_t taken = takeAhead(static_cast<uint8_t*>(buffer), length);
        if (count) *count = taken;
        return kYResultOK;
    }
    return inner_->read(buffer, length, count);
}

YResult RFBNetworkSource::readFully(void* buffer, uint64_t length, uint64_t* count)
{
    YResult result = readExactly(buffer, length);
    // All or nothing: after a failure the count is 0 even if some bytes reached the buffer.
    if (count) *count = result == kYResultOK ? length : 0;
    return result;
}

YResult RFBNetworkSource::replaceInnerStream(const InnerStreamMaker& make)
{
    if (!inner_ || !make) return kYResultFail;
    // The read-ahead may already hold bytes meant for the new stream; they must not be lost at the switch.
    YSmartPtr<YInputStream> replacement = make(inner_.get(), ahead_ + aheadStart_, aheadEnd_ - aheadStart_);
    if (!replacement) return kYResultFail;
    // The window is emptied only once a replacement exists, so a maker that fails loses no bytes.
    aheadStart_ = aheadEnd_ = 0;
    inner_ = replacement;
    return kYResultOK;
}

void RFBNetworkSource::cancel()
{
    // Marking this source makes later reads fail at the start of readExactly; passing the cancel
    // on ends a read that waits in the inner stream.
    YInputStream::cancel();
    if (inner_) inner_->cancel();
}
