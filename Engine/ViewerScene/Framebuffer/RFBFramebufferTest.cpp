/*
 * Checks the framebuffer's pixels, sizes and changed rectangle against values worked out by hand.
 * The pixel tests start from a bitmap filled with a known byte, write through the public methods
 * and read the raw memory back, so they see stray writes as well as wrong colours. The table of
 * write cases runs in all four formats; the other tests cover clipping, format changes, refused
 * sizes and the hand-over of the changed rectangle. Waiting is tested with a second thread and a
 * clock that the test moves, so no real second has to pass.
 */
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Differs from the colours expected in the write table, so a missing write shows. Where the table
// does expect 0xEEEE, it means that nothing was written.
constexpr uint8_t kUntouched = 0xEE;
// The format's value also indexes WriteCase::first and second, whose columns stand in this same
// order.
const YBitmapPixelFormat kFormats[] = {kYBitmapFormatRGBA32, kYBitmapFormatRGB555, kYBitmapFormatBGRA32,
                                       kYBitmapFormatRGB565};

// A framebuffer that owns its bitmap, with each byte set to the fill pattern. The fill has to come
// after the sizing, because sizing does not keep old pixels and byteCount depends on it.
YSmartPtr<RFBFramebuffer> makeFramebuffer(YBitmapPixelFormat format, int64_t width, int64_t height)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(format);
    EXPECT_EQ(framebuffer->setPhysicalSize(width, height), kYResultOK);
    std::memset(framebuffer->pixelData(), kUntouched, static_cast<size_t>(framebuffer->byteCount()));
    return framebuffer;
}

uint32_t pixelAt(RFBFramebuffer* framebuffer, int64_t x, int64_t y)
{
    int64_t size = YBitmapBytesPerPixel(framebuffer->pixelFormat());
    // Steps down by rowBytes rather than width times pixel size, since rows may be padded.
    const uint8_t* at = framebuffer->pixelData() + y * framebuffer->rowBytes() + x * size;
    uint32_t value = 0;
    // A 16-bit pixel fills the low half of the zeroed value on a little-endian machine; memcpy
    // also avoids a misaligned read.
    std::memcpy(&value, at, static_cast<size_t>(size));
    return value;
}

// Every pixel outside the given ones still holds the fill pattern.
void expectOnlyTouched(RFBFramebuffer* framebuffer, const std::vector<YIntPoint>& touched)
{
    YIntSize extent = framebuffer->size();
    // The fill byte as one whole pixel, four or two bytes wide, to match what pixelAt returns.
    uint32_t untouched = YBitmapIs32Bit(framebuffer->pixelFormat()) ? 0xEEEEEEEEu : 0xEEEEu;
    for (int64_t y = 0; y < extent.height; ++y)
        for (int64_t x = 0; x < extent.width; ++x) {
            bool listed = false;
            for (const YIntPoint& p : touched)
                listed = listed || (p.x == x && p.y == y);
            if (!listed) {
                EXPECT_EQ(pixelAt(framebuffer, x, y), untouched) << "at " << x << "," << y;
            }
        }
}

// One pixel write and what it must leave in memory for each format, as raw pixel values in that
// format's own layout.
struct WriteCase {
    const char* name;
    std::function<void(RFBFramebuffer*)> write;
    // Per format 0..3: the first written pixel, then the second (for two-pixel writes).
    uint32_t first[4];
    // Compared only when twoPixels is set; the one-pixel cases leave it at zero.
    uint32_t second[4];
    bool twoPixels;
};

// Each write lands at (1, 1): an odd x, so 16-bit writes start on half a 32-bit word.
const uint8_t kByte9D[] = {0x9D};
// Little-endian bytes of the pixel 0xA310, so the copy and fillRect16 must give the same results.
const uint8_t kPixelA310[] = {0x10, 0xA3};
// The first three bytes of kWord; the missing fourth is what copyPixels24 replaces with 255.
const uint8_t kBytes24[] = {0x44, 0x33, 0x22};
// 0x11223344 in little-endian order, the same pixel that the 32-bit fill gets as a number.
const uint8_t kWord[] = {0x44, 0x33, 0x22, 0x11};
// Bit 7 set and bit 6 clear: a white pixel, then a black one.
const uint8_t kMono[] = {0x80};
// High nibble 10 is the first pixel, low nibble 3 the second.
const uint8_t kGrey[] = {0xA3};
const YIntRect kOne{1, 1, 1, 1};
const YIntRect kTwo{1, 1, 2, 1};

// Columns are RGBA32, RGB555, BGRA32 and RGB565. The 16-bit values keep the top bits of each
// channel: (160, 96, 128) is 20, 12, 16 in RGB555, packed as 0x5190, and 20, 24, 16 in RGB565,
// packed as 0xA310. Going the other way, low bits are filled from the high ones: red 20 becomes 20
// * 8 + 20 / 4 = 165, or 0xA5. A fill and a copy of the same pixel share their numbers, which
// holds the two paths together.
const WriteCase kWriteCases[] = {
    // BGR233 0x9D: r 5, g 3, b 2 -> (160, 96, 128).
    {"fillRect8",
     [](RFBFramebuffer* f) { f->fillRect8(0x9D, kOne); },
     {0xFF8060A0, 0x5190, 0xFFA06080, 0xA310},
     {},
     false},
    {"copyPixels8",
     [](RFBFramebuffer* f) { f->copyPixels8(kByte9D, kOne); },
     {0xFF8060A0, 0x5190, 0xFFA06080, 0xA310},
     {},
     false},
    // 0xA310 read as RGB565 on 32-bit formats (replicated low bits), stored as is on 16-bit ones.
    {"fillRect16",
     [](RFBFramebuffer* f) { f->fillRect16(0xA310, kOne); },
     {0xFF8461A5, 0xA310, 0xFFA56184, 0xA310},
     {},
     false},
    {"copyPixels16",
     [](RFBFramebuffer* f) { f->copyPixels16(kPixelA310, kOne); },
     {0xFF8461A5, 0xA310, 0xFFA56184, 0xA310},
     {},
     false},
    // A raw 32-bit pixel: unchanged on 32-bit formats, read as RGBA (R 0x44, G 0x33, B 0x22) and
    // packed on 16-bit ones.
    {"fillRectPixel",
     [](RFBFramebuffer* f) { f->fillRectPixel(0x11223344, kOne); },
     {0x11223344, 0x20C4, 0x11223344, 0x4184},
     {},
     false},
    {"copyPixels32",
     [](RFBFramebuffer* f) { f->copyPixels32(kWord, kOne); },
     {0x11223344, 0x20C4, 0x11223344, 0x4184},
     {},
     false},
    {"fillRectRGBA",
     [](RFBFramebuffer* f) { f->fillRectRGBA(0x11223344, kOne); },
     {0x11223344, 0x20C4, 0x11443322, 0x4184},
     {},
     false},
    {"copyPixelsRGBA",
     [](RFBFramebuffer* f) { f->copyPixelsRGBA(kWord, kOne); },
     {0x11223344, 0x20C4, 0x11443322, 0x4184},
     {},
     false},
    // BGRA bytes 44 33 22 11: blue 0x44, green 0x33, red 0x22.
    {"copyPixelsBGRA",
     [](RFBFramebuffer* f) { f->copyPixelsBGRA(kWord, 1, kOne); },
     {0x11443322, 0x10C8, 0x11223344, 0x2188},
     {},
     false},
    // Three bytes in the framebuffer's own order, alpha added; nothing on 16-bit formats.
    {"copyPixels24",
     [](RFBFramebuffer* f) { f->copyPixels24(kBytes24, kOne); },
     {0xFF223344, 0xEEEE, 0xFF223344, 0xEEEE},
     {},
     false},
    {"drawMono",
     [](RFBFramebuffer* f) { f->drawMono(kMono, kTwo); },
     {0xFFFFFFFF, 0x7FFF, 0xFFFFFFFF, 0xFFFF},
     {0xFF000000, 0x0000, 0xFF000000, 0x0000},
     true},
    // Levels 10 and 3 become 160 and 48.
    {"drawGray4",
     [](RFBFramebuffer* f) { f->drawGray4(kGrey, kTwo); },
     {0xFFA0A0A0, 0x5294, 0xFFA0A0A0, 0xA514},
     {0xFF303030, 0x18C6, 0xFF303030, 0x3186},
     true},
};

TEST(RFBFramebuffer, EveryWriteInEveryFormat)
{
    for (const WriteCase& c : kWriteCases)
        for (YBitmapPixelFormat format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format));
            // 4 by 3 leaves untouched pixels on each side of a write at (1, 1), even one two
            // pixels wide, so a spill in any direction is seen.
            YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(format, 4, 3);
            c.write(framebuffer.get());
            EXPECT_EQ(pixelAt(framebuffer.get(), 1, 1), c.first[format]);
            if (c.twoPixels) {
                EXPECT_EQ(pixelAt(framebuffer.get(), 2, 1), c.second[format]);
            }
            // The whole written area is listed even where the expected value is the fill pattern;
            // such pixels were already compared above.
            std::vector<YIntPoint> touched{{1, 1}};
            if (c.twoPixels) touched.push_back({2, 1});
            expectOnlyTouched(framebuffer.get(), touched);
        }
}

TEST(RFBFramebuffer, SixteenBitFillsOfOddRunsWriteTheirPixelsOnly)
{
    for (YBitmapPixelFormat format : {kYBitmapFormatRGB555, kYBitmapFormatRGB565}) {
        YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(format, 8, 2);
        // Three pixels from x = 1 cover the second half of one 32-bit word and the whole of the
        // next, so a fill working in words must handle the odd start without touching x = 0 or x =
        // 4.
        framebuffer->fillRect16(0x1234, YIntRect{1, 0, 3, 1});
        EXPECT_EQ(pixelAt(framebuffer.get(), 1, 0), 0x1234u);
        EXPECT_EQ(pixelAt(framebuffer.get(), 2, 0), 0x1234u);
        EXPECT_EQ(pixelAt(framebuffer.get(), 3, 0), 0x1234u);
        expectOnlyTouched(framebuffer.get(), {{1, 0}, {2, 0}, {3, 0}});
    }
}

TEST(RFBFramebuffer, CopiesReachingPastTheBitmapAreClipped)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 4, 3);
    // 3 by 2 source at (2, 2): only (2, 2) and (3, 2) are inside; rows still advance by 3 pixels.
    std::vector<uint32_t> source{1, 2, 3, 4, 5, 6};
    framebuffer->copyPixels32(reinterpret_cast<const uint8_t*>(source.data()), YIntRect{2, 2, 3, 2});
    EXPECT_EQ(pixelAt(framebuffer.get(), 2, 2), 1u);
    EXPECT_EQ(pixelAt(framebuffer.get(), 3, 2), 2u);
    expectOnlyTouched(framebuffer.get(), {{2, 2}, {3, 2}});
    // Starting left of and above the bitmap: the source's inner part lands at (0, 0).
    framebuffer->copyPixels32(reinterpret_cast<const uint8_t*>(source.data()), YIntRect{-1, -1, 3, 2});
    // Source row 0 falls above the bitmap and column 0 to its left, so of the second row 4, 5, 6
    // only 5 and 6 land. A copy that clipped without advancing the source would put 1 here.
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 0), 5u);
    EXPECT_EQ(pixelAt(framebuffer.get(), 1, 0), 6u);
    // Only (3, 2) of this 100 by 100 fill lies inside. It held 2 from the first copy, so 7 proves
    // the fill.
    framebuffer->fillRectPixel(7, YIntRect{3, 2, 100, 100});
    EXPECT_EQ(pixelAt(framebuffer.get(), 3, 2), 7u);
}

TEST(RFBFramebuffer, BlockCopiesRefuseNegativeCoordinates)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 16, 16);
    // Marks the top left block; the other three quarters keep the fill pattern and show any copy
    // that was not refused.
    framebuffer->fillRectPixel(0x01020304, YIntRect{0, 0, 8, 8});
    // Each of the four coordinates is negative once while the others are valid, so each check is
    // needed for its own row.
    const int16_t cases[][4] = {{-1, 0, 8, 8}, {0, -1, 8, 8}, {0, 0, -8, 8}, {0, 0, 8, -1}};
    for (const auto& c : cases) {
        framebuffer->copyBlock8x8(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(pixelAt(framebuffer.get(), 8, 8), 0xEEEEEEEEu);
        EXPECT_EQ(pixelAt(framebuffer.get(), 0, 8), 0xEEEEEEEEu);
    }
    framebuffer->copyBlockFromAbove(0, 4); // y - 8 is negative
    framebuffer->copyBlockFromAbove(-8, 8);
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 8), 0xEEEEEEEEu);
    // Row 4 belongs to the marked block, so it must still hold the mark after the refused copy.
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 4), 0x01020304u);

    framebuffer->copyBlock8x8(0, 0, 8, 8);
    EXPECT_EQ(pixelAt(framebuffer.get(), 8, 8), 0x01020304u);
    // The far corner of the destination block; with (8, 8) it shows that all 8 rows and columns
    // were reached.
    EXPECT_EQ(pixelAt(framebuffer.get(), 15, 15), 0x01020304u);
    // Rows 0 to 7 go to rows 8 to 15, directly below, so source and destination do not overlap.
    framebuffer->copyBlockFromAbove(0, 8);
    EXPECT_EQ(pixelAt(framebuffer.get(), 7, 15), 0x01020304u);
    // The source is copied, not moved.
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 7), 0x01020304u);
}

TEST(RFBFramebuffer, SwitchingFormatKeepsThePictureConverted)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 5, 4);
    framebuffer->fillRectRGBA(0xFF0000FF, YIntRect{0, 0, 5, 4}); // red
    framebuffer->fillRectRGBA(0xFFFF0000, YIntRect{1, 1, 2, 2}); // blue
    // The bitmap is replaced here, so the colours read below have gone through a conversion: full
    // red becomes 0xF800 and full blue 0x001F.
    framebuffer->setInternalFormat(kYBitmapFormatRGB565);
    EXPECT_EQ(framebuffer->pixelFormat(), kYBitmapFormatRGB565);
    EXPECT_EQ(framebuffer->size(), (YIntSize{5, 4}));
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 0), 0xF800u);
    EXPECT_EQ(pixelAt(framebuffer.get(), 1, 1), 0x001Fu);
    // The last pixel of the blue square, which spans (1, 1) to (2, 2); (4, 3) is the last of the
    // picture and still red.
    EXPECT_EQ(pixelAt(framebuffer.get(), 2, 2), 0x001Fu);
    EXPECT_EQ(pixelAt(framebuffer.get(), 4, 3), 0xF800u);
}

TEST(RFBFramebuffer, TheCurrentFormatChangesNothing)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatBGRA32, 4, 4);
    // Kept to compare identity: equal pixels alone would not tell an untouched bitmap from a
    // converted copy.
    YBitmap* before = framebuffer->bitmap();
    framebuffer->fillRectPixel(0x12345678, YIntRect{0, 0, 4, 4});
    halvane::test::LogCapture log;
    framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
    EXPECT_EQ(framebuffer->bitmap(), before);
    EXPECT_EQ(pixelAt(framebuffer.get(), 3, 3), 0x12345678u);
    EXPECT_FALSE(log.contains("RFBFramebuffer", kYLogLevelDebug, "copying old bitmap"));
    // The request is logged before the early return, so this line appears even though nothing is
    // copied.
    EXPECT_TRUE(log.contains("RFBFramebuffer", kYLogLevelDebug, "setInternalFormat(): format = 2."));
}

TEST(RFBFramebuffer, WithoutABitmap)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    EXPECT_EQ(framebuffer->pixelFormat(), -1);
    EXPECT_EQ(framebuffer->size(), (YIntSize{0, 0}));
    // Succeeds with nothing to size; the numbers are only remembered.
    EXPECT_EQ(framebuffer->setPhysicalSize(30, 20), kYResultOK);
    EXPECT_EQ(framebuffer->physicalWidth(), 30);
    // The stored size sizes the first bitmap.
    framebuffer->setInternalFormat(kYBitmapFormatRGB555);
    EXPECT_EQ(framebuffer->size(), (YIntSize{30, 20}));
    framebuffer->fillRect16(1, YIntRect{0, 0, 1, 1}); // writes go to the new bitmap
    EXPECT_EQ(pixelAt(framebuffer.get(), 0, 0), 1u);
}

// A bitmap whose storage can never be had.
class UnallocatableBitmap : public YBitmap {
public:
    // Fails as an allocation would. What setPhysicalSize goes by is the null from pixels() below.
    YResult setSize(int64_t, int64_t) override { return kYResultFail; }
    int64_t bytesPerPixel() const override { return 4; }
    int64_t bytesPerRow() const override { return 0; }
    uint8_t* pixelsOfRow(int64_t) const override { return nullptr; }
    uint8_t* pixels() const override { return nullptr; }
    YIntSize size() const override { return {}; }
    int64_t dataSize() const override { return -1; }
};

TEST(RFBFramebuffer, SetPhysicalSizeFailuresKeepTheNewSize)
{
    // A policy other than 0, so the bitmap attached next is never replaced.
    auto framebuffer = YMake<RFBFramebuffer>(2);
    auto bitmap = YMake<UnallocatableBitmap>();
    framebuffer->setBitmap(bitmap.get());
    framebuffer->setInternalFormat(kYBitmapFormatRGB565); // the owner's bitmap stays
    EXPECT_EQ(framebuffer->bitmap(), bitmap.get());
    EXPECT_EQ(framebuffer->setPhysicalSize(640, 480), kYResultFail);
    EXPECT_EQ(framebuffer->physicalWidth(), 640);
    EXPECT_EQ(framebuffer->physicalHeight(), 480);

    // A server's 65535 by 65535 is refused before any allocation; the old pixels stay usable.
    YSmartPtr<RFBFramebuffer> own = makeFramebuffer(kYBitmapFormatRGBA32, 10, 10);
    // Both sides too large, each side alone one above the limit of 16384, and a negative side.
    for (YIntSize size : {YIntSize{65535, 65535}, YIntSize{16385, 1}, YIntSize{1, 16385}, YIntSize{-1, 10}}) {
        EXPECT_EQ(own->setPhysicalSize(size.width, size.height), kYResultFail);
        EXPECT_EQ(own->physicalWidth(), size.width);
        EXPECT_EQ(own->physicalHeight(), size.height);
        // The stored size follows the request while the bitmap keeps its own, so the two differ
        // after a refusal.
        EXPECT_EQ(own->size(), (YIntSize{10, 10}));
    }
    own->fillRectPixel(5, YIntRect{0, 0, 100, 100});
    EXPECT_EQ(pixelAt(own.get(), 9, 9), 5u);
    // Exactly the limit is accepted. A height of 2 keeps the test small: 16384 * 2 * 4 bytes is
    // 128 KiB.
    EXPECT_EQ(own->setPhysicalSize(16384, 2), kYResultOK);
    EXPECT_EQ(own->size(), (YIntSize{16384, 2}));
}

TEST(RFBFramebuffer, ChangedRectangle)
{
    struct Case {
        std::vector<YIntRect> added;
        YIntRect expected;
    };
    // Each case adds its rectangles in order to a 100 by 100 bitmap. The second joins right edges
    // 15 and 60 and bottom edges 15 and 70 into {10, 10, 50, 60}; the fourth reaches 120 and loses
    // 20 of its width.
    const Case cases[] = {
        {{{10, 10, 5, 5}}, {10, 10, 5, 5}},
        {{{10, 10, 5, 5}, {50, 60, 10, 10}}, {10, 10, 50, 60}},
        {{{-5, -5, 20, 20}}, {0, 0, 20, 20}},
        {{{90, 0, 30, 10}}, {90, 0, 10, 10}},
        {{{0, 95, 10, 10}}, {0, 95, 10, 5}},
        // An empty rectangle's origin still widens the box.
        {{{10, 10, 5, 5}, {40, 40, 0, 0}}, {10, 10, 30, 30}},
        // Wholly beyond the bitmap: nothing is left.
        {{{150, 150, 10, 10}}, {150, 150, 0, 0}},
    };
    for (const Case& c : cases) {
        // New for each case, because the rectangle would otherwise go on growing from the case
        // before.
        YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 100, 100);
        for (YIntRect r : c.added)
            framebuffer->addDirtyRect(r);
        EXPECT_EQ(framebuffer->dirtyRect(), c.expected);
        EXPECT_EQ(framebuffer->hasDirtyRect(), c.expected.width > 0);
    }
}

TEST(RFBFramebuffer, TakeDirtyRectEmptiesIt)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 100, 100);
    // Taking when nothing has changed is allowed and gives an empty rectangle.
    EXPECT_EQ(framebuffer->takeDirtyRect(), (YIntRect{}));
    framebuffer->addDirtyRect({1, 2, 3, 4});
    EXPECT_EQ(framebuffer->takeDirtyRect(), (YIntRect{1, 2, 3, 4}));
    EXPECT_FALSE(framebuffer->hasDirtyRect());
    framebuffer->addDirtyRect({50, 50, 5, 5}); // after the take: stays for the next one
    EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{50, 50, 5, 5}));
    EXPECT_EQ(framebuffer->takeDirtyRect(), (YIntRect{50, 50, 5, 5}));
    framebuffer->addDirtyRect({5, 5, 5, 5});
    framebuffer->clearDirtyRect();
    EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{}));
}

// A writer waits for the changed rectangle to be taken: at once without one, until another
// thread takes it, and no longer than its bound (the test clock's).
TEST(RFBFramebuffer, AWaitForTheChangesToBeTakenEndsWithTheTakeOrItsBound)
{
    halvane::test::FakeClock clock;
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 100, 100);
    // Nothing has changed yet, so the wait is over at once although the test clock has not moved.
    EXPECT_TRUE(framebuffer->waitUntilChangesTaken(1.0));

    framebuffer->addDirtyRect({1, 2, 3, 4});
    // Atomic, because the writer threads set them while this thread may read them.
    std::atomic<bool> waited{false}, result{false};
    std::thread writer([&] {
        result = framebuffer->waitUntilChangesTaken(1.0);
        waited = true;
    });
    // The take may come before or after the writer starts waiting. It returns true in both orders,
    // as the rectangle is empty either way.
    EXPECT_EQ(framebuffer->takeDirtyRect(), (YIntRect{1, 2, 3, 4}));
    writer.join();
    EXPECT_TRUE(result);

    framebuffer->addDirtyRect({1, 2, 3, 4});
    // Cleared for the second thread; the loop below stops on it too, in case the wait ends early.
    waited = false;
    std::thread late([&] {
        result = framebuffer->waitUntilChangesTaken(1.0);
        waited = true;
    });
    // The bound passes on the test clock; nobody takes the rectangle.
    const uint64_t reads = clock.reads();
    while (!waited && clock.reads() == reads) std::this_thread::yield();
    // 1.5 seconds is past the bound of 1.0. An advance made before the wait had taken its starting
    // time would not count towards it, hence the loop that first looks for a read of the clock.
    clock.advanceSeconds(1.5);
    late.join();
    EXPECT_FALSE(result);
    // Running out of time leaves the rectangle for a later take.
    EXPECT_TRUE(framebuffer->hasDirtyRect());
}

TEST(RFBFramebuffer, DirtyRectUnscaledDividesAndClamps)
{
    YSmartPtr<RFBFramebuffer> framebuffer = makeFramebuffer(kYBitmapFormatRGBA32, 200, 200);
    // 21 + 179 is exactly 200, so the bitmap does not cut it. The odd numbers make the division
    // truncate: 10.5 to 10, 5.5 to 5, 89.5 to 89.
    framebuffer->addDirtyRect({21, 11, 179, 100});
    framebuffer->setScale(2.0);
    EXPECT_EQ(framebuffer->dirtyRectUnscaled(100, 100), (YIntRect{10, 5, 89, 50}));
    // Now the limits cut: 10 + 89 passes 50, leaving 40, and 5 + 50 passes 40, leaving 35.
    EXPECT_EQ(framebuffer->dirtyRectUnscaled(50, 40), (YIntRect{10, 5, 40, 35}));
    framebuffer->setScale(0.5);
    // A scale below 1 enlarges: each value doubles, and the limits of 1000 are not reached.
    EXPECT_EQ(framebuffer->dirtyRectUnscaled(1000, 1000), (YIntRect{42, 22, 358, 200}));
}

TEST(RFBFramebuffer, FlagsAndAttachment)
{
    auto framebuffer = YMake<RFBFramebuffer>(0);
    EXPECT_FALSE(framebuffer->isComplete());
    EXPECT_EQ(framebuffer->scale(), 1.0);
    auto other = YMake<RFBFramebuffer>(0);
    framebuffer->setAttachment(other.get());
    EXPECT_EQ(framebuffer->attachment().get(), other.get());
    EXPECT_EQ(other->retainCount(), 2); // ours and the attachment's
    // The object answers to its base class's name as well as to its own.
    EXPECT_NE(framebuffer->cast(YBitmapCanvas::kClassName), nullptr);
    EXPECT_NE(YCastPtr<RFBFramebuffer>(framebuffer.get()), nullptr);
}

} // namespace
