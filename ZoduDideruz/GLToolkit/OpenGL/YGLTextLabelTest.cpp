/*
 * Draws text labels through whole frames of the scene fixture and checks the bitmap each one ends
 * up with, not the screen. SetUp makes a render tree and a 12-point font, makeLabel adds labels to
 * the tree, and frame() has to run before appliedBitmap() is read. That bitmap is judged by the
 * bounds of its painted pixels, by byte equality with another label's, or against a golden picture
 * in a Python script. Further tests follow the dirty flag and the measured sizes.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// Compares a BGRA picture (rows top down) with a golden PNG beside this file, within 2 per
// channel for antialiased edges; with HALVANE_UPDATE_GOLDENS set it writes the golden instead.
const char* const kGolden = R"(
import sys, os
import numpy as np
from PIL import Image
W, H, path = __W__, __H__, "__PATH__"
data = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(H, W, 4)
rgba = data[:, :, [2, 1, 0, 3]]
if os.environ.get("HALVANE_UPDATE_GOLDENS"):
    Image.fromarray(rgba, "RGBA").save(path)
    print("ok")
    sys.exit(0)
golden = np.asarray(Image.open(path).convert("RGBA")).astype(int)
if golden.shape != rgba.shape:
    print("size", rgba.shape, "golden", golden.shape)
    sys.exit(0)
difference = np.abs(golden - rgba.astype(int))
print("ok" if difference.max() <= 2 else "differs by %d at %s" % (difference.max(), np.argwhere(difference.max(axis=2) > 2)[0]))
)";

// The bounds of the pixels whose alpha passes 100: left, top, right, bottom (rows top down);
// left > right when none does.
struct Box {
    // The start values lie outside any picture drawn here, so the first painted pixel replaces all
    // four through min and max. Right and bottom are inclusive: a single pixel at x = 7 gives left
    // = right = 7.
    int64_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Looks at byte 3 of each pixel, its alpha. Faint antialiased fringes of 100 or less don't count,
// so the box hugs the solid part of the glyphs.
Box paintedBox(const YBitmap* bitmap)
{
    Box box;
    YIntSize size = bitmap->size();
    for (int64_t y = 0; y < size.height; ++y)
        for (int64_t x = 0; x < size.width; ++x)
            if (bitmap->pixelsOfRow(y)[x * 4 + 3] > 100) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Copies width * 4 bytes of each row, so whatever may lie between the rows of a bitmap stays out.
// The script needs this tight packing to reshape the bytes to H x W x 4.
std::vector<uint8_t> pixelsOf(const YBitmap* bitmap)
{
    YIntSize size = bitmap->size();
    std::vector<uint8_t> bytes;
    for (int64_t y = 0; y < size.height; ++y)
        bytes.insert(bytes.end(), bitmap->pixelsOfRow(y), bitmap->pixelsOfRow(y) + size.width * 4);
    return bytes;
}

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

class YGLTextLabelTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame(YMakeRect(0, 0, kWidth, kHeight));
        manager->addRenderer(tree.get());
        font = YFont::fontWithName(text("DejaVu Sans").get(), 12);
        ASSERT_TRUE(font);
    }
    // Labels of one test may share a frame rectangle and cover each other, since each is judged by
    // its own bitmap. A test can go on setting properties until the next frame().
    YSmartPtr<YGLTextLabel> makeLabel(YRect frame, const char* string)
    {
        YSmartPtr<YGLTextLabel> label = YGLTextLabel::create(manager.get());
        label->setFont(font.get());
        label->setText(text(string).get());
        label->setFrame(frame);
        tree->addChild(label.get());
        return label;
    }
    // A null bitmap ends this helper but not the calling test. The script prints "ok" or what
    // differs, so a failure message shows the largest difference and the first place that is off.
    void expectGolden(const YBitmap* bitmap, const std::string& name)
    {
        ASSERT_TRUE(bitmap);
        YIntSize size = bitmap->size();
        std::string path = sourcePath("ZoduDideruz/GLToolkit/OpenGL/goldens").string() + "/" + name + ".png";
        std::string script = kGolden;
        script.replace(script.find("__W__"), 5, std::to_string(size.width));
        script.replace(script.find("__H__"), 5, std::to_string(size.height));
        script.replace(script.find("__PATH__"), 8, path);
        std::vector<uint8_t> bytes = pixelsOf(bitmap);
        EXPECT_EQ(trimmed(runPython(script, bytes)), "ok") << name;
        // The same picture for a person to look at, with the screenshots of the other tests.
        std::vector<uint8_t> flipped;
        // Rows go out last to first and bytes 0 and 2 change places, which turns BGRA from the top
        // down into RGBA from the bottom up, the row order of a GL read-back. Of 40 rows, row 39
        // comes first.
        for (int64_t y = size.height - 1; y >= 0; --y)
            for (int64_t x = 0; x < size.width; ++x) {
                const uint8_t* p = &bytes[size_t((y * size.width + x) * 4)];
                flipped.insert(flipped.end(), {p[2], p[1], p[0], p[3]});
            }
        writeReadBack("text-label-" + name, flipped, int32_t(size.width), int32_t(size.height));
    }

    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<YFont> font;
};

TEST_F(YGLTextLabelTest, TheTextRectangleIsScaledIntoPixelsAndAZeroOneIsTheWholeFrame)
{
    manager->setContentsScale(2.0f);
    YSmartPtr<YGLTextLabel> whole = makeLabel(YMakeRect(0, 0, 120, 30), "Right");
    whole->setTextAlignment(1);
    YSmartPtr<YGLTextLabel> inset = makeLabel(YMakeRect(0, 0, 120, 30), "Right");
    inset->setTextAlignment(1);
    // Scale 2 turns this into pixels x 20 to 220 and y 10 to 50, the limits checked below.
    inset->setTextRect(YMakeRect(10, 5, 100, 20));
    ASSERT_TRUE(frame());
    ASSERT_TRUE(whole->appliedBitmap());
    EXPECT_EQ(whole->appliedBitmap()->size().width, 240);
    EXPECT_EQ(whole->appliedBitmap()->size().height, 60);
    Box all = paintedBox(whole->appliedBitmap());
    Box part = paintedBox(inset->appliedBitmap());
    // Right-aligned: the whole frame reaches its right edge, the rectangle stops at 20 + 200.
    EXPECT_GT(all.right, 225);
    EXPECT_LE(part.right, 220);
    // The lower limit matters as much as the upper one: an empty box has right = -1 and left = 1
    // << 30 and would pass the other checks on this label.
    EXPECT_GT(part.right, 200);
    EXPECT_GE(part.left, 20);
    EXPECT_GE(part.top, 10);
    EXPECT_LE(part.bottom, 50);
    expectGolden(inset->appliedBitmap(), "text-rect-scale-2");
}

TEST_F(YGLTextLabelTest, OutOfRangeAlignmentAndModesDrawAsTheirNearestKinds)
{
    const char* longText = "Halvane draws this text over two lines";
    // The first pair is what the label is given, the second the values whose picture it must
    // match. The mapping is no plain clamp: mode 6 draws as 4, but mode 9 as 2.
    struct Case {
        int32_t alignment, mode, sameAsAlignment, sameAsMode;
        const char* golden;
    } cases[] = {
        {7, 0, 0, 0, "alignment-7-left"},
        {0, 6, 0, 4, "mode-6-tail"},
        {0, 9, 0, 2, "mode-9-words"},
    };
    // labels[i] and references[i] belong to cases[i]. The checks at the end rely on this order
    // when they take labels[1] as truncated and labels[2] as wrapped.
    std::vector<YSmartPtr<YGLTextLabel>> labels, references;
    for (const Case& c : cases) {
        labels.push_back(makeLabel(YMakeRect(0, 0, 120, 40), longText));
        labels.back()->setTextAlignment(c.alignment);
        labels.back()->setLineBreakMode(c.mode);
        references.push_back(makeLabel(YMakeRect(0, 0, 120, 40), longText));
        references.back()->setTextAlignment(c.sameAsAlignment);
        references.back()->setLineBreakMode(c.sameAsMode);
    }
    YSmartPtr<YGLTextLabel> clipped = makeLabel(YMakeRect(0, 0, 120, 40), longText);
    ASSERT_TRUE(frame());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(pixelsOf(labels[i]->appliedBitmap()), pixelsOf(references[i]->appliedBitmap())) << cases[i].golden;
        expectGolden(labels[i]->appliedBitmap(), cases[i].golden);
    }
    Box clip = paintedBox(clipped->appliedBitmap());
    Box tail = paintedBox(labels[1]->appliedBitmap());
    Box words = paintedBox(labels[2]->appliedBitmap());
    // Truncated: one line, no wider than the frame, unlike the clipped one; wrapped: taller.
    EXPECT_NE(pixelsOf(labels[1]->appliedBitmap()), pixelsOf(clipped->appliedBitmap()));
    EXPECT_EQ(tail.bottom - tail.top, clip.bottom - clip.top);
    // A second line adds far more height than a different choice of letters does. If bottom - top
    // is 10 for the clipped line, the wrapped text must pass 15.
    EXPECT_GT(words.bottom - words.top, 1.5 * (clip.bottom - clip.top));
}

TEST_F(YGLTextLabelTest, OnlyARealChangeRedraws)
{
    // One label goes through all the steps, so each change is judged against the state the earlier
    // ones left. No alignment is set here, so the step that sets 2 and expects no redraw also pins
    // 2 as the starting alignment.
    YSmartPtr<YGLTextLabel> label = makeLabel(YMakeRect(0, 0, 60, 20), "Same");
    ASSERT_TRUE(frame());
    EXPECT_FALSE(label->isDirty());
    struct Step {
        std::function<void()> change;
        bool redraws;
        const char* what;
    } steps[] = {
        {[&] { label->setText(text("Same").get()); }, false, "an equal text in another string"},
        {[&] { label->setFont(font.get()); }, false, "the same font object"},
        {[&] { label->setTextRect(YMakeRect(0, 0, 0, 0)); }, false, "an equal rectangle"},
        {[&] { label->setTextAlignment(2); }, false, "the same alignment"},
        {[&] { label->setFont(YFont::fontWithName(text("DejaVu Sans").get(), 12).get()); }, true,
         "an equal font of another object"},
        {[&] { label->setText(text("Other").get()); }, true, "another text"},
        {[&] { label->setTextColor(YColor::colorWithRGBA(0, 0, 0, 255).get()); }, true, "a colour of another object"},
    };
    for (const Step& step : steps) {
        step.change();
        // These two calls let the change reach the label without drawing a frame. The flag has to
        // be read in this gap, because frame() leaves it cleared.
        pumpPending();
        manager->stepTransactions();
        EXPECT_EQ(label->isDirty(), step.redraws) << step.what;
        ASSERT_TRUE(frame());
        EXPECT_FALSE(label->isDirty()) << step.what;
    }
}

TEST_F(YGLTextLabelTest, ABackgroundBitmapWinsOverTheColourAndLeavesTheRestClear)
{
    YSmartPtr<YBitmap> background = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_TRUE(background);
    background->setSize(10, 10);
    for (int64_t y = 0; y < 10; ++y)
        for (int64_t x = 0; x < 10; ++x)
            std::memcpy(background->pixelsOfRow(y) + x * 4, "\x00\x00\xff\xff", 4); // red
    YSmartPtr<YGLTextLabel> label = makeLabel(YMakeRect(0, 0, 40, 20), "");
    // Replaces the empty string from makeLabel with no text at all, the case the size checks at
    // the end are about.
    label->setText(nullptr);
    label->setBackgroundColor(YColor::colorWithRGBA(0, 255, 0, 255).get());
    label->setBackgroundBitmap(background.get());
    // The control has the same colour but no bitmap. Its green at (30, 15) shows that the colour
    // would reach that spot, so the clear pixel there in the other label is due to the 10 x 10
    // bitmap.
    YSmartPtr<YGLTextLabel> coloured = makeLabel(YMakeRect(0, 0, 40, 20), "");
    coloured->setText(nullptr);
    coloured->setBackgroundColor(YColor::colorWithRGBA(0, 255, 0, 255).get());
    ASSERT_TRUE(frame());
    const YBitmap* bitmap = label->appliedBitmap();
    ASSERT_TRUE(bitmap);
    auto pixel = [](const YBitmap* b, int64_t x, int64_t y) {
        const uint8_t* p = b->pixelsOfRow(y) + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(bitmap, 5, 5), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(bitmap, 30, 15), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(coloured->appliedBitmap(), 30, 15), (std::vector<int>{0, 255, 0, 255}));
    // Without text: the background only, and no size.
    EXPECT_EQ(label->textSize().width, 0);
    EXPECT_EQ(label->currentTextSize().height, 0);
    label->setFrame(YMakeRect(3, 4, 40, 20));
    // With no text the fitted size is 0 x 0, while the origin 3, 4 stays.
    label->sizeToFit();
    EXPECT_TRUE(YEqualRects(label->frame(), YMakeRect(3, 4, 0, 0)));
}

TEST_F(YGLTextLabelTest, SizesAreMeasuredOnTheScratchBitmapAndDividedByTheContentsScale)
{
    YBitmap* scratch = manager->scratchBitmap();
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->size().width, 1);
    EXPECT_EQ(scratch->size().height, 1);
    YSize pixels = manager->textSize(text("Measure").get(), font.get());
    EXPECT_GT(pixels.width, 20);
    EXPECT_EQ(manager->scratchBitmap(), scratch);

    YSmartPtr<YGLTextLabel> label = makeLabel(YMakeRect(0, 0, 100, 20), "Measure");
    manager->setContentsScale(2.0f);
    manager->setTextScale(1.5f);
    ASSERT_TRUE(frame());
    // Drawn at 12 × 3 = 36 points' size, measured back in points of contents scale 2 only.
    ASSERT_TRUE(label->scaledFont());
    EXPECT_FLOAT_EQ(label->scaledFont()->pointSize(), 36.0f);
    YSize measured = manager->textSize(text("Measure").get(), label->scaledFont());
    YSize size = label->textSize();
    // Pixels are divided by the contents scale and rounded up, so a text 61 pixels wide takes 31
    // points instead of losing its last pixel.
    EXPECT_EQ(size.width, std::ceil(measured.width / 2));
    EXPECT_EQ(size.height, std::ceil(measured.height / 2));
    // The text scale stays in the result: 36 / 2 = 18 points against 12 is a ratio of 1.5, and 1.4
    // leaves room for glyph widths that don't grow evenly.
    EXPECT_GT(size.width, 1.4 * pixels.width);
    EXPECT_EQ(label->currentTextSize().width, size.width);
    // Wrapped within a narrow width: narrower and taller.
    YSize wrapped = YSize{0, 0};
    label->setLineBreakMode(2);
    ASSERT_TRUE(frame());
    label->setText(text("Measure this text").get());
    ASSERT_TRUE(frame());
    YSize oneLine = label->textSize();
    wrapped = label->textSizeInSize(YSize{oneLine.width / 2, 9999});
    EXPECT_LT(wrapped.width, oneLine.width);
    EXPECT_GT(wrapped.height, oneLine.height);

    // A scale product of exactly 1 keeps the font object.
    manager->setContentsScale(2.0f);
    // 2 x 0.5 = 1, so the label takes the font as it is. The checks compare pointers, so an equal
    // copy of the font would fail them.
    manager->setTextScale(0.5f);
    ASSERT_TRUE(frame());
    EXPECT_EQ(label->scaledFont(), font.get());
    EXPECT_EQ(label->currentScaledFont().get(), font.get());
}

} // namespace
