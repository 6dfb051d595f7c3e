/*
 * Lays out a zeroed picture in one heap block and hands out its planes. pixelBuffer checks the
 * size, lets layOut fill in the pitches, offsets and total size, and only then allocates, because
 * the allocation depends on that total. The destructor frees the block, so the base address is
 * good only while the object lives.
 */
#include "ZoduDideruz/Media/YPixelBuffer.h"

#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include <cstdlib>
#include <cstring>

const YClassName YPixelBuffer::kClassName = "YPixelBuffer";

namespace {

uint64_t alignedPitch(uint64_t bytes)
{
    // Rounds up to the next multiple of 64: for 200 bytes, 263 / 64 gives 4 units, so 256; 256
    // itself stays 256.
    return (bytes + YPixelBuffer::kRowAlignment - 1) / YPixelBuffer::kRowAlignment * YPixelBuffer::kRowAlignment;
}

// Bytes per pixel of the packed formats; 0 for the planar ones and unknown formats.
uint64_t packedPixelBytes(int32_t format)
{
    switch (format) {
    case kYMediaFormatRGB565BE:
    case kYMediaFormatRGB565LE:
    case kYMediaFormatRGB555BE:
    case kYMediaFormatRGB555LE:
    case kYMediaFormat2VUY: return 2;
    case kYMediaFormatRGB24: return 3;
    case kYMediaFormatARGB:
    case kYMediaFormatRGBA: return 4;
    default: return 0;
    }
}

} // namespace

YSmartPtr<YPixelBuffer> YPixelBuffer::pixelBuffer(int32_t format, int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    YSmartPtr<YPixelBuffer> buffer(new YPixelBuffer());
    if (!buffer->layOut(format, width, height)) return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, which holds because each
    // plane is a whole number of aligned rows. The early returns leave base_ null, which free
    // accepts.
    buffer->base_ = static_cast<uint8_t*>(std::aligned_alloc(kRowAlignment, buffer->size_));
    if (!buffer->base_) return nullptr;
    std::memset(buffer->base_, 0, buffer->size_);
    return buffer;
}

bool YPixelBuffer::layOut(int32_t format, int64_t width, int64_t height)
{
    format_ = format;
    width_ = width;
    height_ = height;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    const uint64_t halfW = (w + 1) / 2, halfH = (h + 1) / 2;
    if (const uint64_t pixelBytes = packedPixelBytes(format)) {
        planeCount_ = 1;
        pitches_[0] = alignedPitch(w * pixelBytes);
        size_ = pitches_[0] * h;
        return true;
    }
    // An odd side rounds its chroma up: 5 x 3 pixels have 3 x 2 chroma samples, so with 64-byte
    // pitches U starts at 192, V at 320 and the block takes 448 bytes.
    if (format == kYMediaFormatYV12) {
        planeCount_ = 3;
        pitches_[0] = alignedPitch(w);
        pitches_[1] = pitches_[2] = alignedPitch(halfW);
        offsets_[1] = pitches_[0] * h;
        offsets_[2] = offsets_[1] + pitches_[1] * halfH;
        size_ = offsets_[2] + pitches_[2] * halfH;
        return true;
    }
    // 302 and 303 ('420v', '420f') are NV12 of video and full range.
    if (format == kYMediaFormatNV12 || format == 302 || format == 303) {
        planeCount_ = 2;
        pitches_[0] = alignedPitch(w);
        pitches_[1] = alignedPitch(halfW * 2);
        offsets_[1] = pitches_[0] * h;
        size_ = offsets_[1] + pitches_[1] * halfH;
        return true;
    }
    return false;
}

YPixelBuffer::~YPixelBuffer() { std::free(base_); }

void* YPixelBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint64_t YPixelBuffer::planeOffset(int32_t plane) const
{
    return plane >= 0 && plane < planeCount_ ? offsets_[plane] : 0;
}

uint64_t YPixelBuffer::planePitch(int32_t plane) const
{
    return plane >= 0 && plane < planeCount_ ? pitches_[plane] : 0;
}

YResult YPixelBuffer::lockReadOnly(const uint8_t** base)
{
    if (lockFails_.load()) {
        *base = nullptr;
        return kYResultFail;
    }
    // Only a successful lock counts, so a failed one needs no unlock. The count keeps nobody out:
    // mutableBaseAddress does not look at it.
    lockCount_.fetch_add(1);
    *base = base_;
    return kYResultOK;
}

void YPixelBuffer::unlockReadOnly()
{
    if (lockCount_.load() > 0) lockCount_.fetch_sub(1);
}
