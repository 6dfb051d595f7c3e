#pragma once
// What the drawn-control tests share: a scene fixture that prepares and renders one object over
// the whole target (no blending, cleared to transparent black), striped test bitmaps, and a
// second opinion from numpy: the test hands Python the bitmap and a snippet that builds the quads
// (window x, y and texture s, t per corner, in drawing order) from the numbers the controls are
// given (no apostrophes: the script is passed in single quotes; W, H and tw, th name the target
// and the bitmap sizes); numpy samples the bitmap at every pixel centre (nearest texel, row 0 the bitmap's top)
// and the read-back must match within 1 of each channel, give or take a pixel.

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "Tests/Support/ExternalCommand.h"

#include <array>
#include <string>
#include <vector>

namespace halvane::test {

// Columns of the colours from left to right, each `widths[i]` pixels wide, over `height` rows;
// when `rows` is set, the colours run in bands from the top down instead.
inline YSmartPtr<YBitmap> stripedBitmap(const std::vector<std::array<uint8_t, 4>>& colors, const std::vector<int>& widths,
                                        int height, bool rows = false)
{
    int total = 0;
    for (int w : widths)
        total += w;
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bitmap->setSize(rows ? height : total, rows ? total : height);
    const int64_t width = bitmap->size().width, tall = bitmap->size().height;
    for (int64_t y = 0; y < tall; ++y)
        for (int64_t x = 0; x < width; ++x) {
            int64_t along = rows ? y : x, band = 0, start = 0;
            while (band + 1 < int64_t(widths.size()) && along >= start + widths[size_t(band)])
                start += widths[size_t(band++)];
            const std::array<uint8_t, 4>& c = colors[size_t(band)];
            uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
            for (int i = 0; i < 4; ++i)
                p[i] = c[size_t(i)];
        }
    return bitmap;
}

class ControlSceneFixture : public SceneFixture {
protected:
    // The posted commit and one step of the transactions.
    void step()
    {
        pumpPending();
        manager->stepTransactions();
    }
    // One prepare and render pass of the object over the whole target, in pixels.
    std::vector<uint8_t> draw(YGLSceneObject* object)
    {
        YGLStateManager* drawing = manager->stateManager();
        drawing->setViewPort(0, 0, kWidth, kHeight, false);
        drawing->setBlend(0);
        drawing->setClearColor(0, 0, 0, 0);
        drawing->clearBuffer(7);
        YRect viewport{0, 0, kWidth, kHeight};
        YSmartPtr<YGLPrepareInfo> info =
            YGLPrepareInfo::create(false, viewport, viewport, 1, drawing->contextTransform(), YGLMatrix4(),
                                   YGLMatrix4::makeOrtho(0, kWidth, 0, kHeight, -1, 1), 0, {0, 0});
        object->prepare(info.get());
        YSmartPtr<YGLRenderInfo> renderInfo =
            YGLRenderInfo::create(false, viewport, viewport, 1, drawing->contextTransform());
        object->render(renderInfo.get());
        return sceneReadBack();
    }
    // Writes the read-back as name.png and compares it with numpy's picture of the quads that
    // `quads` (Python defining `quads`, with P holding `params`) builds. Answers "ok" or what
    // differs.
    std::string compareWithNumpy(const std::string& name, const std::vector<uint8_t>& pixels, YBitmap* bitmap,
                                 const std::string& params, const std::string& quads)
    {
        writeReadBack(name, pixels, kWidth, kHeight);
        std::string texels;
        for (int64_t y = 0; y < bitmap->size().height; ++y)
            for (int64_t x = 0; x < bitmap->size().width; ++x) {
                const uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
                for (int i = 0; i < 4; ++i)
                    texels += std::to_string(p[i]) + ",";
            }
        std::string script = R"(
import sys
import numpy as np
P = )" + params + R"(
W, H = )" + std::to_string(kWidth) + ", " + std::to_string(kHeight) + R"(
tw, th = )" + std::to_string(bitmap->size().width) + ", " + std::to_string(bitmap->size().height) + R"(
tex = np.array([)" + texels + R"(], dtype=int).reshape(th, tw, 4)
got = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(H, W, 4).astype(int)
expected = np.zeros((H, W, 4), dtype=int)
ys, xs = np.mgrid[0:H, 0:W] + 0.5
)" + quads + R"(
def triangle(a, b, c):
    (x0, y0, s0, t0), (x1, y1, s1, t1), (x2, y2, s2, t2) = a, b, c
    d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2)
    if abs(d) < 1e-12:
        return
    l0 = ((y1 - y2) * (xs - x2) + (x2 - x1) * (ys - y2)) / d
    l1 = ((y2 - y0) * (xs - x2) + (x0 - x2) * (ys - y2)) / d
    l2 = 1 - l0 - l1
    inside = (l0 >= 0) & (l1 >= 0) & (l2 >= 0)
    s = l0 * s0 + l1 * s1 + l2 * s2
    t = l0 * t0 + l1 * t1 + l2 * t2
    column = np.clip(np.floor(s * tw).astype(int), 0, tw - 1)
    row = np.clip(np.floor(t * th).astype(int), 0, th - 1)
    expected[inside] = tex[row[inside], column[inside]]
for q in quads:
    triangle(q[0], q[1], q[2])
    triangle(q[2], q[3], q[0])
padded = np.pad(expected, ((1, 1), (1, 1), (0, 0)), constant_values=-100)
near = np.zeros((H, W), dtype=bool)
for dy in (0, -1, 1):
    for dx in (0, -1, 1):
        other = padded[1 + dy:1 + dy + H, 1 + dx:1 + dx + W]
        near |= (np.abs(other - got) <= 1).all(axis=2)
if near.all():
    print("ok")
else:
    bad = np.argwhere(~near)
    y, x = bad[0]
    print("%d pixels differ, first at (%d, %d): got %s, numpy %s" % (len(bad), x, y, list(got[y, x]), list(expected[y, x])))
)";
        return trimmed(runPython(script, pixels));
    }
};

} // namespace halvane::test
