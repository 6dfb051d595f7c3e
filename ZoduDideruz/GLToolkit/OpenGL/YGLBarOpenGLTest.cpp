/*
 * Draws bars and scroll-bar knobs from striped bitmaps and checks them in two ways: by vertex
 * positions read from the applied model, and by comparing the pixels with a picture that a Python
 * snippet builds from the same numbers. The snippets work out the quads on their own, so a mistake
 * in the toolkit's geometry is not copied into the expected picture. The helpers bar and scrollBar
 * set an object up and step it, so its model is ready when the test looks.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLBar.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLScrollBar.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Four clearly different colours, so a slice taken from the wrong band shows in the comparison.
const std::array<uint8_t, 4> kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
                             kYellow = {240, 220, 40, 255};

// Four bands of six columns, the lower half of the rows at half brightness (so a picture upside
// down shows).
YSmartPtr<YBitmap> fourBands(int height, bool rows = false)
{
    // With rows set the bands lie one below the other, giving 24 rows and height columns instead
    // of 24 columns and height rows.
    YSmartPtr<YBitmap> bitmap = stripedBitmap({kRed, kGreen, kBlue, kYellow}, {6, 6, 6, 6}, height, rows);
    YIntSize size = bitmap->size();
    // For 8 rows, rows 4 to 7 are dimmed: red 220 becomes 110. Alpha is left at 255, so the bitmap
    // stays opaque.
    for (int64_t y = size.height / 2; y < size.height; ++y)
        for (int64_t x = 0; x < size.width; ++x) {
            uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
            for (int i = 0; i < 3; ++i)
                p[i] = uint8_t(p[i] / 2);
        }
    return bitmap;
}

class YGLBarOpenGLTest : public ControlSceneFixture {
protected:
    YSmartPtr<YGLBar> bar(YBitmap* bitmap, YRect frame, float left, float right)
    {
        YSmartPtr<YGLBar> object = YGLBar::create(manager.get());
        object->setFilteringMode(0);
        object->setBitmap(bitmap);
        object->setFrame(frame);
        object->setLeftCapWidth(left);
        object->setRightCapWidth(right);
        // On the 24-column bitmap these slices fall at columns 6, 9.6, 14.4 and 18. The left cap
        // is then exactly the red band and the right cap the yellow one, while the middle
        // straddles the border of green and blue at column 12.
        object->setTextureCoordinates(0.25f, 0.4f, 0.6f, 0.75f);
        step();
        return object;
    }
    // x of the vertex (of five floats each) in the model.
    static float vertexX(YGLSceneObject* object, int vertex)
    {
        // x is the first of the five floats, so vertex 10 is read at element 50. The object must
        // be a YGLBar, as the cast is not checked.
        return static_cast<YGLBar*>(object)->appliedModel()->vertices()[size_t(vertex) * 5];
    }
};

TEST_F(YGLBarOpenGLTest, TheMiddleSpansBetweenTheCapsAndFoldsWhenTheyDoNotFit)
{
    YSmartPtr<YBitmap> bitmap = fourBands(8);
    struct Case {
        float left, right, middleStart, middleEnd;
    };
    // The middle runs from the left cap's width to the frame's width less the right cap's. Caps of
    // 36 and 68 on a width of 100 give 36 to 32, so it runs backwards; caps of 10 and 10 give 10
    // to 90.
    for (Case c : {Case{36, 68, 36, 32}, Case{10, 10, 10, 90}}) {
        YSmartPtr<YGLBar> object = bar(bitmap.get(), {0, 0, 100, 20}, c.left, c.right);
        // Vertices 4 and 5 are the middle quad's left and right ends, and vertex 10 is the outer
        // end of the right cap.
        EXPECT_EQ(vertexX(object.get(), 4), c.middleStart);
        EXPECT_EQ(vertexX(object.get(), 5), c.middleEnd);
        EXPECT_EQ(vertexX(object.get(), 10), 100.0f);
    }
    // Without a texture the geometry stays as it was.
    YSmartPtr<YGLBar> bare = YGLBar::create(manager.get());
    bare->setFrame({0, 0, 50, 10});
    step();
    // The frame is 50 wide, yet the last vertex stays at 0 because no bitmap was set.
    EXPECT_EQ(vertexX(bare.get(), 10), 0.0f);
    std::vector<uint8_t> pixels = draw(bare.get());
    EXPECT_EQ(pixelAt(pixels, 10, 5), (Pixel{0, 0, 0, 0}));
}

TEST_F(YGLBarOpenGLTest, ADrawnBarMatchesNumpysPictureOfItsThreeQuads)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YBitmap> bitmap = fourBands(8);
    // Caps of 11 and 15 leave 58 - 26 = 32 units for the middle. From the frame's x of 2, the left
    // cap covers 2 to 13, the middle 13 to 45 and the right cap 45 to 60.
    YSmartPtr<YGLBar> object = bar(bitmap.get(), {2, 10, 58, 20}, 11, 15);
    std::vector<uint8_t> pixels = draw(object.get());
    EXPECT_EQ(compareWithNumpy("bar", pixels, bitmap.get(), R"({"frame": [2, 10, 58, 20], "caps": [11, 15],
                                   "slices": [0.25, 0.4, 0.6, 0.75]})",
                               R"(
x0, y0, w, h = P["frame"]
L, R = P["caps"]
T0, T1, T2, T3 = P["slices"]
def v(x, y, s, t):
    return (x0 + x, y0 + y, s, t)
# The t of a plain bar runs from 1 at its bottom to 0 at its top.
quads = [[v(0, 0, 0, 1), v(L, 0, T0, 1), v(L, h, T0, 0), v(0, h, 0, 0)],
         [v(L, 0, T1, 1), v(w - R, 0, T2, 1), v(w - R, h, T2, 0), v(L, h, T1, 0)],
         [v(w - R, 0, T3, 1), v(w, 0, 1, 1), v(w, h, 1, 0), v(w - R, h, T3, 0)]]
)"),
              "ok");
}

class YGLScrollBarOpenGLTest : public ControlSceneFixture {
protected:
    YSmartPtr<YGLScrollBar> scrollBar(bool vertical, YBitmap* bitmap, YRect frame, float length, float offset)
    {
        YSmartPtr<YGLScrollBar> object = YGLScrollBar::create(manager.get(), vertical);
        object->setFilteringMode(0);
        object->setBitmap(bitmap);
        object->setFrame(frame);
        object->setKnobLength(length);
        object->setKnobOffset(offset);
        // The knob uses the same four numbers differently from the plain bar: as kKnobQuads has
        // it, the first cap takes 0 to 0.75 of the texture, the middle 0.6 back to 0.4, and the
        // last cap 0.25 to 1.
        object->setTextureCoordinates(0.25f, 0.4f, 0.6f, 0.75f);
        step();
        return object;
    }
};

// The knob as the scroll bar's description builds it, independently of the toolkit's table.
const char* const kKnobQuads = R"(
vertical, (fx, fy, fw, fh), length, offset, scale = P["vertical"], P["frame"], P["length"], P["offset"], P["scale"]
s1, s2, s3, s4 = P["slices"]
T, across = (th, tw) if vertical else (tw, th)
def corner(along, far, u, v):
    a = across if far else 0
    x, y = (a, along) if vertical else (along, a)
    if vertical:
        x0, y0 = fx + fw - tw / scale, fy + offset
    else:
        x0, y0 = fx + offset, fy
    return (x0 + x / scale, y0 + y / scale, u, v)
def part(a0, a1, v0, v1, cap):
    # Caps: u 0 -> 1 across a horizontal bar, 1 -> 0 across a vertical one; the middle the other way.
    near_u = (0 if cap else 1) if not vertical else (1 if cap else 0)
    return [corner(a0, False, near_u, v0), corner(a1, False, near_u, v1),
            corner(a1, True, 1 - near_u, v1), corner(a0, True, 1 - near_u, v0)]
quads = [part(0, T / 2, 0, s4, True), part(T / 2, length - T / 2, s3, s2, False),
         part(length - T / 2, length, s1, 1, True)]
)";

TEST_F(YGLScrollBarOpenGLTest, AVerticalKnobSitsAtItsOffsetAgainstTheRightEdge)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 24 rows in bands of six, 8 columns: 4 by 12 points at contents scale 2.
    YSmartPtr<YBitmap> bitmap = fourBands(8, true);
    YSmartPtr<YGLScrollBar> object = scrollBar(true, bitmap.get(), {10, 2, 40, 44}, 60, 8);
    // The length counts texture pixels and is divided by the scale, so 60 becomes 30 points; the
    // offset of 8 is already in points. Each cap is half the texture's 24 rows, 12 pixels or 6
    // points.
    object->applyContentsScale(2);
    std::vector<uint8_t> pixels = draw(object.get());
    // 8 points up from the frame's origin (y 10 to 40), in the frame's last 4 points.
    EXPECT_EQ(pixelAt(pixels, 47, 9)[3], 0);
    // The knob covers x 46 to 49 and y 10 to 39. These checks take the pixels just outside its
    // lower, upper and left edges, and the next two its opposite corners.
    EXPECT_EQ(pixelAt(pixels, 47, 40)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 45, 20)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 46, 10)[3], 255);
    EXPECT_EQ(pixelAt(pixels, 49, 39)[3], 255);
    EXPECT_EQ(compareWithNumpy("scroll-bar-vertical", pixels, bitmap.get(),
                               R"({"vertical": True, "frame": [10, 2, 40, 44], "length": 60, "offset": 8, "scale": 2,
                                   "slices": [0.25, 0.4, 0.6, 0.75]})",
                               kKnobQuads),
              "ok");
}

TEST_F(YGLScrollBarOpenGLTest, AHorizontalKnobAsLongAsItsTextureIsTwoCapsWithoutAMiddle)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YBitmap> bitmap = fourBands(10);
    // The length equals the bitmap's 24 columns, so the two caps of 12 fill the knob and the
    // middle quad has no width.
    YSmartPtr<YGLScrollBar> object = scrollBar(false, bitmap.get(), {4, 20, 56, 10}, 24, 6);
    std::vector<uint8_t> pixels = draw(object.get());
    // Positions in the model are relative to the knob, so the frame's x and the offset do not
    // appear in the 12 expected below.
    const std::vector<float>& v = object->appliedModel()->vertices();
    EXPECT_EQ(v[1 * 5], 12.0f); // the middle starts where the first cap ends ...
    EXPECT_EQ(v[7 * 5], 12.0f); // ... and ends there too
    EXPECT_EQ(compareWithNumpy("scroll-bar-horizontal-caps", pixels, bitmap.get(),
                               R"({"vertical": False, "frame": [4, 20, 56, 10], "length": 24, "offset": 6, "scale": 1,
                                   "slices": [0.25, 0.4, 0.6, 0.75]})",
                               kKnobQuads),
              "ok");
    // A longer knob stretches its middle between the caps.
    object->setKnobLength(50);
    // At length 50 the middle runs from 12 to 38, and the whole knob covers x 4 + 3 = 7 to 57.
    object->setKnobOffset(3);
    step();
    pixels = draw(object.get());
    EXPECT_EQ(compareWithNumpy("scroll-bar-horizontal", pixels, bitmap.get(),
                               R"({"vertical": False, "frame": [4, 20, 56, 10], "length": 50, "offset": 3, "scale": 1,
                                   "slices": [0.25, 0.4, 0.6, 0.75]})",
                               kKnobQuads),
              "ok");
    EXPECT_EQ(object->knobLength(), 50.0f);
    // A scroll bar must answer casts to both the bar and the control class.
    EXPECT_TRUE(YCastPtr<YGLBar>(object.get()) && YCastPtr<YGLControl>(object.get()));
}

} // namespace
