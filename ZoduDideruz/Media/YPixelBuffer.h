#pragma once
// A decoded picture in one allocation, the stand-in for the platform's pixel buffers and shared
// surfaces: a format code (the media format codes), a size, and per plane an offset and a row
// pitch. Rows start on 64-byte boundaries. Readers lock it read-only to reach the base address;
// the lock can be made to fail, as a platform lock can. The use count tells a producer whether
// a consumer still shows the picture.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <atomic>
#include <cstdint>

class YPixelBuffer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kMaxPlanes = 3;
    static constexpr uint64_t kRowAlignment = 64;
    // Larger pictures are refused (a side of 2^15 pixels is beyond any display).
    static constexpr int64_t kMaxSide = 32768;

    // Null for a format without a known layout (RGB565, RGB555, ARGB, RGBA, RGB24, YV12, 2VUY,
    // NV12 and its video and full range forms 302 and 303 have one), a size outside 1 to
    // kMaxSide or a failed allocation. The pixels are zero.
    static YSmartPtr<YPixelBuffer> pixelBuffer(int32_t format, int64_t width, int64_t height);
    ~YPixelBuffer() override;
    void* cast(YClassName name) const override;

    int32_t format() const { return format_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    int32_t planeCount() const { return planeCount_; }
    // Offset from the base address and bytes per row of a plane; 0 for a plane it has not.
    uint64_t planeOffset(int32_t plane) const;
    uint64_t planePitch(int32_t plane) const;
    uint64_t allocationSize() const { return size_; }

    // 0 and the base address, or -1 (and null) when locking fails. Locks nest.
    YResult lockReadOnly(const uint8_t** base);
    void unlockReadOnly();
    int32_t lockCount() const { return lockCount_.load(); }
    // The pixels for the producer that fills them.
    uint8_t* mutableBaseAddress() { return base_; }

    void incrementUseCount() { useCount_.fetch_add(1); }
    void decrementUseCount() { useCount_.fetch_sub(1); }
    int32_t useCount() const { return useCount_.load(); }

    // Makes every later lock fail (tests).
    void setLockFails(bool fails) { lockFails_.store(fails); }

private:
    YPixelBuffer() = default;
    bool layOut(int32_t format, int64_t width, int64_t height);

    int32_t format_ = 0;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int32_t planeCount_ = 0;
    uint64_t offsets_[kMaxPlanes] = {};
    uint64_t pitches_[kMaxPlanes] = {};
    uint64_t size_ = 0;
    uint8_t* base_ = nullptr;
    std::atomic<int32_t> lockCount_{0};
    std::atomic<int32_t> useCount_{0};
    std::atomic<bool> lockFails_{false};
};
