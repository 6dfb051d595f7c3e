/*
 * Draws small scenes through YGLRenderTree and checks the pixels read back as well as target
 * sizes, culling, projections, layout and picking. Changes to trees and objects stay pending until
 * a frame commits them, so the tests set a scene up, run frame() and then look at the applied
 * state or the pixels. Expected pictures are made without GL: numpy paints flat rectangles, and
 * the software canvas composes bitmaps. Scene coordinates and read-backs run upward from the
 * bottom row, while bitmaps start at the top row, so comparisons with bitmaps have to turn the
 * rows over.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLFloatArrayValue.h"
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLayer.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// Paints the expected picture with numpy: the clear colour, then each rectangle in order, and
// compares it with the read-back within 1 per channel. Prints "ok" or the first difference.
const char* const kCompose = R"(
import sys
import numpy as np
P = __PARAMS__
W, H = P["W"], P["H"]
image = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(H, W, 4).astype(int)
expected = np.zeros((H, W, 4), dtype=int)
expected[:, :] = P["clear"]
for x, y, w, h, colour in P["rects"]:
    x0, y0 = max(int(x), 0), max(int(y), 0)
    expected[y0:int(y + h), x0:int(x + w)] = colour
difference = np.abs(image - expected)
if difference.max() <= 1:
    print("ok")
else:
    y, x = np.argwhere(difference.max(axis=2) > 1)[0]
    print("differs at", x, y, "read", list(image[y, x]), "expected", list(expected[y, x]))
)";

// One flat rectangle of the expected picture, in read-back pixels with y upward. The colour is
// RGBA and is painted as it stands, without blending.
struct ExpectedRect {
    YRect rect;
    std::array<uint8_t, 4> color;
};

// Writes the parameters as a Python literal into the script. Rectangles are painted in list order,
// so a later one covers an earlier one, as in drawing. Negative edges are cut to 0 and the far
// edges stay: {-10, 40, 20, 8} paints columns 0 to 9.
std::string composeCheck(int32_t width, int32_t height, std::array<int, 4> clear,
                         const std::vector<ExpectedRect>& rects)
{
    std::ostringstream params;
    params << "{\"W\": " << width << ", \"H\": " << height << ", \"clear\": [" << clear[0] << ", " << clear[1]
           << ", " << clear[2] << ", " << clear[3] << "], \"rects\": [";
    // The int casts make the stream print channel bytes as numbers instead of characters. The
    // comma left after the last tuple is valid in a Python list.
    for (const ExpectedRect& r : rects)
        params << "(" << r.rect.x << ", " << r.rect.y << ", " << r.rect.width << ", " << r.rect.height
               << ", [" << int(r.color[0]) << ", " << int(r.color[1]) << ", " << int(r.color[2]) << ", "
               << int(r.color[3]) << "]), ";
    params << "]}";
    std::string script = kCompose;
    // 10 is the length of the placeholder __PARAMS__, which is replaced whole.
    script.replace(script.find("__PARAMS__"), 10, params.str());
    return script;
}

// An opaque RGBA bitmap whose every pixel differs from its neighbours: red rises across, green
// down, blue with both, so a picture shifted, flipped or resampled by a pixel shows.
YSmartPtr<YBitmap> gradientBitmap(int32_t width, int32_t height, uint8_t blueBase)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(width, height), 0);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* p = bitmap->pixelsOfRow(row) + column * 4;
            // With 16 columns red runs from 20 to 20 + 15 * 220 / 15 = 240. The max keeps a bitmap
            // of a single column, and below of a single row, from dividing by zero.
            p[0] = uint8_t(20 + column * 220 / std::max(width - 1, 1));
            p[1] = uint8_t(10 + row * 230 / std::max(height - 1, 1));
            // The pattern adds 0 to 54, so blueBase may be at most 201 before the byte wraps
            // round.
            p[2] = uint8_t(blueBase + (row + column) % 7 * 9);
            p[3] = 255;
        }
    return bitmap;
}

// The bitmap with each pixel repeated factor times across and down: what nearest filtering shows.
YSmartPtr<YBitmap> enlarged(const YBitmap* source, int32_t factor)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    YIntSize size = source->size();
    EXPECT_EQ(bitmap->setSize(size.width * factor, size.height * factor), 0);
    // Integer division picks the source pixel: at factor 3 the target columns 3 to 5 all copy
    // source column 1.
    for (int64_t row = 0; row < size.height * factor; ++row)
        for (int64_t column = 0; column < size.width * factor; ++column)
            std::memcpy(bitmap->pixelsOfRow(row) + column * 4,
                        source->pixelsOfRow(row / factor) + column / factor * 4, 4);
    return bitmap;
}

// Columns of a colour ramp over the top half of its pixels, rows of another below.
class RampLayer : public YGLLayer {
public:
    // Colours are 0xAABBGGRR, with red in the lowest byte. The channels stay within a byte for up
    // to 26 columns and 20 rows; an 18 x 14 layer ends at red 183 on the right and blue 183 at the
    // bottom. The test also calls this directly to paint the picture it expects.
    void drawContent(YRect rect, YBitmapCanvas* canvas) override
    {
        int64_t width = int64_t(rect.width), height = int64_t(rect.height);
        for (int64_t x = 0; x < width; ++x)
            canvas->fillRect32(0xFF000000u | uint32_t(200 - x * 6) << 8 | uint32_t(30 + x * 9),
                               YIntRect{x, 0, 1, height / 2});
        for (int64_t y = height / 2; y < height; ++y)
            canvas->fillRect32(0xFF000000u | uint32_t(40 + y * 11) << 16 | 0x50u, YIntRect{0, y, width, 1});
    }
};

class YGLRenderTreeTest : public SceneFixture {
protected:
    // The tree takes part from the next frame on. Trees are drawn in the order they were added,
    // which the tests use to lay one over another.
    YSmartPtr<YGLRenderTree> makeTree(YRect frame)
    {
        YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager.get());
        tree->setFrame(frame);
        manager->addRenderer(tree.get());
        return tree;
    }
    // The rectangle is placed by the parent's transform, not by the parent's own rectangle: a
    // child at (0, 0) with a translation of (30, 30), under a parent drawn at (20, 10), appears at
    // (30, 30) and not at (50, 40).
    YSmartPtr<FlatRect> addRect(YGLSceneObject* parent, YRect rect, std::array<uint8_t, 4> rgba)
    {
        YSmartPtr<FlatRect> object = FlatRect::create(manager.get(), rect, rgba);
        parent->addChild(object.get());
        return object;
    }
    // The tree's own target, read while it is bound.
    std::vector<uint8_t> textureReadBack(YGLRenderTree* tree)
    {
        YGLStateManager* states = manager->stateManager();
        // The tree must have drawn a frame into its own target before; until then there is no
        // texture whose size could be asked.
        YIntSize size = tree->renderTexture()->size();
        std::vector<uint8_t> pixels(size_t(size.width * size.height * 4));
        EXPECT_EQ(states->setFrameBuffer(tree->frameBuffer()), 0);
        states->readPixels(0, 0, int32_t(size.width), int32_t(size.height), pixels.data(), 0);
        // Without this, a later sceneReadBack would read the tree's target instead of the view's.
        states->unbindFrameBuffer();
        return pixels;
    }
};

// Two trees share the view. The final picture checks their order, nesting and clipping; the first
// tree's texture is then read by itself to show that nothing of the second tree got into it.
TEST_F(YGLRenderTreeTest, ASceneReadsBackAsNumpyPaintsItAndAnOwnTextureHoldsItsSubtree)
{
    // Drawn first, into its own texture at half the size, then shown as a sprite over the view.
    YSmartPtr<YGLRenderTree> offscreen = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    offscreen->setRendersIntoTexture(true);
    // The target becomes kWidth / 2 by kHeight / 2, and the child at (2, 4, 20, 8) is drawn into
    // it at (1, 2, 10, 4).
    offscreen->setRenderScale(0.5f);
    // Mode 0 is nearest filtering. Doubling the texture to the view's size then keeps hard edges;
    // blended edge pixels would fail the comparison, which allows 1 per channel.
    offscreen->setFilteringMode(0);
    offscreen->setClearColor(YColor::colorWithRGBA(51, 77, 128, 255).get());
    // Even numbers throughout, so the halved rectangle falls on whole texels and doubling restores
    // it exactly.
    addRect(offscreen.get(), YMakeRect(2, 4, 20, 8), {255, 128, 0, 255});

    // Drawn over it, without clearing.
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    // The default mask would clear the colour and wipe out the first tree's picture.
    tree->setClearMask(0);
    addRect(tree.get(), YMakeRect(4, 14, 30, 20), {255, 0, 0, 255});
    YSmartPtr<FlatRect> middle = addRect(tree.get(), YMakeRect(20, 10, 30, 30), {0, 200, 0, 255});
    // A child's children are drawn after it, moved by their transforms.
    addRect(middle.get(), YMakeRect(0, 0, 10, 10), {10, 20, 250, 255})
        ->setTransform(YGLMatrix4::makeTranslation(30, 30, 0));
    // Off the left edge: clipped, not wrapped.
    addRect(tree.get(), YMakeRect(-10, 40, 20, 8), {250, 250, 0, 255});
    ASSERT_TRUE(frame());

    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("render-tree-scene", pixels, kWidth, kHeight);
    EXPECT_EQ(trimmed(runPython(composeCheck(kWidth, kHeight, {51, 77, 128, 255},
                                             {{YMakeRect(2, 4, 20, 8), {255, 128, 0, 255}},
                                              {YMakeRect(4, 14, 30, 20), {255, 0, 0, 255}},
                                              {YMakeRect(20, 10, 30, 30), {0, 200, 0, 255}},
                                              {YMakeRect(30, 30, 10, 10), {10, 20, 250, 255}},
                                              {YMakeRect(-10, 40, 20, 8), {250, 250, 0, 255}}}),
                                pixels)),
              "ok");

    ASSERT_TRUE(offscreen->renderTexture());
    EXPECT_EQ(offscreen->renderTexture()->size().width, kWidth / 2);
    EXPECT_EQ(offscreen->renderTexture()->size().height, kHeight / 2);
    // Expected here are the clear colour and the one child at half size, with none of the
    // rectangles drawn later.
    std::vector<uint8_t> own = textureReadBack(offscreen.get());
    writeReadBack("render-tree-own-texture", own, kWidth / 2, kHeight / 2);
    EXPECT_EQ(trimmed(runPython(composeCheck(kWidth / 2, kHeight / 2, {51, 77, 128, 255},
                                             {{YMakeRect(1, 2, 10, 4), {255, 128, 0, 255}}}),
                                own)),
              "ok");
}

// Builds the picture twice from the same bitmaps, once by GL and once on a YBitmapCanvas, and
// compares them byte by byte. The four pictures do not overlap, so a difference points to the one
// it lies in.
TEST_F(YGLRenderTreeTest, SpritesALayerAndAnOwnTextureReadBackAsTheSoftwareCanvasComposesThem)
{
    // The back: a tree drawing into its own texture (shown over the whole view), holding a
    // gradient sprite at its bitmap's size.
    YSmartPtr<YGLRenderTree> offscreen = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    offscreen->setRendersIntoTexture(true);
    offscreen->setFilteringMode(0);
    offscreen->setClearColor(YColor::colorWithRGBA(51, 77, 128, 255).get());
    YSmartPtr<YBitmap> back = gradientBitmap(20, 12, 60);
    YSmartPtr<YGLSprite> inTexture = YGLSprite::create(manager.get());
    inTexture->setBitmap(back.get());
    inTexture->setFrame({40, 30, 20, 12});
    offscreen->addChild(inTexture.get());

    // Over it, without clearing: a sprite at its bitmap's size (linear filtering at texel centres
    // is exact), one enlarged 3 times with nearest filtering, and a layer drawn through its canvas.
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    tree->setClearMask(0);
    YSmartPtr<YBitmap> plain = gradientBitmap(16, 10, 120);
    YSmartPtr<YGLSprite> sprite = YGLSprite::create(manager.get());
    sprite->setBitmap(plain.get());
    sprite->setFrame({3, 2, 16, 10});
    tree->addChild(sprite.get());
    YSmartPtr<YBitmap> small = gradientBitmap(5, 4, 180);
    YSmartPtr<YGLSprite> stretched = YGLSprite::create(manager.get());
    stretched->setFilteringMode(0);
    stretched->setBitmap(small.get());
    // Exactly three times the 5 x 4 bitmap, so each texel covers a block of 3 x 3 pixels, which is
    // what enlarged() builds.
    stretched->setFrame({22, 20, 15, 12});
    tree->addChild(stretched.get());
    YSmartPtr<RampLayer> layer = YMake<RampLayer>();
    // YMake knows nothing of the manager, so the layer gets the manager's defaults in a call of
    // its own, before its other settings.
    layer->setDefaultsFromRenderManager(manager.get());
    layer->setFilteringMode(0);
    layer->setFrame({2, 26, 18, 14});
    tree->addChild(layer.get());
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("render-tree-textured-scene", pixels, kWidth, kHeight);

    // The same picture from the same bitmaps and frames, top row first; a frame's top edge is
    // at y + height in the scene's upward coordinates.
    YSmartPtr<YBitmap> expected = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(expected->setSize(kWidth, kHeight), 0);
    YBitmapCanvas canvas(expected.get());
    // The first tree's clear colour 51, 77, 128 written as 0xAABBGGRR: 0x33, 0x4D, 0x80 from the
    // lowest byte up.
    canvas.fillRect32(0xFF804D33u, YIntRect{0, 0, kWidth, kHeight});
    auto place = [&](const YBitmap* bitmap, YRect frame) {
        // The frame {3, 2, 16, 10} ends at y = 12 in the scene, so its bitmap starts at canvas row
        // kHeight - 12.
        canvas.drawBitmap(bitmap, int64_t(frame.x), int64_t(kHeight - frame.y - frame.height));
    };
    place(back.get(), {40, 30, 20, 12});
    place(plain.get(), {3, 2, 16, 10});
    place(enlarged(small.get(), 3).get(), {22, 20, 15, 12});
    YSmartPtr<YBitmap> layerPicture = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(layerPicture->setSize(18, 14), 0);
    YBitmapCanvas layerCanvas(layerPicture.get());
    // Draws into a canvas of the frame's size with the origin at 0, so the result is placed by the
    // frame just like the bitmaps.
    layer->drawContent({0, 0, 18, 14}, &layerCanvas);
    place(layerPicture.get(), {2, 26, 18, 14});

    std::vector<uint8_t> picture(pixels.size());
    // Turns the rows over to match the read-back: canvas row 0, the top one, becomes row kHeight -
    // 1.
    for (int32_t row = 0; row < kHeight; ++row)
        std::memcpy(&picture[size_t(kHeight - 1 - row) * kWidth * 4], expected->pixelsOfRow(row),
                    size_t(kWidth) * 4);
    writeReadBack("render-tree-textured-scene-expected", picture, kWidth, kHeight);
    int worst = 0;
    std::string first;
    // Byte i belongs to channel i % 4 of column i / 4 % kWidth in row i / 4 / kWidth, counted from
    // the bottom. The loop goes on after the first difference, so that worst covers the whole
    // picture.
    for (size_t i = 0; i < pixels.size(); ++i) {
        int difference = std::abs(int(pixels[i]) - int(picture[i]));
        if (difference > 1 && first.empty())
            first = "x " + std::to_string(i / 4 % kWidth) + " y " + std::to_string(i / 4 / kWidth) +
                    " channel " + std::to_string(i % 4) + ": read " + std::to_string(pixels[i]) +
                    ", composed " + std::to_string(picture[i]);
        worst = std::max(worst, difference);
    }
    EXPECT_LE(worst, 1) << "first difference at " << first;
}

// Culls against a box of 100 x 100 units and watches the objects' counters rather than pixels: a
// culled object must be neither prepared nor drawn, and its children must not be visited either.
TEST_F(YGLRenderTreeTest, CullingSkipsWholeSubtreesOutsideOnePlane)
{
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    // An automatic projection would follow the tree's frame; switched off, the box set below stays
    // in force whatever the size of the view.
    tree->automaticProjection = false;
    tree->cullingEnabled = true;
    tree->setProjectionRect(YMakeRect(0, 0, 100, 100));
    struct Case {
        YRect box;
        bool cullable;
        bool drawn;
    } cases[] = {
        {YMakeRect(150, 10, 20, 20), true, false},
        {YMakeRect(100, 10, 20, 20), true, false}, // touching the right plane counts as outside
        {YMakeRect(10, -30, 20, 30), true, false}, // touching the bottom one too
        {YMakeRect(90, 10, 20, 20), true, true},   // straddling it
        {YMakeRect(10, 10, 20, 20), true, true},
        {YMakeRect(150, 10, 20, 20), false, true}, // not cullable: always drawn
    };
    std::vector<YSmartPtr<FlatRect>> objects, grandchildren;
    for (const Case& c : cases) {
        objects.push_back(addRect(tree.get(), c.box, {255, 255, 255, 255}));
        objects.back()->cullable = c.cullable;
        // The child's own box (0, 0, 1, 1) lies inside the view, so only the culling of its parent
        // can keep it from being prepared.
        grandchildren.push_back(addRect(objects.back().get(), YMakeRect(0, 0, 1, 1), {1, 1, 1, 255}));
    }
    ASSERT_TRUE(frame());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->prepared, cases[i].drawn) << i;
        EXPECT_EQ(objects[i]->draws, cases[i].drawn ? 1 : 0) << i;
        EXPECT_EQ(grandchildren[i]->prepares, cases[i].drawn ? 1 : 0) << i;
        EXPECT_EQ(grandchildren[i]->draws, cases[i].drawn ? 1 : 0) << i;
    }
    // Left, right, bottom, top, front, back of the orthographic box, normals of length 1.
    const float planes[6][4] = {{1, 0, 0, 0},    {-1, 0, 0, 100}, {0, 1, 0, 0},
                                {0, -1, 0, 100}, {0, 0, -1, 1},   {0, 0, 1, 1}};
    // With a plane (a, b, c, d), a point is inside when a*x + b*y + c*z + d is above 0. For the
    // right plane (-1, 0, 0, 100) the box starting at x = 100 reaches just 0 and is culled, while
    // the one starting at 90 reaches 10 and is drawn.
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(tree->cullingPlane(p)[c], planes[p][c], 1e-5) << p << " " << c;

    // A hidden object is not prepared, nor are its children.
    objects[4]->setVisible(false);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(objects[4]->prepared);
    // The counter runs on over the frames, so this 1 is from the first frame; preparing the child
    // again would have made it 2.
    EXPECT_EQ(grandchildren[4]->prepares, 1);
}

// Follows the clear colour from the tree to the state manager and the pixels, with both buffers
// cleared, with depth alone and with a scissor. Each step builds on the pixels the step before has
// left in the view, so the order matters.
TEST_F(YGLRenderTreeTest, ClearSettingsReachTheTarget)
{
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    tree->setClearColor(YColor::colorWithRGBA(255, 0, 0, 128).get());
    // Colour and depth together, the default; 2 alone is depth.
    EXPECT_EQ(tree->clearMask(), 3);
    ASSERT_TRUE(frame());
    const float* floats = tree->appliedClearColor();
    // The colour is kept premultiplied by its alpha: red 255 at alpha 128 becomes 128 / 255 =
    // 0.502.
    EXPECT_NEAR(floats[0], 0.502f, 5e-4);
    EXPECT_EQ(floats[1], 0.0f);
    EXPECT_EQ(floats[2], 0.0f);
    EXPECT_NEAR(floats[3], 0.502f, 5e-4);
    YSmartPtr<YColor> back = tree->clearColor();
    ASSERT_TRUE(back);
    // Reading the colour back does not undo the premultiplication, so red is 128 and not the 255
    // that was set.
    EXPECT_EQ(back->red(), 128u);
    EXPECT_EQ(back->alpha(), 128u);
    Pixel cleared = pixelAt(sceneReadBack(), 5, 5);
    EXPECT_NEAR(cleared[0], 128, 1);
    EXPECT_EQ(cleared[1], 0);
    EXPECT_NEAR(cleared[3], 128, 1);

    // Mask 2 clears depth only: the colour set before stays the state manager's clear colour.
    tree->setClearMask(2);
    tree->setClearColor(YColor::colorWithRGBA(0, 255, 0, 255).get());
    manager->stateManager()->setClearColor(0, 0, 1, 1);
    ASSERT_TRUE(frame());
    // The half red of the earlier frame is still there, as nothing has cleared the colour since.
    EXPECT_EQ(pixelAt(sceneReadBack(), 5, 5), (Pixel{128, 0, 0, 128}));
    // A clear by hand shows which colour the state manager holds: blue, so the tree's green was
    // not passed on. It also leaves the view blue for the scissor check.
    manager->stateManager()->clearBuffer(YGLStateManager::kClearColor);
    EXPECT_EQ(pixelAt(sceneReadBack(), 5, 5), (Pixel{0, 0, 255, 255}));

    // Scissored: only the frame times the contents scale is cleared.
    YSmartPtr<YGLRenderTree> small = makeTree(YMakeRect(4, 4, 8, 8));
    small->setScissored(true);
    small->setClearColor(YColor::colorWithRGBA(255, 255, 255, 255).get());
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("render-tree-scissored-clear", pixels, kWidth, kHeight);
    // The frame covers pixels 4 to 11 both ways. 4 and 11 are the corners just inside, 3 and 12
    // the first ones outside.
    EXPECT_EQ(pixelAt(pixels, 4, 4), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(pixels, 11, 11), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(pixels, 12, 12), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(pixels, 3, 3), (Pixel{0, 0, 255, 255}));
}

// Changes one setting at a time and looks after each frame whether the tree kept its target or
// made a new one.
TEST_F(YGLRenderTreeTest, TheRenderTargetFollowsFrameAndRenderScale)
{
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, 20, 10));
    tree->setRendersIntoTexture(true);
    ASSERT_TRUE(frame());
    // Holding a reference keeps the first texture alive, so a new one cannot get the same address
    // and pass for it in the comparisons below.
    YSmartPtr<YGLTexture> first(tree->renderTexture());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size().width, 20);
    // Setting the scale that already applies must not cost a new texture.
    tree->setRenderScale(1.0f);
    ASSERT_TRUE(frame());
    EXPECT_EQ(tree->renderTexture(), first.get());
    tree->setRenderScale(2.0f);
    ASSERT_TRUE(frame());
    ASSERT_NE(tree->renderTexture(), first.get());
    EXPECT_EQ(tree->renderTexture()->size().width, 40);
    EXPECT_EQ(tree->renderTexture()->size().height, 20);
    // A contents scale multiplies in, truncated: 10.5 × 3 points at scale 2 × 2.
    manager->setContentsScale(2.0f);
    tree->setFrame(YMakeRect(0, 0, 10.5, 3));
    ASSERT_TRUE(frame());
    // 10.5 * 2 * 2 = 42 and 3 * 2 * 2 = 12: the product is formed before any truncation, since
    // cutting 10.5 to 10 first would give 40.
    EXPECT_EQ(tree->renderTexture()->size().width, 42);
    EXPECT_EQ(tree->renderTexture()->size().height, 12);
    // A depth test brings a new frame buffer with a depth buffer.
    YGLFrameBuffer* before = tree->frameBuffer();
    tree->setDepthTest(true);
    // The setter drops the frame buffer at once, and the next frame makes its replacement.
    EXPECT_EQ(tree->frameBuffer(), nullptr);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(tree->frameBuffer());
    EXPECT_NE(tree->frameBuffer(), before);
}

TEST_F(YGLRenderTreeTest, ATargetThatCannotBeAllocatedDrawsNothing)
{
    // A target 200000 pixels wide cannot be allocated, which leaves the tree nowhere to draw.
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, 200000, 10));
    tree->setRendersIntoTexture(true);
    YSmartPtr<FlatRect> child = addRect(tree.get(), YMakeRect(0, 0, 10, 10), {255, 0, 0, 255});
    // Paints the view blue, so that any stray drawing of the red child would show.
    manager->stateManager()->setClearColor(0, 0, 1, 1);
    manager->stateManager()->clearBuffer(YGLStateManager::kClearColor);
    // The frame as a whole still succeeds; only this tree is left out.
    ASSERT_TRUE(frame());
    EXPECT_EQ(child->draws, 0);
    // A frame buffer left bound would catch the drawing and reading that follow.
    EXPECT_EQ(manager->stateManager()->currentFrameBuffer(), nullptr);
    EXPECT_EQ(pixelAt(sceneReadBack(), 5, 5), (Pixel{0, 0, 255, 255}));
}

// Puts each kind of value through setProperty. The projection itself changes at once, the applied
// and the culling projection with the next frame. The convertible kinds are a transform, a
// rectangle and an array of six floats.
TEST_F(YGLRenderTreeTest, ProjectionValuesConvertAsTheSetterConvertsThem)
{
    // The tree is not added as a renderer; frame() commits its changes all the same.
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager.get());
    YGLMatrix4 perspective = YGLMatrix4::makePerspective(1.0f, 1.5f, 1, 100);
    // Left, right, bottom, top, near, far. The rectangle (10, 0, 20, 20) gives the same matrix, as
    // 10 + 20 = 30 and 0 + 20 = 20.
    YGLMatrix4 ortho = YGLMatrix4::makeOrtho(10, 30, 0, 20, -1, 1);
    struct Case {
        YSmartPtr<YObject> value;
        YGLMatrix4 expected;
    } cases[] = {
        {YGLTransformValue::create(perspective), perspective},
        {YGLRectValue::create(YMakeRect(10, 0, 20, 20)), ortho},
        {YGLFloatArrayValue::createWithFloats({10, 30, 0, 20, -1, 1}), ortho},
        {YGLFloatArrayValue::createWithFloats({10, 30}), YGLMatrix4()},
        {YNumber::numberWithInt(3), YGLMatrix4()},
        {nullptr, YGLMatrix4()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // An array that is too short, a number and null each give a default matrix. The short
        // array comes right after the orthographic cases, so a setter that kept its old value on
        // bad input would fail there.
        manager->setProperty(tree.get(), cases[i].value.get(), YGLRenderTree::kProjectionKey);
        EXPECT_TRUE(YGLMatrix4::equals(tree->projection(), cases[i].expected)) << i;
        frame();
        EXPECT_TRUE(YGLMatrix4::equals(tree->appliedProjection(), cases[i].expected)) << i;
        EXPECT_TRUE(YGLMatrix4::equals(tree->cullingProjection(), cases[i].expected)) << i;
    }
    // A frame resets both while the projection is automatic.
    tree->setFrame(YMakeRect(10, 0, 20, 20));
    frame();
    EXPECT_TRUE(YGLMatrix4::equals(tree->appliedProjection(), ortho));
    // The frame's top right corner lands on the edge of clip space: 2 * (30 - 10) / 20 - 1 = 1.
    YGLVector4 corner = tree->projectPoint(YGLVector4(30, 20, 0, 1), YGLMatrix4());
    EXPECT_NEAR(corner.x, 1, 1e-6);
    EXPECT_NEAR(corner.y, 1, 1e-6);
}

// Sets the scale before any frame has run, so it can reach the grandchild only through lists that
// are not committed yet.
TEST_F(YGLRenderTreeTest, ContentsScaleReachesChildrenStillPendingAndLayoutPrecedesTheCommit)
{
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, 10, 10));
    YSmartPtr<FlatRect> child = addRect(tree.get(), YMakeRect(0, 0, 1, 1), {0, 0, 0, 255});
    YSmartPtr<FlatRect> grandchild = addRect(child.get(), YMakeRect(0, 0, 1, 1), {0, 0, 0, 255});
    // Nothing committed yet: the tree and its children exist only in pending lists.
    manager->setContentsScale(2.0f);
    // The requested scale is readable at once; the applied one follows when the frame commits it.
    EXPECT_EQ(grandchild->contentsScale(), 2.0f);
    EXPECT_EQ(manager->root()->contentsScale(), 2.0f);
    frame();
    EXPECT_EQ(grandchild->appliedContentsScale(), 2.0f);
    EXPECT_EQ(tree->appliedContentsScale(), 2.0f);
}

// A tree whose layout moves its child: the move is submitted while the frame step lays out,
// before that step's commit, so the first frame after it already shows it.
class LayingOutTree : public YGLRenderTree {
public:
    void layout() override
    {
        ++layouts;
        // Guarded because a tree can be laid out before the test has given it a child.
        if (child) child->setTransform(YGLMatrix4::makeTranslation(5, 0, 0));
    }
    // Borrowed: the test holds the child itself.
    YGLSceneObject* child = nullptr;
    int layouts = 0;
};

// Runs the two halves of the frame step by hand, to see that layout happens in the first and that
// its result is there after the second.
TEST_F(YGLRenderTreeTest, ALayoutRequestLaysTheTreesAndTheRootOutBeforeTheCommit)
{
    YSmartPtr<LayingOutTree> tree = YMake<LayingOutTree>();
    tree->setDefaultsFromRenderManager(manager.get());
    manager->addRenderer(tree.get());
    YSmartPtr<FlatRect> child = addRect(tree.get(), YMakeRect(0, 0, 1, 1), {0, 0, 0, 255});
    tree->child = child.get();
    frame();
    // Without a request a frame lays nothing out.
    EXPECT_EQ(tree->layouts, 0);
    tree->setNeedsLayout();
    manager->root()->setNeedsLayout();
    EXPECT_TRUE(manager->root()->needsLayout());
    manager->processPendingTransactions();
    // One layout for one request. The root's flag is taken back as well, so the next frame would
    // not lay it out again.
    EXPECT_EQ(tree->layouts, 1);
    EXPECT_FALSE(manager->root()->needsLayout());
    manager->stepTransactions();
    // The x translation in the matrix's column order, checked by itself before the whole matrix is
    // compared.
    EXPECT_FLOAT_EQ(child->transform().m[12], 5.0f);
    EXPECT_TRUE(YGLMatrix4::equals(child->transform(), YGLMatrix4::makeTranslation(5, 0, 0)));
}

// Notes the identifier of each event it gets and passes nothing on, so an event that lands here
// does not reach the manager's callbacks for unhandled ones.
class Tapped : public FlatRect {
public:
    void handleEvent(YGLHiLevelEvent* event) override { events.push_back(event->pickedColorId); }
    std::vector<uint32_t> events;
};

// Counts the events that end at the tree itself, then leaves them to the base handler, from which
// they go on to the manager's callbacks.
class PickingTree : public YGLRenderTree {
public:
    void handleEvent(YGLHiLevelEvent* event) override
    {
        ++ownEvents;
        YGLRenderTree::handleEvent(event);
    }
    int ownEvents = 0;
};

// Taps the same spot before and after the object's identifier is registered, then beside the
// object, then with picking switched off. The three counters tell who got each tap: the object,
// the tree or the manager's callbacks.
TEST_F(YGLRenderTreeTest, PickingFindsTheObjectDrawnInItsColourOnceRegistered)
{
    YSmartPtr<PickingTree> tree = YMake<PickingTree>();
    tree->setDefaultsFromRenderManager(manager.get());
    tree->setFrame(YMakeRect(0, 0, kWidth, kHeight));
    tree->setTakesPartInPicking(true);
    manager->addRenderer(tree.get());
    YSmartPtr<Tapped> target = YMake<Tapped>();
    target->setDefaultsFromRenderManager(manager.get());
    target->setValueForProperty(YGLBBoxValue::create(YGLBBox(10, 10, 0, 20, 20, 0)).get(),
                                YGLSceneObject::kBoundingBoxKey);
    target->rect = YMakeRect(10, 10, 20, 20);
    tree->addChild(target.get());
    std::vector<std::string> log;
    YSmartPtr<CallRecorder> unhandled = YMake<CallRecorder>(&log, "unhandled");
    manager->unhandledEventCallbacks.addSynchronous(unhandled.get(), &CallRecorder::calledWith);
    frame();

    // Dispatches one tap and runs a frame, so its handlers have run when this returns. The
    // counters can be checked straight after it.
    auto tapAt = [&](double x, double y) {
        YSmartPtr<YGLTapEvent> tap = YMake<YGLTapEvent>();
        tap->init({x, y}, 2);
        tap->deferred = true;
        manager->dispatchEvent(tap.get());
        frame();
    };
    // An empty table: the tree's own handler, then the manager's callbacks, with the white id.
    tapAt(15, 15);
    EXPECT_EQ(tree->ownEvents, 1);
    ASSERT_EQ(unhandled->events.size(), 1u);
    EXPECT_EQ(unhandled->events[0]->pickedColorId, 0xFFFFFFu);

    std::vector<uint32_t> ids;
    manager->allocateColorIds(target.get(), 1, ids);
    // The object must draw itself in the identifier the table has for it. The frame below commits
    // the registration before the next tap looks it up.
    target->pickingId = ids[0];
    frame();
    tapAt(15, 15);
    // The event carries the very identifier that was allocated, and the unhandled count stays at 1
    // because the object took the tap.
    EXPECT_EQ(target->events, ids);
    EXPECT_EQ(unhandled->events.size(), 1u);
    // Beside the object the white of the picking clear names nothing.
    tapAt(40, 40);
    EXPECT_EQ(target->events.size(), 1u);
    EXPECT_EQ(tree->ownEvents, 2);
    EXPECT_EQ(unhandled->events.size(), 2u);
    // The picking pass drew over the scene; the next frame draws the scene again.
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("render-tree-after-picking", pixels, kWidth, kHeight);

    // A tree that does not take part in picking is not asked.
    tree->setTakesPartInPicking(false);
    frame();
    tapAt(15, 15);
    // The tap hits the object's place but does not reach it and goes straight to the callbacks.
    EXPECT_EQ(target->events.size(), 1u);
    EXPECT_EQ(unhandled->events.size(), 3u);
    manager->freeColorIds(ids);
    // The recorder writes into the local log, so the manager must not be able to call it once this
    // test has returned.
    manager->unhandledEventCallbacks.clear();
}

// The root is there as soon as the manager is bound, and a manager that was never bound has none.
// The rest shows its place in the drawing order.
TEST_F(YGLRenderTreeTest, BindingMakesTheRootThatNeverClears)
{
    YSmartPtr<YGLNotifierRenderer> root = YCast<YGLNotifierRenderer>(manager->root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->clearMask(), 0);
    YSmartPtr<YGLRenderManager> unbound = YGLRenderManager::create();
    EXPECT_EQ(unbound->root(), nullptr);
    unbound->stop();

    // Drawn after the trees, over them, and without clearing them.
    YSmartPtr<YGLRenderTree> tree = makeTree(YMakeRect(0, 0, kWidth, kHeight));
    tree->setClearColor(YColor::colorWithRGBA(0, 0, 255, 255).get());
    root->setFrame(YMakeRect(0, 0, kWidth, kHeight));
    // Hung on the root and not on the tree, so it can show only if the root is drawn after the
    // tree has cleared the view to blue.
    addRect(root.get(), YMakeRect(0, 0, 8, 8), {255, 255, 255, 255});
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    EXPECT_EQ(pixelAt(pixels, 4, 4), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(pixels, 20, 20), (Pixel{0, 0, 255, 255}));
    // A hidden root is prepared but not drawn.
    root->setVisible(false);
    ASSERT_TRUE(frame());
    // The tree clears the view in this frame too, so the white square from the frame before is
    // gone.
    EXPECT_EQ(pixelAt(sceneReadBack(), 4, 4), (Pixel{0, 0, 255, 255}));
}

} // namespace
