/*
 * Checks a combobox in a live GL scene: the three-part picture of its face, the list that opens
 * below it, how an item is chosen and what closes the list. The combobox stands in the render
 * tree, but its open list hangs on the root renderer, so the tests need both. Clicks pass through
 * the manager's routing, and settle() then runs two frames before applied values or pixels are
 * read. While the list is open the combobox keeps the pointer capture, so each way of closing it
 * is also checked for giving the capture back.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLCombobox.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

class SelectionRecorder : public YObject {
public:
    // Reads the index during the callback, so the vector shows both how often the selection
    // changed and what it was each time.
    void changed(YGLCombobox* combobox) { indexes.push_back(combobox->selectedIndex()); }
    std::vector<int32_t> indexes;
};

YSmartPtr<YArray> itemList(std::initializer_list<const char*> texts)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const char* text : texts)
        list->addObject(YString::stringWithUTF8String(text).get());
    return list;
}

class YGLComboboxOpenGLTest : public ControlSceneFixture {
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        root = YCast<YGLNotifierRenderer>(manager->root());
        // A fatal failure in SetUp makes gtest skip the test body, which uses root without a
        // check.
        ASSERT_TRUE(root);
        root->setFrame({0, 0, kWidth, kHeight});
        // The area rectangle limits how far right the open list may reach.
        root->setAreaRect({0, 0, kWidth, kHeight});
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        // The tree clears nothing itself; scene() clears before it draws.
        tree->setClearMask(0);
        manager->addRenderer(tree.get());
        combobox = YGLCombobox::create(manager.get());
        // A small fixed font, since the tests depend on text widths: the short items fit the face,
        // the long one does not.
        combobox->label()->applyFont(YFont::fontWithName(YString::stringWithUTF8String("DejaVu Sans").get(), 9).get());
        combobox->setFilteringMode(0);
        // 12 pixels: 5 red, a green middle of 2 (the stretched column at 0.5 is green), 5 blue.
        face = stripedBitmap({{220, 30, 30, 255}, {30, 200, 60, 255}, {40, 60, 230, 255}}, {5, 2, 5}, 12);
        combobox->setImageBitmap(face.get(), false);
        // The face covers x 4 to 44 and y 30 to 42, with y counting upwards. At 12 pixels an item,
        // the first lies at y 18 to 30 and the second at 6 to 18, so (10, 36) hits the face and
        // (10, 12) the second item.
        combobox->setFrame({4, 30, 40, 12});
        combobox->setItems(itemList({"Alpha", "Beta", "Gamma"}).get());
        recorder = YMake<SelectionRecorder>();
        combobox->selectionChangedCallbacks.addSynchronous(recorder.get(), &SelectionRecorder::changed);
        tree->addChild(combobox.get());
        settle();
    }
    void TearDown() override
    {
        combobox = nullptr;
        tree = nullptr;
        root = nullptr;
        ControlSceneFixture::TearDown();
    }
    void settle()
    {
        // Two frames, so that a change brought about by the first one is applied as well.
        frame();
        frame();
    }
    void click(double x, double y)
    {
        manager->dispatchEvent(YGLMouseEvent::createLeftDown(x, y).get());
        manager->dispatchEvent(YGLMouseEvent::createLeftUp(x, y).get());
        settle();
    }
    // The whole scene as a frame draws it (the tree, then the root with the open list), with the
    // labels blended over the face.
    std::vector<uint8_t> scene()
    {
        YGLStateManager* states = manager->stateManager();
        states->setBlend(2);
        states->setClearColor(0, 0, 0, 0);
        states->clearBuffer(7);
        // Asks for a redraw, because nothing may have changed since settle().
        manager->setNeedsRedraw();
        manager->renderFrame();
        return sceneReadBack();
    }
    bool listShown()
    {
        // An item button can be null, hence the test before its visibility is read. The holder's
        // parent is compared as well, since an open list belongs under the root and not under the
        // combobox.
        YSmartPtr<YGLButton> first = combobox->itemButton(0);
        return combobox->isExpandedApplied() && first && first->isVisibleApplied() &&
               combobox->listHolder()->appliedParent() == root.get();
    }

    YSmartPtr<YGLNotifierRenderer> root;
    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<YGLCombobox> combobox;
    YSmartPtr<YBitmap> face;
    YSmartPtr<SelectionRecorder> recorder;
};

TEST_F(YGLComboboxOpenGLTest, TheFaceOpensAndClosesTheListAndAnItemSelectsItselfOnce)
{
    // The first item is selected from the start without a callback: the recorder's list further
    // down holds the later choice alone.
    EXPECT_TRUE(YObject::equalObjects(combobox->label()->appliedText(), YString::stringWithUTF8String("Alpha").get()));
    click(10, 36);
    ASSERT_TRUE(listShown());
    // The capture outlasts the click that opened the list, so the next press reaches the combobox
    // wherever it falls.
    EXPECT_EQ(manager->pointerCapture(), combobox.get());
    // The items hang below the face, one face height each.
    EXPECT_EQ(combobox->itemButton(1)->appliedFrame().y, -24);
    std::vector<uint8_t> pixels = scene();
    writeReadBack("combobox-open", pixels, kWidth, kHeight);
    EXPECT_EQ(pixelAt(pixels, 5, 32), (Pixel{220, 30, 30, 255})); // the face's left part
    EXPECT_EQ(pixelAt(pixels, 38, 12), (Pixel{255, 255, 255, 255})); // the second item, beside its text
    click(10, 36);
    EXPECT_FALSE(combobox->isExpandedApplied());
    EXPECT_EQ(manager->pointerCapture(), nullptr);

    click(10, 36);
    manager->dispatchEvent(YGLMouseEvent::createMove(10, 12).get());
    EXPECT_TRUE(combobox->itemButton(1)->isHovered());
    click(10, 12); // the second item
    EXPECT_EQ(recorder->indexes, std::vector<int32_t>{1});
    EXPECT_FALSE(combobox->isExpandedApplied());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_TRUE(YObject::equalObjects(combobox->label()->appliedText(), YString::stringWithUTF8String("Beta").get()));
}

TEST_F(YGLComboboxOpenGLTest, AReleaseOutsideClosesTheListWithoutAChange)
{
    click(10, 36);
    ASSERT_TRUE(listShown());
    // (60, 44) is beyond the face's right and upper edges and away from the list.
    click(60, 44);
    EXPECT_FALSE(combobox->isExpandedApplied());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_EQ(combobox->appliedSelectedIndex(), 0);
    EXPECT_EQ(recorder->indexes, std::vector<int32_t>{});
}

TEST_F(YGLComboboxOpenGLTest, AnIndexOutsideTheItemsIsIgnoredAndAResizeClosesTheList)
{
    combobox->setSelectedIndex(2);
    settle();
    // With three items 2 is the last valid index, so 3 is the first one too high. Both bad values
    // leave the earlier choice in place.
    combobox->setSelectedIndex(3);
    combobox->setSelectedIndex(-1);
    settle();
    EXPECT_EQ(combobox->appliedSelectedIndex(), 2);

    click(10, 36);
    ASSERT_TRUE(listShown());
    // Four pixels more in width are enough to close the list.
    combobox->setFrame({4, 30, 44, 12});
    settle();
    EXPECT_FALSE(combobox->isExpandedApplied());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
}

TEST_F(YGLComboboxOpenGLTest, ItemsWiderThanTheFaceWidenTheListWhichShiftsLeftAtTheAreasEdge)
{
    combobox->setItems(itemList({"Alpha", "A much longer item text"}).get());
    settle();
    click(10, 36);
    ASSERT_TRUE(listShown());
    const double width = combobox->itemButton(0)->appliedFrame().width;
    EXPECT_GT(width, 40);
    // Its right edge stops at the area's; it is never moved right.
    const float* m = combobox->listHolder()->appliedTransform().m;
    // Element 12 of the column-major matrix is the shift in x, so this sum is the list's right
    // edge.
    EXPECT_DOUBLE_EQ(double(m[12]) + width, double(kWidth));
    std::vector<uint8_t> pixels = scene();
    writeReadBack("combobox-wide-list", pixels, kWidth, kHeight);

    // With a 200 wide area the open list fits again and returns to the face's left edge at 4,
    // without another click.
    root->setAreaRect({0, 0, 200, kHeight});
    settle();
    EXPECT_EQ(combobox->listHolder()->appliedTransform().m[12], 4.0f);
}

TEST_F(YGLComboboxOpenGLTest, AZeroFrameLaysNothingOutAndLeavingTheViewKeepsThePress)
{
    YSmartPtr<YGLCombobox> empty = YGLCombobox::create(manager.get());
    empty->setImageBitmap(face.get(), false);
    empty->setItems(itemList({"One"}).get());
    // The width is zero though the height is not; items and image are set, yet no text or texture
    // may be applied.
    empty->setFrame({0, 0, 0, 12});
    tree->addChild(empty.get());
    settle();
    EXPECT_EQ(empty->label()->appliedText(), nullptr);
    EXPECT_EQ(empty->itemButton(0)->imageTexture(YGLButton::kNormal), nullptr);

    manager->dispatchEvent(YGLMouseEvent::createLeftDown(10, 36).get());
    // Unlike the plain button, the combobox stays pressed when the pointer leaves the view, so the
    // release on the face still opens the list.
    manager->dispatchEvent(YGLMouseOverWindowEvent::createExited(70, 50).get());
    EXPECT_TRUE(combobox->isPressed());
    manager->dispatchEvent(YGLMouseEvent::createLeftUp(10, 36).get());
    settle();
    EXPECT_TRUE(combobox->isExpandedApplied());
}

TEST_F(YGLComboboxOpenGLTest, TheFaceMatchesNumpysThreePartPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<uint8_t> pixels = draw(combobox.get());
    // The picture is 12 pixels wide and c is 0.5, so each end takes 6 pixels unscaled. The middle
    // runs from 6 to 40 - 6 = 34 and has the same texture coordinate at both sides, which
    // stretches the single column at 0.5.
    EXPECT_EQ(compareWithNumpy("combobox-face", pixels, face.get(), R"({"frame": [4, 30, 40, 12], "c": 0.5})", R"(
fx, fy, fw, fh = P["frame"]
c, b = P["c"], tw
v = [(0, 0, 0, 1), (0, fh, 0, 0), (b * c, 0, c, 1), (b * c, fh, c, 0), (fw - b * (1 - c), 0, c, 1),
     (fw - b * (1 - c), fh, c, 0), (fw, 0, 1, 1), (fw, fh, 1, 0)]
v = [(fx + x, fy + y, s, t) for (x, y, s, t) in v]
quads = [[v[0], v[2], v[3], v[1]], [v[2], v[4], v[5], v[3]], [v[4], v[6], v[7], v[5]]]
)"),
              "ok");
}

} // namespace

// The face's image stands upright: its top rows at the face's top (rows read back bottom up).
TEST_F(YGLComboboxOpenGLTest, TheFacesImageStandsUpright)
{
    // Here the stripes lie on top of each other, 6 rows each. The face spans y 30 to 42 at full
    // size, so y 40 falls in the upper, red half and y 31 in the lower, blue one.
    face = stripedBitmap({{220, 30, 30, 255}, {40, 60, 230, 255}}, {6, 6}, 12, true);
    combobox->setImageBitmap(face.get(), false);
    settle();
    std::vector<uint8_t> pixels = scene();
    EXPECT_EQ(pixelAt(pixels, 6, 40), (Pixel{220, 30, 30, 255}));
    EXPECT_EQ(pixelAt(pixels, 6, 31), (Pixel{40, 60, 230, 255}));
}
