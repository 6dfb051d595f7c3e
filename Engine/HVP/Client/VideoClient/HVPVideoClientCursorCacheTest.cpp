// The video client's cursor cache on its own: a slot keeps the last image stored in it with its
// hot spot and scale, an image of none empties it, and a slot never filled or outside the 32
// (negative, 32 and beyond) shows no image with the hot spot at -1 and a scale of 1.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientCursorCache.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

TEST(HVPVideoClientCursorCache, KeepsEachSlotsLastImageAndNothingOutsideTheCache)
{
    HVPVideoClientCursorCache cache;
    YSmartPtr<YBitmapGeneric> arrow = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    YSmartPtr<YBitmapGeneric> hand = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    cache.store(0, arrow.get(), 3, 5, 2.0);
    cache.store(31, arrow.get(), 1, 1, 1.0);
    cache.store(31, hand.get(), 7, 9, 1.5);
    cache.store(32, hand.get(), 4, 4, 2.0);
    cache.store(-1, hand.get(), 4, 4, 2.0);
    cache.store(5, arrow.get(), 2, 2, 2.0);
    cache.store(5, nullptr, 0, 0, 1.0);

    struct Case {
        int32_t slot;
        YBitmap* image;
        int64_t hotX, hotY;
        double scale;
    };
    const Case cases[] = {
        {0, arrow.get(), 3, 5, 2.0}, {31, hand.get(), 7, 9, 1.5}, {5, nullptr, 0, 0, 1.0},
        {1, nullptr, -1, -1, 1.0},   {32, nullptr, -1, -1, 1.0},  {-1, nullptr, -1, -1, 1.0},
        {1000, nullptr, -1, -1, 1.0},
    };
    for (const Case& c : cases) {
        const HVPVideoClientCursorCache::Entry entry = cache.entry(c.slot);
        EXPECT_EQ(entry.image, c.image) << "slot " << c.slot;
        EXPECT_EQ(entry.hotX, c.hotX) << "slot " << c.slot;
        EXPECT_EQ(entry.hotY, c.hotY) << "slot " << c.slot;
        EXPECT_DOUBLE_EQ(entry.scale, c.scale) << "slot " << c.slot;
    }
}
