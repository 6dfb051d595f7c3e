/*
 * Uploads textures in a live OpenGL context and compares the texels, drawn or read back, with
 * hand-computed colours or with PIL's decoding of the same bytes. drawTexture returns RGBA bytes
 * whose row 0 is the bottom one. Colours written as 32-bit words are read in little-endian order,
 * so 0xFF0000FF is red in format 0 and blue in format 2. Several tests query OpenGL right after an
 * upload and count on it leaving the texture bound and the unpack settings in place.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// PIL's reading of the texel bytes as RGBA, in the same row order: format, width and height
// lead the bytes.
const char* const kTexelsAsRGBA = R"(
import sys
from PIL import Image
data = open(sys.argv[1], "rb").read()
fmt, w, h, texels = data[0], data[1], data[2], data[3:]
modes = {0: ("RGBA", "RGBA"), 2: ("RGBA", "BGRA"), 3: ("RGB", "BGR;16"), 4: ("L", "L"), 5: ("LA", "LA")}
mode, raw = modes[fmt]
image = Image.frombytes(mode, (w, h), texels, "raw", raw).convert("RGBA")
print(image.tobytes().hex())
)";

class YGLOpenGLTextureTest : public GLFixture {
protected:
    // Has to agree with the pixel sizes in the texture's format table; format 1 has no upload and
    // must not be asked for.
    int64_t bytesPerPixel(YGLTextureFormat format) { return format == 0 || format == 2 ? 4 : format == 4 ? 1 : 2; }
};

TEST_F(YGLOpenGLTextureTest, EveryUploadFormatSamplesAsItsBytesSay)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int64_t width = 5, height = 3;
    for (YGLTextureFormat format : {0, 2, 3, 4, 5}) {
        // With a width of 5 the strides are 23, 23, 13, 8 and 13 bytes. Only the 8 of format 4 is
        // a whole number of pixels and goes up as it is with a row length of 8; the others pass
        // through the repack buffer.
        int64_t pixel = bytesPerPixel(format);
        // Rows longer than the pixels, so that the row length is what OpenGL reads by.
        int64_t bytesPerRow = width * pixel + 3;
        std::vector<uint8_t> bytes = patternBytes(size_t(bytesPerRow * height), uint32_t(format) + 7);
        YSmartPtr<YGLTexture> texture = states->newTexture(0);
        ASSERT_EQ(texture->setBytes(bytes.data(), YIntSize{width, height}, format, bytesPerRow, false), 0) << format;
        std::vector<uint8_t> drawn = drawTexture(texture.get());

        // The header gives each number one byte, so width and height must stay below 256.
        std::vector<uint8_t> input = {uint8_t(format), uint8_t(width), uint8_t(height)};
        // The decoder expects tightly packed rows, so the 3 filler bytes of each row are left out.
        for (int64_t row = 0; row < height; ++row)
            input.insert(input.end(), bytes.begin() + row * bytesPerRow, bytes.begin() + row * bytesPerRow + width * pixel);
        std::vector<uint8_t> expected = fromHex(trimmed(runPython(kTexelsAsRGBA, input)));
        ASSERT_EQ(expected.size(), drawn.size()) << format << ": " << runPython(kTexelsAsRGBA, input);
        // One step of tolerance allows for different rounding when 5- and 6-bit channels are
        // widened to 8 bits.
        for (size_t i = 0; i < drawn.size(); ++i)
            ASSERT_NEAR(int(drawn[i]), int(expected[i]), 1) << "format " << format << " byte " << i;
    }
}

TEST_F(YGLOpenGLTextureTest, RefusedFormatsAndSizesUploadNothing)
{
    YSmartPtr<YGLTexture> texture = states->newTextureEmpty();
    uint8_t bytes[64] = {};
    // Here -1 is kYResultFail, given for a format without a table entry or a side that isn't
    // positive, and -5 is kYResultInvalidArguments.
    EXPECT_EQ(texture->setBytes(bytes, YIntSize{2, 2}, 1, 4, false), -1);
    EXPECT_EQ(texture->setBytes(bytes, YIntSize{0, 2}, 0, 8, false), -1);
    EXPECT_EQ(texture->setBytes(bytes, YIntSize{2, 0}, 0, 8, false), -1);
    EXPECT_EQ(texture->setBytes(bytes, YIntSize{2, 2}, 9, 8, false), -1);
    // Rows shorter than their pixels would be read past their end.
    EXPECT_EQ(texture->setBytes(bytes, YIntSize{4, 2}, 0, 8, false), -5);
    EXPECT_FALSE(texture->isFilled());
    // No name was made, because the arguments are checked before bindForUpload runs.
    EXPECT_EQ(YCastPtr<YGLOpenGLTexture>(texture.get())->name(), 0u);
}

TEST_F(YGLOpenGLTextureTest, AFlippedImageGoesUpLastRowFirstInPaddedRows)
{
    // 3 x 2 of RGB 5-6-5: rows of 6 bytes, repacked into 8 (one pixel of padding).
    const uint16_t pixels[2][4] = {{0xF800, 0x07E0, 0x001F, 0xDEAD}, {0xFFFF, 0x0000, 0xF81F, 0xBEEF}};
    YSmartPtr<YGLTexture> texture = states->newTexture(0);
    // The stride of 8 bytes is a whole number of 2-byte pixels, so it is the flip alone that
    // causes the repacking. The fourth value in each source row is filler and must not show up in
    // the drawn texels.
    ASSERT_EQ(texture->setBytes(pixels, YIntSize{3, 2}, 3, 8, true), 0);
    GLint alignment = 0, rowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 2);
    EXPECT_EQ(rowLength, 4);
    EXPECT_EQ(YCastPtr<YGLOpenGLTexture>(texture.get())->repackBufferSize(), 0u);
    std::vector<uint8_t> drawn = drawTexture(texture.get());
    // The bottom row is the source's last.
    EXPECT_EQ(pixelAt(drawn, 0, 0, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 0, 3), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 2, 0, 3), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 0, 1, 3), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 1, 3), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 2, 1, 3), (Pixel{0, 0, 255, 255}));

    // An upload without flipping sets its own row length again.
    const uint32_t rgba[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // The stride of 8 bytes over 4-byte pixels gives a row length of 2 for an image one pixel
    // wide. The second row therefore starts at rgba[2], which is blue, and a row length left at 4
    // would miss it.
    ASSERT_EQ(texture->setBytes(rgba, YIntSize{1, 2}, 0, 8, false), 0);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 2);
    drawn = drawTexture(texture.get());
    EXPECT_EQ(pixelAt(drawn, 0, 1, 1), (Pixel{0, 0, 255, 255}));
}

// A texture filled again at its size and format is updated in place: the new rows, flipped and
// read from a wider stride, replace every old texel.
TEST_F(YGLOpenGLTextureTest, AnotherUploadOfTheSameSizeReplacesEveryTexel)
{
    YSmartPtr<YGLTexture> texture = states->newTexture(0);
    const uint32_t red[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    ASSERT_EQ(texture->setBytes(red, YIntSize{2, 2}, 0, 8, false), 0);
    // Rows of three pixels of which the first two are the image's.
    const uint32_t next[6] = {0xFF00FF00, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF};
    // The stride of 12 is three whole pixels, yet the flip still repacks the rows to 8 bytes each.
    // Source row 1 (white, black) becomes the bottom row and row 0 (green, blue) the top one. The
    // filler pixels are red like the old image, so both a stale texel and a misread stride would
    // show as red.
    ASSERT_EQ(texture->setBytes(next, YIntSize{2, 2}, 0, 12, true), 0);
    std::vector<uint8_t> drawn = drawTexture(texture.get());
    EXPECT_EQ(pixelAt(drawn, 0, 0, 2), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 0, 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 0, 1, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 1, 2), (Pixel{0, 0, 255, 255}));
}

// updateBytes at the texture's size and format writes into the storage it has; another size or
// format gets storage of its own, so no texel of the old image is left.
TEST_F(YGLOpenGLTextureTest, UpdatesReplaceTheImageAtItsOwnOrAnotherSizeAndFormat)
{
    YSmartPtr<YGLTexture> texture = states->newTexture(0);
    const uint32_t red[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    ASSERT_EQ(texture->setBytes(red, YIntSize{2, 2}, 0, 8, false), 0);
    const uint32_t next[4] = {0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF000000};
    // Size and format match the first upload, so this one goes through glTexSubImage2D.
    ASSERT_EQ(texture->updateBytes(next, YIntSize{2, 2}, 0, 8, false), 0);
    std::vector<uint8_t> drawn = drawTexture(texture.get());
    EXPECT_EQ(pixelAt(drawn, 0, 0, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 0, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 0, 1, 2), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 1, 2), (Pixel{0, 0, 0, 255}));

    // Four pixels wide now, in BGRA order: blue, green, red, white.
    const uint32_t wide[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // The image still has four texels, but its shape and format differ, so holdsImage answers
    // false and glTexImage2D makes new storage.
    ASSERT_EQ(texture->updateBytes(wide, YIntSize{4, 1}, 2, 16, false), 0);
    EXPECT_EQ(texture->size(), (YIntSize{4, 1}));
    drawn = drawTexture(texture.get());
    EXPECT_EQ(pixelAt(drawn, 0, 0, 4), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(drawn, 1, 0, 4), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 2, 0, 4), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 3, 0, 4), (Pixel{255, 255, 255, 255}));
}

TEST_F(YGLOpenGLTextureTest, RegionsMustLieInsideATextureOfTheirFormat)
{
    YSmartPtr<YGLTexture> texture = states->newTexture(0);
    std::vector<uint8_t> tile(10 * 10 * 4, 0x80);
    // Before the first upload there is no name, which gives kYResultNotReady (-120) ahead of any
    // check of the region.
    EXPECT_EQ(texture->updateRegion(tile.data(), YIntRect{0, 0, 10, 10}, 0, 40, false), -120);
    // Null bytes with a valid size reserve the storage that the regions are then written into.
    ASSERT_EQ(texture->setBytes(nullptr, YIntSize{100, 100}, 0, 400, false), 0);
    // On a side of 100, a region from 90 of width 10 ends exactly at the edge and is taken, while
    // one from 91 would end at 101 and gives -5. An empty width and a negative origin give -5 too.
    // The last case lies inside but has format 2 against the texture's 0, which gives -1.
    struct Case {
        YIntRect rect;
        YGLTextureFormat format;
        YResult result;
    } cases[] = {{{90, 0, 10, 10}, 0, 0},  {{91, 0, 10, 10}, 0, -5}, {{0, 0, 0, 10}, 0, -5},
                 {{0, 91, 10, 10}, 0, -5}, {{-1, 0, 10, 10}, 0, -5}, {{0, 0, 10, 10}, 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(texture->updateRegion(tile.data(), c.rect, c.format, 40, false), c.result)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height << " format " << c.format;
    // Larger than the main target: read the texture itself.
    std::vector<uint8_t> texels(100 * 100 * 4);
    glBindTexture(GL_TEXTURE_2D, YCastPtr<YGLOpenGLTexture>(texture.get())->name());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(pixelAt(texels, 95, 5, 100), (Pixel{0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(pixelAt(texels, 89, 5, 100), (Pixel{0, 0, 0, 0}));
}

TEST_F(YGLOpenGLTextureTest, AfterALostContextBitmapsUploadAgainAndBytesComeBackEmpty)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_TRUE(bitmap && bitmap->setSize(2, 2) == 0);
    // Eight bytes fill one row of two 4-byte pixels. The rows get different values, so a second
    // upload in the wrong row order would be noticed.
    for (int64_t y = 0; y < 2; ++y) std::memset(bitmap->pixelsOfRow(y), y ? 0x40 : 0xC0, 8);
    YSmartPtr<YGLTexture> fromBitmap = states->newTextureWithBitmapAndFiltering(bitmap.get(), 0);
    YSmartPtr<YGLTexture> fromBytes = states->newTexture(0);
    std::vector<uint8_t> bytes(3 * 2 * 4, 0xFF);
    ASSERT_EQ(fromBytes->setBytes(bytes.data(), YIntSize{3, 2}, 2, 12, false), 0);

    states->onLostContext();
    EXPECT_EQ(YCastPtr<YGLOpenGLTexture>(fromBitmap.get())->name(), 0u);
    states->onResetContext();

    std::vector<uint8_t> drawn = drawTexture(fromBitmap.get());
    EXPECT_EQ(pixelAt(drawn, 0, 0, 2), (Pixel{0xC0, 0xC0, 0xC0, 0xC0}));
    EXPECT_EQ(pixelAt(drawn, 1, 1, 2), (Pixel{0x40, 0x40, 0x40, 0x40}));
    EXPECT_EQ(fromBytes->size(), (YIntSize{3, 2}));
    EXPECT_TRUE(fromBytes->isFilled());
    // The texture was filled in format 2, but its bytes were not kept, so onResetContext rebuilt
    // it through initRenderTarget, which sets format 0 and keeps the 3 x 2 size.
    EXPECT_EQ(fromBytes->format(), 0);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, YCastPtr<YGLOpenGLTexture>(fromBytes.get())->name());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 3);
}

TEST_F(YGLOpenGLTextureTest, FilteringIsAppliedOnlyWhenItChanges)
{
    YSmartPtr<YGLTexture> texture = states->newTexture(1);
    // No name exists yet, so the mode is only stored; the upload below makes the name and applies
    // the nearest filter with it.
    texture->setFilteringMode(0);
    const uint32_t rgba[2] = {0xFF0000FF, 0xFFFF0000};
    ASSERT_EQ(texture->setBytes(rgba, YIntSize{2, 1}, 0, 8, false), 0);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    // With an image present the change reaches OpenGL at once, and setFilteringMode binds the
    // texture itself before setting the filters.
    texture->setFilteringMode(1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(YGLOpenGLTextureTest, ACubeMapTakesSixFacesInItsOrder)
{
    uint32_t faces[6];
    const void* pointers[6];
    for (int i = 0; i < 6; ++i) {
        // Each face gets its own red value, from 0 to 200 in steps of 40, so two swapped faces
        // can't pass unnoticed.
        faces[i] = 0xFF000000u | uint32_t(i * 40);
        pointers[i] = &faces[i];
    }
    YSmartPtr<YGLTexture> texture = states->newTextureEmpty();
    ASSERT_EQ(texture->setCubicBytes(pointers, YIntSize{1, 1}, 0, 4, false), 0);
    const GLenum order[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                             GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int i = 0; i < 6; ++i) {
        uint32_t texel = 0;
        glGetTexImage(order[i], 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
        EXPECT_EQ(texel, faces[i]) << i;
    }
    // Six null pointers are refused before a bitmap is touched, and the refusal also clears the
    // filled state left by the upload above.
    YBitmap* none[6] = {};
    EXPECT_EQ(texture->setCubicBitmaps(none), -1);
    EXPECT_FALSE(texture->isFilled());
}

} // namespace
