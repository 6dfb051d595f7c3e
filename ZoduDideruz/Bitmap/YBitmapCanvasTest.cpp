/*
 * Checks YBitmapCanvas by drawing into small in-memory bitmaps and comparing the stored pixel
 * words, read back with pixelAt, against expected ones. The broad conversion test takes its
 * expectations from binary tables: loadTable reads the pairs, sourceRow packs their source halves
 * into the layout the named operation takes, and the stored words are compared with the other
 * halves. The remaining tests use hand-computed words, often on bitmaps filled with a known byte
 * so that a stray write shows. The last test draws on a ReadOnlyBitmap and counts how often the
 * canvas hands over a finished copy.
 */
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvasTestSupport.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using halvane::test::makeBitmap;
using halvane::test::pixelAt;
using halvane::test::ReadOnlyBitmap;
using halvane::test::setPixel;

namespace {

// The conversion test builds table names from these entries, so a format added here needs one
// table for each of its six copy operations. Without them loadTable returns nothing and the size
// assertion fails.
const YBitmapPixelFormat kFormats[] = {kYBitmapFormatRGBA32, kYBitmapFormatRGB555, kYBitmapFormatBGRA32,
                                       kYBitmapFormatRGB565};

// One pixel of a table. Both halves are 32-bit words whatever the real pixel width; `expected` has
// the form pixelAt returns, with a 16-bit pixel in the low half.
struct Record {
    uint32_t source;
    uint32_t expected;
};

// An expected-pixel table written by TestData/make_pixel_tables.py.
std::vector<Record> loadTable(const std::string& name)
{
    // The folder is derived from this source file's own path, so the tables have to stay in
    // TestData beside it. A file that cannot be opened gives an empty vector rather than an error,
    // which callers detect by its size.
    std::filesystem::path path = halvane::test::sourceFolder(__FILE__) / "TestData" / (name + ".bin");
    std::ifstream in(path, std::ios::binary);
    std::vector<Record> records;
    uint32_t pair[2];
    // Each read takes eight bytes, source word first, in the byte order of the host. A short read
    // at the end fails the stream, so an incomplete pair is dropped.
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
        records.push_back(Record{pair[0], pair[1]});
    return records;
}

// The source row of a table in the layout the operation reads.
std::vector<uint8_t> sourceRow(const std::string& operation, const std::vector<Record>& records)
{
    std::vector<uint8_t> row;
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t v = records[i].source;
        // Two pixels share a byte, the even one in the high nibble: values 0xA and 0x5 give 0xA0
        // and then 0xA5. The odd branch extends the byte pushed just before it and relies on
        // values of at most 15. With an odd count the last low nibble stays 0.
        if (operation == "copyPixels4") {
            if (i % 2 == 0)
                row.push_back(static_cast<uint8_t>(v << 4));
            else
                row.back() |= static_cast<uint8_t>(v);
        } else if (operation == "copyPixels8") {
            row.push_back(static_cast<uint8_t>(v));
        } else if (operation == "copyPixels555" || operation == "copyPixels565") {
            // Low byte first, so 0x7C00 becomes 00 7C.
            row.push_back(static_cast<uint8_t>(v));
            row.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            // The remaining 32-bit operations also take the least significant byte first:
            // 0x11223344 becomes 44 33 22 11. The swapped copy needs no case of its own, because
            // its table already holds the words as that operation reads them.
            for (int b = 0; b < 4; ++b)
                row.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    return row;
}

using CopyOperation = void (YBitmapCanvas::*)(const uint8_t*, int64_t, int64_t, int64_t, YIntPoint);

TEST(YBitmapCanvas, CopiesConvertAsTheTablesSayOnEveryTarget)
{
    // The name does double duty: it selects the table file and tells sourceRow how to pack the
    // pixels. It must therefore match both spellings exactly.
    const std::pair<const char*, CopyOperation> operations[] = {
        {"copyPixelsRGBA32", &YBitmapCanvas::copyPixelsRGBA32},
        {"copyPixels32Swapped", &YBitmapCanvas::copyPixels32Swapped},
        {"copyPixels555", &YBitmapCanvas::copyPixels555},
        {"copyPixels565", &YBitmapCanvas::copyPixels565},
        {"copyPixels8", &YBitmapCanvas::copyPixels8},
        {"copyPixels4", &YBitmapCanvas::copyPixels4}};
    for (const auto& [name, operation] : operations)
        for (YBitmapPixelFormat format : kFormats) {
            std::string table = std::string(name) + "-" + YBitmapPixelFormatName(format);
            SCOPED_TRACE(table);
            std::vector<Record> records = loadTable(table);
            // Stops the test when a table is missing or cut short; with no records the loops below
            // would compare nothing and pass.
            ASSERT_GE(records.size(), 16u);
            std::vector<uint8_t> row = sourceRow(name, records);
            int64_t width = static_cast<int64_t>(records.size());
            // The 0xEE fill makes a skipped pixel read as 0xEEEEEEEE or 0xEEEE instead of a
            // plausible black.
            YSmartPtr<YBitmapGeneric> target = makeBitmap(format, width, 2, 0xEE);
            YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(target);
            // Two rows of the same data with a row length of 0 and of the row's size.
            (canvas.get()->*operation)(row.data(), width, 1, 0, YIntPoint{0, 0});
            (canvas.get()->*operation)(row.data(), width, 1, static_cast<int64_t>(row.size()),
                                       YIntPoint{0, 1});
            // The limit is tested once per column and a column has two rows, so a badly broken
            // conversion reports at most six failures for a table.
            int failures = 0;
            for (int64_t x = 0; x < width && failures < 5; ++x)
                for (int64_t y = 0; y < 2; ++y)
                    if (pixelAt(target, x, y) != records[x].expected) {
                        ADD_FAILURE() << "source " << std::hex << records[x].source << " gave "
                                      << pixelAt(target, x, y) << ", expected " << records[x].expected;
                        ++failures;
                    }
        }
}

TEST(YBitmapCanvas, OwnOrderAndTwentyFourBitCopies)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    for (YBitmapPixelFormat format : {kYBitmapFormatRGBA32, kYBitmapFormatBGRA32}) {
        YSmartPtr<YBitmapGeneric> target = makeBitmap(format, 2, 1);
        YBitmapCanvas canvas(target);
        // The first byte of each triple lands in the low byte of the word and alpha becomes 0xFF:
        // 1, 2, 3 is stored as 0xFF030201. Both 32-bit formats give the same word, so no
        // reordering takes place for BGRA.
        canvas.copyPixels24(bytes, 2, 1, 6, YIntPoint{0, 0});
        EXPECT_EQ(pixelAt(target, 0, 0), 0xFF030201u);
        EXPECT_EQ(pixelAt(target, 1, 0), 0xFF060504u);
        const uint32_t words[] = {0x11223344u, 0x55667788u};
        // On 32-bit targets this copy stores the words as they are, whichever channel order the
        // target has.
        canvas.copyPixels32(reinterpret_cast<const uint8_t*>(words), 2, 1, 8, YIntPoint{0, 0});
        EXPECT_EQ(pixelAt(target, 0, 0), 0x11223344u);
        EXPECT_EQ(pixelAt(target, 1, 0), 0x55667788u);
    }
    // A 16-bit target treats the two copies differently. The 24-bit one leaves the 0x11 fill
    // alone, while the 32-bit one converts: red in the low byte, 0xFF0000FF, becomes 0xF800.
    YSmartPtr<YBitmapGeneric> sixteen = makeBitmap(kYBitmapFormatRGB565, 2, 1, 0x11);
    YBitmapCanvas canvas(sixteen);
    canvas.copyPixels24(bytes, 2, 1, 6, YIntPoint{0, 0});
    EXPECT_EQ(pixelAt(sixteen, 0, 0), 0x1111u);
    const uint32_t red = 0xFF0000FFu;
    canvas.copyPixels32(reinterpret_cast<const uint8_t*>(&red), 1, 1, 4, YIntPoint{1, 0});
    EXPECT_EQ(pixelAt(sixteen, 1, 0), 0xF800u);
}

TEST(YBitmapCanvas, FourBitGreyWithOddWidths)
{
    // Rows are three bytes apart although three pixels need only one and a half, so row 1 starts
    // at 0x3C and its pixels are 3, C and 7. A grey nibble is shifted rather than replicated: 0xF
    // becomes 0xF0, not 0xFF.
    const uint8_t bytes[] = {0xF0, 0x5A, 0x00, 0x3C, 0x77, 0x00};
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 3, 2);
    YBitmapCanvas canvas(target);
    canvas.copyPixels4(bytes, 3, 2, 3, YIntPoint{0, 0});
    EXPECT_EQ(pixelAt(target, 0, 0), 0xFFF0F0F0u);
    EXPECT_EQ(pixelAt(target, 1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(target, 2, 0), 0xFF505050u); // high nibble of byte 1
    EXPECT_EQ(pixelAt(target, 0, 1), 0xFF303030u);
    EXPECT_EQ(pixelAt(target, 2, 1), 0xFF707070u);
    // Clipped on the left: the first visible pixel is the low nibble of the first byte.
    YSmartPtr<YBitmapGeneric> narrow = makeBitmap(kYBitmapFormatRGBA32, 2, 1);
    // With the origin at -1, target column 0 shows source column 1, the low nibble of 0xF0, and
    // column 1 shows the 5 of 0x5A. Clipping has to count in pixels, as the start falls in the
    // middle of a byte.
    YBitmapCanvas(narrow).copyPixels4(bytes, 3, 1, 3, YIntPoint{-1, 0});
    EXPECT_EQ(pixelAt(narrow, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(narrow, 1, 0), 0xFF505050u);
}

TEST(YBitmapCanvas, ClipRectIsTheTrueIntersection)
{
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 100, 50);
    YBitmapCanvas canvas(target);
    // A rectangle with nothing inside must come back as all zeros along with the false result. In
    // the first case columns -5 to 14 shrink to 0 to 14, which leaves a width of 15. The last case
    // ends at INT64_MIN + INT64_MAX = -1, left of the bitmap; subtracting its x from the bitmap
    // width would overflow.
    struct Case {
        YIntRect in;
        bool inside;
        YIntRect out;
    } cases[] = {{{-5, 10, 20, 5}, true, {0, 10, 15, 5}},
                 {{120, 10, 20, 5}, false, {0, 0, 0, 0}},
                 {{90, 45, 20, 20}, true, {90, 45, 10, 5}},
                 {{10, 10, 0, 5}, false, {0, 0, 0, 0}},
                 {{10, 10, -3, 5}, false, {0, 0, 0, 0}},
                 {{-30, -30, 20, 20}, false, {0, 0, 0, 0}},
                 {{0, 0, 100, 50}, true, {0, 0, 100, 50}},
                 {{-1, -1, INT64_MAX, INT64_MAX}, true, {0, 0, 100, 50}},
                 {{INT64_MIN, 0, INT64_MAX, 5}, false, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // clipRect changes its argument in place, so it gets a copy and the failure messages can
        // still print the input.
        YIntRect rect = c.in;
        EXPECT_EQ(canvas.clipRect(rect), c.inside) << c.in.x << "," << c.in.y;
        EXPECT_EQ(rect, c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(YBitmapCanvas, FillsStoreTheConvertedColour)
{
    // `red` is the stored word for the input 0xFF0000FF, whose low byte is red.
    struct Case {
        YBitmapPixelFormat format;
        uint32_t red;
    } cases[] = {{kYBitmapFormatBGRA32, 0xFFFF0000u}, // bytes 00 00 FF FF
                 {kYBitmapFormatRGBA32, 0xFF0000FFu},
                 {kYBitmapFormatRGB565, 0xF800u},
                 {kYBitmapFormatRGB555, 0x7C00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(YBitmapPixelFormatName(c.format));
        YSmartPtr<YBitmapGeneric> target = makeBitmap(c.format, 7, 3);
        YBitmapCanvas canvas(target);
        // Covers columns 1 to 5 of the middle row only. The free column on either side and the
        // rows above and below catch a fill that runs one pixel too far.
        canvas.fillRect32(0xFF0000FFu, YIntRect{1, 1, 5, 1});
        for (int64_t x = 0; x < 7; ++x) {
            EXPECT_EQ(pixelAt(target, x, 1), (x >= 1 && x <= 5) ? c.red : 0u) << x;
            EXPECT_EQ(pixelAt(target, x, 0), 0u);
            EXPECT_EQ(pixelAt(target, x, 2), 0u);
        }
        // The swapped form takes red in bits 16 to 23, so 0xFFFF0000 here must store the same word
        // as 0xFF0000FF did above.
        canvas.fillRect32Swapped(0xFFFF0000u, YIntRect{0, 0, 1, 1});
        EXPECT_EQ(pixelAt(target, 0, 0), c.red);
        canvas.fillRect8(0x07, YIntRect{0, 2, 1, 1});
        // The low three bits of the byte are red and are shifted up without replication. The value
        // 7 becomes 0xE0 in eight bits; in five bits it becomes 28, giving 28 << 10 = 0x7000 for
        // RGB555 and 28 << 11 = 0xE000 for RGB565.
        uint32_t red7 = c.format == kYBitmapFormatRGB555   ? 0x7000u
                        : c.format == kYBitmapFormatRGB565 ? 0xE000u
                        : c.format == kYBitmapFormatRGBA32 ? 0xFF0000E0u
                                                           : 0xFFE00000u;
        EXPECT_EQ(pixelAt(target, 0, 2), red7);
        canvas.fillRect555(0x7C00, YIntRect{1, 2, 1, 1});
        canvas.fillRect565(0xF800, YIntRect{2, 2, 1, 1});
        // Both 16-bit fills store their word unchanged on either 16-bit format, so an RGB565
        // target keeps 0x7C00 from the 555 fill. On 32-bit targets the two differ: full red of 31
        // widens to 0xF8 from 555 but to 0xFF from 565.
        bool is16 = !YBitmapIs32Bit(c.format);
        EXPECT_EQ(pixelAt(target, 1, 2),
                  is16 ? 0x7C00u : (c.format == kYBitmapFormatRGBA32 ? 0xFF0000F8u : 0xFFF80000u));
        EXPECT_EQ(pixelAt(target, 2, 2), is16 ? 0xF800u : c.red);
        // This fill applies no channel reordering on 32-bit targets: the word is stored as given,
        // for BGRA too. Only 16-bit targets convert it.
        canvas.fillRectWithColor(0x12345678u, YIntRect{3, 2, 1, 1});
        EXPECT_EQ(pixelAt(target, 3, 2),
                  is16 ? uint32_t(YPixelRGBAFor16Target(0x12345678u, c.format)) : 0x12345678u);
        YSmartPtr<YColor> white = YColor::whiteColor();
        // Takes no rectangle, so the last visible pixel is the one checked. White leaves the top
        // bit clear in RGB555, hence 0x7FFF.
        canvas.fillWithColor(white);
        EXPECT_EQ(pixelAt(target, 6, 2),
                  is16 ? (c.format == kYBitmapFormatRGB565 ? 0xFFFFu : 0x7FFFu) : 0xFFFFFFFFu);
    }
}

TEST(YBitmapCanvas, SixteenBitFillsMatchPixelByPixelAtEveryAlignment)
{
    // Combines four starting columns with widths 0 to 5, so a fill that writes several pixels at
    // once meets odd starts, odd ends and an empty run. The furthest fill covers columns 3 to 7,
    // which leaves four columns of the twelve to reveal an overrun.
    for (int64_t x = 0; x < 4; ++x)
        for (int64_t width = 0; width < 6; ++width) {
            YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGB565, 12, 1);
            YBitmapCanvas(target).fillRect565(0xABCD, YIntRect{x, 0, width, 1});
            for (int64_t i = 0; i < 12; ++i)
                EXPECT_EQ(pixelAt(target, i, 0), (i >= x && i < x + width) ? 0xABCDu : 0u)
                    << x << " " << width;
        }
}

TEST(YBitmapCanvas, BadRectanglesTouchOnlyTheInside)
{
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 8, 8);
    YBitmapCanvas canvas(target);
    // Storage beyond the visible area (padding and spare rows) stays as it was.
    std::vector<uint8_t> before(target->pixels(), target->pixels() + target->dataSize());
    const std::vector<uint32_t> source(16 * 16, 0xFFFFFFFFu);
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    // None of these six calls may write anything: a fill right of the bitmap, a negative width, a
    // copy starting at the first column past the edge, one that ends exactly at (0, 0), and copies
    // with a negative width and a negative row length.
    canvas.fillRect32(0xFFFFFFFFu, YIntRect{120, 10, 20, 5});
    canvas.fillRect32(0xFFFFFFFFu, YIntRect{2, 2, -4, 3});
    canvas.copyPixelsRGBA32(bytes, 16, 16, 64, YIntPoint{8, 0});
    canvas.copyPixelsRGBA32(bytes, 16, 16, 64, YIntPoint{-16, -16});
    canvas.copyPixels32(bytes, -3, 2, 64, YIntPoint{0, 0});
    canvas.copyPixels32(bytes, 3, 2, -64, YIntPoint{0, 0});
    EXPECT_EQ(std::memcmp(before.data(), target->pixels(), before.size()), 0);

    // The 16 x 16 source spans columns -4 to 11 and rows 6 to 21, of which columns 0 to 7 of rows
    // 6 and 7 are visible.
    canvas.copyPixelsRGBA32(bytes, 16, 16, 64, YIntPoint{-4, 6});
    // Walks the whole storage instead of the visible size. An 8 x 8 bitmap holds 16 rows, so rows
    // 8 to 15 show whether the copy ran into the spare ones.
    for (int64_t y = 0; y < target->dataSize() / target->bytesPerRow(); ++y)
        for (int64_t x = 0; x < target->bytesPerRow() / 4; ++x)
            EXPECT_EQ(pixelAt(target, x, y), (x < 8 && y >= 6 && y < 8) ? 0xFFFFFFFFu : 0u) << x << "," << y;

    // A zero-size bitmap and one without storage are left alone.
    YSmartPtr<YBitmapGeneric> empty = makeBitmap(kYBitmapFormatRGBA32, 0, 0);
    YBitmapCanvas(empty).fillRect32(1, YIntRect{0, 0, 4, 4});
    // Built without makeBitmap because setSize would allocate even for 0 x 0. Here the pixel
    // pointer is still null and the data size is -1.
    YSmartPtr<YBitmapGeneric> none = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    YBitmapCanvas(none).fillRect32(1, YIntRect{0, 0, 4, 4});
    YBitmapCanvas(none).copyPixels32(bytes, 4, 4, 64, YIntPoint{0, 0});
    YSmartPtr<YBitmapGeneric> unknown = makeBitmap(9, 4, 4);
    YBitmapCanvas(unknown).fillRect32(1, YIntRect{0, 0, 4, 4});
    EXPECT_EQ(pixelAt(unknown, 0, 0), 0u);
}

TEST(YBitmapCanvas, DrawBitmapRectClipsTheSourceToTheSource)
{
    // Every source pixel has its own non-zero value, so a shifted row or column cannot pass
    // unnoticed.
    YSmartPtr<YBitmapGeneric> source = makeBitmap(kYBitmapFormatRGB565, 4, 4);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 4; ++x)
            setPixel(source, x, y, static_cast<uint32_t>(0x100 + y * 4 + x));
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGB565, 6, 6);
    YBitmapCanvas canvas(target);
    // Source rectangle (-1, 2, 3, 3): only columns 0-1 of rows 2-3 exist; they land one column in.
    canvas.drawBitmapRect(source, YIntRect{-1, 2, 3, 3}, YIntRect{1, 1, 3, 3});
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 6; ++x) {
            bool inside = x >= 2 && x <= 3 && y >= 1 && y <= 2;
            // Undoes the offset between the rectangles: target (2, 1) must hold source (0, 2),
            // which is 0x100 + 2 * 4 + 0 = 0x108. Clipping the source moves the destination by the
            // same amount instead of stretching what remains.
            uint32_t expected = inside ? static_cast<uint32_t>(0x100 + (y + 1) * 4 + (x - 2)) : 0u;
            EXPECT_EQ(pixelAt(target, x, y), expected) << x << "," << y;
        }
    // drawBitmap converts by the source format.
    YSmartPtr<YBitmapGeneric> rgba = makeBitmap(kYBitmapFormatRGBA32, 2, 2);
    // At (-1, -1) the first visible pixel is source (1, 1), number 1 * 4 + 1 = 5.
    YBitmapCanvas(rgba).drawBitmap(source, -1, -1);
    EXPECT_EQ(pixelAt(rgba, 0, 0), YPixel565To32(0x100 + 5));
}

TEST(YBitmapCanvas, OneBitExpansions)
{
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatBGRA32, 10, 2, 0x11);
    YBitmapCanvas canvas(target);
    const uint8_t msbFirst[] = {0xA0, 0x80, 0x01, 0x40}; // row 0: pixels 0, 2, 8; row 1: pixels 7, 9
    // With `false` at the end, clear bits leave the 0x11 fill in place; the repeat with `true`
    // paints them in the second colour. The colours are converted for the target, so 0xFF0000FF is
    // stored as 0xFFFF0000 on BGRA.
    canvas.copyBits(msbFirst, 10, 2, 2, 0xFF0000FFu, YIntPoint{0, 0}, 0xFF00FF00u, false);
    for (int64_t x = 0; x < 10; ++x) {
        EXPECT_EQ(pixelAt(target, x, 0), (x == 0 || x == 2 || x == 8) ? 0xFFFF0000u : 0x11111111u) << x;
        EXPECT_EQ(pixelAt(target, x, 1), (x == 7 || x == 9) ? 0xFFFF0000u : 0x11111111u) << x;
    }
    canvas.copyBits(msbFirst, 10, 2, 2, 0xFF0000FFu, YIntPoint{0, 0}, 0xFF00FF00u, true);
    EXPECT_EQ(pixelAt(target, 1, 0), 0xFF00FF00u);

    // Least significant bit first, bits running on continuously with a stride of 0.
    YSmartPtr<YBitmapGeneric> sixteen = makeBitmap(kYBitmapFormatRGB555, 5, 2);
    // Bit k belongs to pixel (k % 5, k / 5), since a stride of 0 adds no padding at the end of a
    // row. In 0x21 bits 0 and 5 are set; bit 1 of the second byte is k = 9.
    const uint8_t lsbFirst[] = {0x21, 0x02}; // k = 0, 5, 9: (0,0), (0,1), (4,1)
    YBitmapCanvas(sixteen).drawBits16(lsbFirst, 0x7FFF, 0x0001, 5, 2, 0, YIntPoint{0, 0});
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 5; ++x) {
            bool set = (x == 0) || (x == 4 && y == 1);
            EXPECT_EQ(pixelAt(sixteen, x, y), set ? 0x7FFFu : 0x0001u) << x << "," << y;
        }
    // The 32-bit form does nothing on a 16-bit target.
    YBitmapCanvas(sixteen).drawBits32(lsbFirst, 5, 6, 5, 2, 0, YIntPoint{0, 0});
    EXPECT_EQ(pixelAt(sixteen, 1, 0), 0x0001u);
    YSmartPtr<YBitmapGeneric> wide = makeBitmap(kYBitmapFormatRGBA32, 4, 1);
    // The origin of -1 clips k = 0, the only set bit of the five, so the visible pixels take the
    // second colour. If clipping did not advance the bit index, pixel 0 would become 0xAAAAAAAA.
    YBitmapCanvas(wide).drawBits32(lsbFirst, 0xAAAAAAAAu, 0x55555555u, 5, 1, 0, YIntPoint{-1, 0});
    EXPECT_EQ(pixelAt(wide, 0, 0), 0x55555555u); // k = 1
    EXPECT_EQ(pixelAt(wide, 3, 0), 0x55555555u); // k = 4
}

TEST(YBitmapCanvas, MaskedCopiesConsumeSourcePixelsInOrder)
{
    const uint8_t mask[] = {0x05, 0x00}; // k = 0 and 2 of a 3 x 2 area
    // Holds one byte per set mask bit, not one per pixel of the area: the pixel at k = 2 takes the
    // second byte. There 0xC0 is full blue, widened to 0xC0 without replication.
    const uint8_t bgr233[] = {0x07, 0xC0};
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatBGRA32, 3, 2, 0x22);
    YBitmapCanvas canvas(target);
    // Starts at a value no count can have, which proves that the call writes it.
    int64_t used = -1;
    canvas.copyMaskedPixels8(mask, bgr233, 3, 2, 0, YIntPoint{0, 0}, &used);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(pixelAt(target, 0, 0), 0xFF0000E0u); // R in byte 0 on both 32-bit formats
    EXPECT_EQ(pixelAt(target, 1, 0), 0x22222222u);
    EXPECT_EQ(pixelAt(target, 2, 0), 0xFFC00000u);

    // Clipped: the list stays in step, so the second set bit still takes the second pixel.
    const uint32_t words[] = {0xFF0000FFu, 0xFFFF0000u};
    YSmartPtr<YBitmapGeneric> sixteen = makeBitmap(kYBitmapFormatRGB565, 2, 1);
    // At x offset -2 the bit k = 0 falls outside and k = 2 lands in column 0, where it takes
    // words[1], blue, as 0x001F. `used` counts the clipped pixel as well and is set rather than
    // added to, so it is 2 again and not 4.
    YBitmapCanvas(sixteen).copyMaskedPixels32(mask, reinterpret_cast<const uint8_t*>(words), 3, 2, 0,
                                              YIntPoint{-2, 0}, &used);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(pixelAt(sixteen, 0, 0), 0x001Fu);
    EXPECT_EQ(pixelAt(sixteen, 1, 0), 0u);
}

TEST(YBitmapCanvas, AlphaFromMask)
{
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 3, 2, 0x80);
    // The highest bit is the leftmost pixel: 0xA0 selects columns 0 and 2, 0x40 column 1. A set
    // bit gives alpha 0xFF, a clear one 0, and the colour bytes keep their 0x80. The 20 x 20 size
    // passed next exceeds the bitmap and has to be clipped before mask rows are read, as there are
    // only two.
    const uint8_t mask[] = {0xA0, 0x40};
    YBitmapCanvas(target).setAlphaFromMask(mask, 1, 20, 20);
    EXPECT_EQ(pixelAt(target, 0, 0), 0xFF808080u);
    EXPECT_EQ(pixelAt(target, 1, 0), 0x00808080u);
    EXPECT_EQ(pixelAt(target, 2, 0), 0xFF808080u);
    EXPECT_EQ(pixelAt(target, 1, 1), 0xFF808080u);
    EXPECT_EQ(pixelAt(target, 0, 1), 0x00808080u);
}

TEST(YBitmapCanvas, ReadsBackInEachLayout)
{
    // The read-back rules are the copy rules the other way: RGB565 to 32-bit replicated,
    // 32-bit to RGB555 by the top bits.
    for (const char* table :
         {"copyPixels565-RGBA32", "copyPixelsRGBA32-RGB555", "copyPixels32Swapped-RGB565"}) {
        SCOPED_TRACE(table);
        std::vector<Record> records = loadTable(table);
        std::string name = table;
        // Selects the format whose stored pixels look like the table's source words, so setPixel
        // can write them raw and the read does the conversion.
        YBitmapPixelFormat format = name == "copyPixels565-RGBA32"      ? kYBitmapFormatRGB565
                                    : name == "copyPixelsRGBA32-RGB555" ? kYBitmapFormatRGBA32
                                                                        : kYBitmapFormatBGRA32;
        int64_t width = static_cast<int64_t>(records.size());
        YSmartPtr<YBitmapGeneric> target = makeBitmap(format, width, 1);
        for (int64_t x = 0; x < width; ++x)
            setPixel(target, x, 0, records[x].source);
        std::vector<uint32_t> out(records.size(), 0);
        YBitmapCanvas canvas(target);
        auto* bytes = reinterpret_cast<uint8_t*>(out.data());
        if (format == kYBitmapFormatRGB565) {
            // Only one row is read, so the odd row length of width * 4 + 3 is never stepped over
            // and `out` needs no room for the extra three bytes.
            canvas.readPixels32(bytes, width * 4 + 3, YIntRect{0, 0, width, 1});
            for (int64_t x = 0; x < width; ++x)
                ASSERT_EQ(out[x], records[x].expected) << x;
            canvas.readPixels32Swapped(bytes, width * 4, YIntRect{0, 0, width, 1});
            for (int64_t x = 0; x < width; ++x)
                ASSERT_EQ(out[x], YPixelSwap(records[x].expected)) << x;
        } else {
            std::vector<uint16_t> words(records.size(), 0);
            auto* halves = reinterpret_cast<uint8_t*>(words.data());
            if (format == kYBitmapFormatRGBA32)
                canvas.readPixels555(halves, width * 2, YIntRect{0, 0, width, 1});
            else
                canvas.readPixels565(halves, width * 2, YIntRect{0, 0, width, 1});
            for (int64_t x = 0; x < width; ++x)
                ASSERT_EQ(words[x], records[x].expected) << x;
        }
    }
    // A rectangle partly outside: only the inside part is written, at its offset.
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 2, 2, 0x33);
    uint32_t out[9];
    std::fill_n(out, 9, 0xDEADBEEFu);
    // Twelve bytes are three words per row. Bitmap pixel (0, 0) lands in out[4], and the first row
    // and first column of the buffer, which lie outside the bitmap, keep their marker.
    YBitmapCanvas(target).readPixels32(reinterpret_cast<uint8_t*>(out), 12, YIntRect{-1, -1, 3, 3});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], (i % 3 && i / 3) ? 0x33333333u : 0xDEADBEEFu) << i;
}

TEST(YBitmapCanvas, BitmapWithRect)
{
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGB555, 4, 4);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 4; ++x)
            setPixel(target, x, y, static_cast<uint32_t>(y * 4 + x));
    YBitmapCanvas canvas(target);
    // Values are y * 4 + x, so the corners of the part are 2 * 4 + 1 = 9 and 3 * 4 + 2 = 14.
    YSmartPtr<YBitmapGeneric> part = canvas.bitmapWithRect(YIntRect{1, 2, 2, 2});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelFormat(), kYBitmapFormatRGB555);
    EXPECT_EQ(part->size(), (YIntSize{2, 2}));
    EXPECT_EQ(pixelAt(part, 0, 0), 9u);
    EXPECT_EQ(pixelAt(part, 1, 1), 14u);
    // Only the first pixel of this rectangle exists. The others must read as 0, and since setSize
    // hands out uncleared storage, bitmapWithRect has to clear what it does not copy.
    YSmartPtr<YBitmapGeneric> edge = canvas.bitmapWithRect(YIntRect{3, 3, 2, 2});
    ASSERT_TRUE(edge);
    EXPECT_EQ(pixelAt(edge, 0, 0), 15u);
    EXPECT_EQ(pixelAt(edge, 1, 0), 0u);
    EXPECT_EQ(pixelAt(edge, 1, 1), 0u);
    EXPECT_FALSE(canvas.bitmapWithRect(YIntRect{0, 0, 0, 3}));
}

TEST(YBitmapCanvas, MoveRectWithOverlapInBothDirections)
{
    for (YBitmapPixelFormat format : kFormats)
        for (int64_t dy : {-2, -1, 0, 1, 2})
            for (int64_t dx : {-1, 0, 1}) {
                SCOPED_TRACE(std::string(YBitmapPixelFormatName(format)) + " " + std::to_string(dx) + "," +
                             std::to_string(dy));
                YSmartPtr<YBitmapGeneric> target = makeBitmap(format, 6, 6);
                for (int64_t y = 0; y < 6; ++y)
                    for (int64_t x = 0; x < 6; ++x)
                        setPixel(target, x, y, static_cast<uint32_t>(y * 6 + x + 1));
                // The destination comes first, then the source rectangle. With dy = 2 or -2 one
                // row of the block also falls off the bitmap, so clipping and overlap are tested
                // together.
                YBitmapCanvas(target).moveRect(YIntPoint{1 + dx, 1 + dy}, YIntRect{1, 1, 4, 4});
                for (int64_t y = 0; y < 6; ++y)
                    for (int64_t x = 0; x < 6; ++x) {
                        // Expected values come from the original numbering, so a row overwritten
                        // before it was read shows up. With dx = 0 and dy = 1, pixel (1, 2) must
                        // hold 1 * 6 + 1 + 1 = 8; copying from the top down would spread row 1
                        // downwards instead.
                        int64_t sx = x - dx, sy = y - dy;
                        bool moved = x >= 1 + dx && x < 5 + dx && y >= 1 + dy && y < 5 + dy;
                        uint32_t expected = moved ? static_cast<uint32_t>(sy * 6 + sx + 1)
                                                  : static_cast<uint32_t>(y * 6 + x + 1);
                        ASSERT_EQ(pixelAt(target, x, y), expected) << x << "," << y;
                    }
            }
    // Partly outside on both sides: only what exists moves, only inside is written.
    YSmartPtr<YBitmapGeneric> target = makeBitmap(kYBitmapFormatRGBA32, 4, 4);
    for (int64_t x = 0; x < 4; ++x)
        setPixel(target, x, 0, static_cast<uint32_t>(x + 1));
    // A source column lands four to the right, so column 0 would go to column 4, already outside.
    // Nothing may be written at all.
    YBitmapCanvas(target).moveRect(YIntPoint{2, 1}, YIntRect{-2, 0, 8, 1});
    EXPECT_EQ(pixelAt(target, 0, 1), 0u);
    EXPECT_EQ(pixelAt(target, 1, 1), 0u);
    EXPECT_EQ(pixelAt(target, 2, 1), 0u); // source column -2 does not exist
    EXPECT_EQ(pixelAt(target, 3, 1), 0u); // source column -1 does not exist
    // Column 1 with value 2 lands in column 0 and column 3 with value 4 in column 2. Column 3 of
    // the target receives nothing.
    YBitmapCanvas(target).moveRect(YIntPoint{-1, 2}, YIntRect{0, 0, 4, 1});
    EXPECT_EQ(pixelAt(target, 0, 2), 2u);
    EXPECT_EQ(pixelAt(target, 2, 2), 4u);
    EXPECT_EQ(pixelAt(target, 3, 2), 0u);

    YSmartPtr<YBitmapGeneric> blocks = makeBitmap(kYBitmapFormatRGB565, 16, 16);
    setPixel(blocks, 0, 0, 7);
    setPixel(blocks, 7, 7, 9);
    // The argument order is the reverse of moveRect: source corner first, then destination.
    // Marking opposite corners of the block shows that all eight rows and columns are reached.
    YBitmapCanvas(blocks).copyBlock8x8(YIntPoint{0, 0}, YIntPoint{8, 8});
    EXPECT_EQ(pixelAt(blocks, 8, 8), 7u);
    EXPECT_EQ(pixelAt(blocks, 15, 15), 9u);
    YBitmapCanvas(blocks).copyBlock8x8(YIntPoint{0, 0}, YIntPoint{12, 12}); // clipped to 4 x 4
    EXPECT_EQ(pixelAt(blocks, 12, 12), 7u);
}

TEST(YBitmapCanvas, ReadOnlyTargetsGetOneHandOverPerOperation)
{
    YSmartPtr<ReadOnlyBitmap> target = YMake<ReadOnlyBitmap>();
    target->setPixelFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(target->setSize(8, 8), kYResultOK);
    std::memset(target->pixels(), 0, static_cast<size_t>(target->dataSize()));
    // Must follow the clearing above: updatePixels compares the storage with this snapshot, and
    // the direct memset would otherwise count as a change made in place.
    target->snapshot();
    YBitmapCanvas canvas(target);
    const uint32_t source[4] = {1, 2, 3, 4};
    const uint8_t bits[] = {0xFF, 0xFF};
    YSmartPtr<YBitmapGeneric> small = makeBitmap(kYBitmapFormatRGBA32, 2, 2, 0xFF);
    int expected = 0;
    // Requires exactly one more hand-over than at the previous check, so every drawing call below
    // needs its own check right after it.
    auto check = [&](const char* what) {
        ++expected;
        EXPECT_EQ(target->updates, expected) << what;
    };
    canvas.fillRect32(0xFF0000FFu, YIntRect{0, 0, 4, 4});
    check("fillRect32");
    EXPECT_EQ(pixelAt(target, 3, 3), 0xFF0000FFu);
    canvas.fillRect8(0x07, YIntRect{0, 0, 2, 2});
    check("fillRect8");
    canvas.fillRect555(0x7FFF, YIntRect{0, 0, 2, 2});
    check("fillRect555");
    canvas.copyPixelsRGBA32(reinterpret_cast<const uint8_t*>(source), 2, 2, 8, YIntPoint{1, 1});
    check("copyPixelsRGBA32");
    EXPECT_EQ(pixelAt(target, 2, 2), 4u);
    canvas.copyPixels555(reinterpret_cast<const uint8_t*>(source), 2, 2, 4, YIntPoint{1, 1});
    check("copyPixels555");
    canvas.copyBits(bits, 8, 2, 1, 1, YIntPoint{0, 0}, 2, true);
    check("copyBits");
    canvas.drawBitmap(small, 6, 6);
    check("drawBitmap");
    // Even when scaling from 2 x 2 to 4 x 4, the canvas must deliver the result in one piece.
    canvas.drawBitmapRect(small, YIntRect{0, 0, 2, 2}, YIntRect{0, 0, 4, 4});
    check("drawBitmapRect scaled");
    canvas.drawBitmapStretched(small, YRect{0.5, 0.5, 0, 0});
    check("drawBitmapStretched");
    canvas.blendBitmap(small, -1, -1, false);
    check("blendBitmap");
    canvas.moveRect(YIntPoint{1, 0}, YIntRect{0, 0, 4, 4});
    check("moveRect");
    canvas.setAlphaFromMask(bits, 1, 8, 1);
    check("setAlphaFromMask");
    int64_t used = 0;
    canvas.copyMaskedPixels32(bits, reinterpret_cast<const uint8_t*>(source), 2, 2, 0, YIntPoint{0, 0},
                              &used);
    check("copyMaskedPixels32");
    // Nothing inside: no hand-over at all.
    canvas.fillRect32(1, YIntRect{100, 100, 4, 4});
    // The count stays at 13. Of the two flags tested next, untouchedInPlace covers every hand-over
    // because it never returns to true, whereas sizeMatched reflects the last one only.
    EXPECT_EQ(target->updates, expected);
    EXPECT_TRUE(target->untouchedInPlace);
    EXPECT_TRUE(target->sizeMatched);
}

} // namespace
