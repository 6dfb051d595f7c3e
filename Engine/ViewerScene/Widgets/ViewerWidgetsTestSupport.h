#pragma once
// What the widget tests share: a scene over the fixture's llvmpipe context with one render tree
// over the whole target and a clock that moves only when told, small bitmaps made for the tests,
// and a second opinion on drawn pictures: PIL and numpy compose the expected picture from the
// same bitmaps placed at the frames the test names (scene points, y up, at scale 1), each piece
// either resized (nearest texel) or stretched as a nine-part image at its centre pixel, and
// compare it with the read-back within 1 of each channel, give or take a pixel.

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/FakeClock.h"

#include <array>
#include <string>
#include <vector>

namespace halvane::test {

using Rgba = std::array<uint8_t, 4>;

inline YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Four quadrants of the colours, top left, top right, bottom left, bottom right (rows from the
// top), so a picture turned or flipped shows.
// Writes one pixel in the bitmap's byte order (RGBA32 or BGRA32).
inline void putPixel(YBitmap* bitmap, int64_t x, int64_t y, const Rgba& c)
{
    uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
    bool bgra = bitmap->pixelFormat() == kYBitmapFormatBGRA32;
    p[0] = bgra ? c[2] : c[0];
    p[1] = c[1];
    p[2] = bgra ? c[0] : c[2];
    p[3] = c[3];
}

inline YSmartPtr<YBitmap> quadrants(int64_t width, int64_t height, const std::array<Rgba, 4>& colors,
                                    YBitmapPixelFormat format = kYBitmapFormatRGBA32)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(format);
    bitmap->setSize(width, height);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            putPixel(bitmap.get(), x, y, colors[size_t((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1))]);
    return bitmap;
}

inline YSmartPtr<YBitmap> solid(int64_t width, int64_t height, Rgba color,
                                YBitmapPixelFormat format = kYBitmapFormatRGBA32)
{
    return quadrants(width, height, {color, color, color, color}, format);
}

// A frame of a bubble image: a border of one colour around a middle of another, the corner
// pixels a third, so a stretch that moved the caps shows.
inline YSmartPtr<YBitmap> framed(int64_t width, int64_t height, Rgba border, Rgba middle, Rgba corner,
                                 YBitmapPixelFormat format = kYBitmapFormatRGBA32)
{
    YSmartPtr<YBitmap> bitmap = solid(width, height, middle, format);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            bool edgeX = x < 2 || x >= width - 2, edgeY = y < 2 || y >= height - 2;
            putPixel(bitmap.get(), x, y, edgeX && edgeY ? corner : edgeX || edgeY ? border : middle);
        }
    return bitmap;
}

// One piece of the expected picture.
struct Piece {
    YBitmap* bitmap;
    YRect rect;
    bool ninePart = false;
};

class WidgetSceneFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame(YMakeRect(0, 0, kWidth, kHeight));
        tree->setClearColor(YColor::clearColor().get());
        manager->addRenderer(tree.get());
        step();
    }
    // The posted commit and one step of the transactions.
    void step()
    {
        pumpPending();
        manager->stepTransactions();
    }
    // Writes the read-back as name.png and compares it with the picture PIL and numpy compose
    // of the pieces; "ok" or what differs.
    std::string compareWithPicture(const std::string& name, const std::vector<uint8_t>& pixels,
                                   const std::vector<Piece>& pieces)
    {
        writeReadBack(name, pixels, kWidth, kHeight);
        std::vector<uint8_t> input = pixels;
        std::string list;
        for (const Piece& piece : pieces) {
            YIntSize size = piece.bitmap->size();
            for (int64_t y = 0; y < size.height; ++y) {
                const uint8_t* row = piece.bitmap->pixelsOfRow(y);
                input.insert(input.end(), row, row + size.width * 4);
            }
            list += "(" + std::to_string(size.width) + ", " + std::to_string(size.height) + ", " +
                    std::to_string(piece.rect.x) + ", " + std::to_string(piece.rect.y) + ", " +
                    std::to_string(piece.rect.width) + ", " + std::to_string(piece.rect.height) + ", " +
                    (piece.ninePart ? "True" : "False") + ", " +
                    (piece.bitmap->pixelFormat() == kYBitmapFormatBGRA32 ? "True" : "False") + "),\n";
        }
        std::string script = R"(
import sys
import numpy as np
from PIL import Image
W, H = )" + std::to_string(kWidth) +
                             ", " + std::to_string(kHeight) + R"(
pieces = [)" + list + R"(]
data = open(sys.argv[1], "rb").read()
got = np.frombuffer(data[:W * H * 4], dtype=np.uint8).reshape(H, W, 4)[::-1].astype(int)
expected = np.zeros((H, W, 4), dtype=int)
offset = W * H * 4
def stretch_map(target, source):
    # Caps copied as they are, the centre pixel repeated over what is left.
    cap = source // 2
    return list(range(cap)) + [cap] * (target - source + 1) + list(range(cap + 1, source))
for bw, bh, x, y, w, h, nine, bgra in pieces:
    image = np.frombuffer(data[offset:offset + bw * bh * 4], dtype=np.uint8).reshape(bh, bw, 4)
    if bgra:
        image = np.ascontiguousarray(image[:, :, [2, 1, 0, 3]])
    offset += bw * bh * 4
    w, h = int(w), int(h)
    if nine:
        part = image[np.ix_(stretch_map(h, bh), stretch_map(w, bw))]
    else:
        part = np.asarray(Image.fromarray(image, "RGBA").resize((w, h), Image.NEAREST))
    top = H - int(y) - h
    expected[top:top + h, int(x):int(x) + w] = part
padded = np.pad(expected, ((1, 1), (1, 1), (0, 0)), constant_values=-100)
near = np.zeros((H, W), dtype=bool)
for dy in (0, -1, 1):
    for dx in (0, -1, 1):
        near |= (np.abs(padded[1 + dy:1 + dy + H, 1 + dx:1 + dx + W] - got) <= 1).all(axis=2)
if near.all():
    print("ok")
else:
    bad = np.argwhere(~near)
    r, c = bad[0]
    print("%d pixels differ, first at (%d, %d) from the top: got %s, expected %s" % (len(bad), c, r, list(got[r, c]), list(expected[r, c])))
)";
        return trimmed(runPython(script, input));
    }

    FakeClock clock;
    YSmartPtr<YGLRenderTree> tree;
};

} // namespace halvane::test
