/*
 * Checks the plane layout of pixel buffers and the two sample buffers built over them. The lock
 * and use counters of the picture make visible when each wrapper takes and releases its hold.
 * Inner scopes end the wrapper's life early, so the counters can be read after its destructor has
 * run. One buffer locks on the first read, the other only on an explicit call.
 */
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"

#include "ZoduDideruz/Media/YMediaSampleBufferIOSurface.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(YPixelBuffer, PlanesAreAlignedInOneAllocation)
{
    YSmartPtr<YPixelBuffer> yv12 = YPixelBuffer::pixelBuffer(kYMediaFormatYV12, 641, 480);
    ASSERT_TRUE(yv12);
    EXPECT_EQ(yv12->planeCount(), 3);
    // 641 bytes per row round up to the next multiple of 64: 11 * 64 = 704.
    EXPECT_EQ(yv12->planePitch(0), 704u);
    // Half of 641 rounds up to 321, which aligns to 384; rounding down to 320 would give a pitch
    // of 320.
    EXPECT_EQ(yv12->planePitch(1), 384u);
    EXPECT_EQ(yv12->planeOffset(1), 704u * 480);
    EXPECT_EQ(yv12->planeOffset(2), 704u * 480 + 384u * 240);
    // 337920 bytes for the first plane plus two of 92160 make 522240, with no gap between planes.
    EXPECT_EQ(yv12->allocationSize(), 704u * 480 + 2 * 384u * 240);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(yv12->mutableBaseAddress()) % 64, 0u);
    YSmartPtr<YPixelBuffer> rgb = YPixelBuffer::pixelBuffer(kYMediaFormatRGB565LE, 100, 10);
    ASSERT_TRUE(rgb);
    // 100 pixels of 2 bytes are 200, aligned to 256.
    EXPECT_EQ(rgb->planePitch(0), 256u);
    EXPECT_EQ(rgb->planePitch(1), 0u);
    EXPECT_EQ(YPixelBuffer::pixelBuffer(kYMediaFormatNV12, 64, 64)->planeOffset(1), 64u * 64);
    EXPECT_FALSE(YPixelBuffer::pixelBuffer(kYMediaFormatH264, 64, 64));
    EXPECT_FALSE(YPixelBuffer::pixelBuffer(kYMediaFormatARGB, 0, 64));
    EXPECT_FALSE(YPixelBuffer::pixelBuffer(kYMediaFormatARGB, 64, YPixelBuffer::kMaxSide + 1));
}

TEST(YMediaSampleBufferCVPB, BytesLockOncePointAtThePixelsWithLengthZero)
{
    YSmartPtr<YPixelBuffer> picture = YPixelBuffer::pixelBuffer(kYMediaFormatARGB, 16, 16);
    picture->mutableBaseAddress()[5] = 0xAB;
    {
        YSmartPtr<YMediaSampleBufferCVPB> buffer = YMake<YMediaSampleBufferCVPB>(picture.get());
        EXPECT_EQ(picture->lockCount(), 0);
        // This call, not a read of the bytes, is what takes the lock counted next.
        EXPECT_EQ(buffer->length(), 0u);
        EXPECT_EQ(picture->lockCount(), 1);
        EXPECT_EQ(buffer->bytes(), picture->mutableBaseAddress());
        EXPECT_EQ(buffer->bytes()[5], 0xAB);
        EXPECT_EQ(picture->lockCount(), 1); // locked once only
        EXPECT_EQ(buffer->mutableBytes(), nullptr); // its own storage stays empty
        EXPECT_STREQ(buffer->description()->UTF8String(), "YMediaSampleBufferCVPB: ");
        EXPECT_TRUE(YCastPtr<YMediaSampleBuffer>(buffer.get()));
    }
    EXPECT_EQ(picture->lockCount(), 0); // unlocked when it died
    // Only the test's own reference is left, so the wrapper gave back its own.
    EXPECT_EQ(picture->retainCount(), 1);
}

TEST(YMediaSampleBufferIOSurface, BytesOnlyAfterLock)
{
    YSmartPtr<YPixelBuffer> surface = YPixelBuffer::pixelBuffer(kYMediaFormatNV12, 32, 32);
    {
        YSmartPtr<YMediaSampleBufferIOSurface> buffer = YMake<YMediaSampleBufferIOSurface>(surface.get());
        // The constructor raises the use count, before any lock.
        EXPECT_EQ(surface->useCount(), 1);
        EXPECT_EQ(buffer->bytes(), nullptr);
        EXPECT_EQ(buffer->length(), 0u);
        MMediaSampleBufferLocking* locking = YCastPtr<MMediaSampleBufferLocking>(buffer.get());
        ASSERT_TRUE(locking);
        EXPECT_EQ(locking->lock(), 0);
        EXPECT_EQ(buffer->bytes(), surface->mutableBaseAddress());
        EXPECT_EQ(buffer->length(), surface->allocationSize());
        // Unlock does nothing, so the bytes stay readable and the second lock finds the buffer
        // still locked. The lock count therefore stays at 1.
        locking->unlock();
        EXPECT_EQ(buffer->bytes(), surface->mutableBaseAddress());
        EXPECT_EQ(locking->lock(), 0);
        EXPECT_EQ(surface->lockCount(), 1);
        EXPECT_STREQ(buffer->description()->UTF8String(), "YMediaSampleBufferIOSurface");
    }
    EXPECT_EQ(surface->lockCount(), 0);
    EXPECT_EQ(surface->useCount(), 0);
}

TEST(YMediaSampleBufferIOSurface, AFailedLockIsLoggedAndLeavesItUnlocked)
{
    YSmartPtr<YPixelBuffer> surface = YPixelBuffer::pixelBuffer(kYMediaFormatARGB, 8, 8);
    surface->setLockFails(true);
    YSmartPtr<YMediaSampleBufferIOSurface> buffer = YMake<YMediaSampleBufferIOSurface>(surface.get());
    // Created before the failing lock so that its message can be captured.
    halvane::test::LogCapture log;
    EXPECT_EQ(buffer->lock(), -1);
    EXPECT_TRUE(log.contains("YMediaSampleIOSurface", kYLogLevelDebug, "failed to lock"));
    EXPECT_EQ(buffer->bytes(), nullptr);
    EXPECT_EQ(buffer->length(), 0u);
    // The same buffer can be locked once the surface allows it, as a failure leaves no lasting
    // state.
    surface->setLockFails(false);
    EXPECT_EQ(buffer->lock(), 0);
    EXPECT_NE(buffer->bytes(), nullptr);
}
