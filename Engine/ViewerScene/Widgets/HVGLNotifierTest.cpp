#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"

#include "Engine/ViewerScene/Widgets/HVGLBlinkNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLFading.h"
#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvane::test;

namespace {

const Rgba kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
           kYellow = {240, 220, 40, 255}, kGrey = {70, 70, 80, 255};

class HVGLNotifierTest : public WidgetSceneFixture {
protected:
    template <class T = HVGLNotifier> YSmartPtr<T> notifier(YBitmap* icon, const char* message)
    {
        YSmartPtr<T> object = T::create(manager.get());
        object->setFilteringMode(0);
        object->icon()->setFilteringMode(0);
        if (icon) object->icon()->setBitmap(icon);
        if (message) object->label()->setText(text(message).get());
        tree->addChild(object.get());
        step();
        return object;
    }
    static YSmartPtr<YDictionary>
    style(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
    {
        YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
        for (const auto& [key, value] : entries)
            dictionary->setObjectForKey(value.get(), text(key).get());
        return dictionary;
    }
};

TEST_F(HVGLNotifierTest, TheSevenPlacementsAndAnyOtherCodeLeavesTheBubbleWhereItWas)
{
    // An 10 x 8 icon and no text: a bubble of 30 x 28 with the default padding of 10.
    YSmartPtr<HVGLNotifier> object = notifier(solid(10, 8, kRed).get(), nullptr);
    object->setMargins({5, 6, 7, 8});
    step();
    const YRect view{0, 0, 200, 100};
    struct Case {
        int32_t code;
        double x, y;
    };
    for (Case c : {Case{0, 85, 36}, Case{1, 164, 7}, Case{2, 164, 64}, Case{3, 5, 7}, Case{4, 5, 64},
                   Case{5, 85, 7}, Case{6, 85, 64}}) {
        EXPECT_TRUE(object->setPlacement(c.code));
        step();
        object->layout(view);
        EXPECT_TRUE(YEqualRects(object->appliedFrame(), {c.x, c.y, 30, 28}))
            << c.code << ": " << object->appliedFrame().x << ", " << object->appliedFrame().y;
    }
    EXPECT_TRUE(YEqualRects(object->icon()->appliedFrame(), {10, 10, 10, 8}));
    for (int32_t code : {7, -1}) {
        EXPECT_FALSE(object->setPlacement(code));
        step();
        object->layout(view);
        EXPECT_TRUE(YEqualRects(object->appliedFrame(), {85, 64, 30, 28})) << code;
    }
    // A null placement is 0, null margins all 0.
    manager->setProperty(object.get(), nullptr, HVGLNotifier::kPlacementKey);
    manager->setProperty(object.get(), nullptr, HVGLNotifier::kMarginsKey);
    step();
    EXPECT_EQ(object->appliedPlacement(), 0);
    EXPECT_EQ(object->appliedMargins().right, 0);
}

TEST_F(HVGLNotifierTest, AStyleWithoutPositionMovesTheBubbleBottomRightAndIgnoresValuesOfTheWrongClass)
{
    YSmartPtr<HVGLNotifier> object = notifier(solid(10, 8, kRed).get(), nullptr);
    object->setPlacement(4);
    object->setStyle(style({{"paddingLeft", YNumber::numberWithDouble(3)},
                            {"marginRight", YNumber::numberWithDouble(2)},
                            {"textColor", YColor::colorWithRGBA(10, 20, 30, 255)}})
                         .get());
    step();
    EXPECT_EQ(object->appliedPlacement(), 1);
    EXPECT_EQ(object->appliedPadding().left, 3);
    EXPECT_EQ(object->appliedMargins().right, 2);
    EXPECT_EQ(object->label()->textColor()->red(), 10u);
    object->setStyle(style({{"position", YNumber::numberWithInt(6)},
                            {"paddingLeft", text("wide")},
                            {"background", YNumber::numberWithInt(1)},
                            {"textColor", text("red")}})
                         .get());
    step();
    EXPECT_EQ(object->appliedPlacement(), 6);
    EXPECT_EQ(object->appliedPadding().left, 3) << "a text is no padding";
    EXPECT_EQ(object->appliedBackground(), nullptr);
    EXPECT_EQ(object->label()->textColor()->red(), 10u);
    // A null style changes nothing.
    manager->setProperty(object.get(), nullptr, HVGLNotifier::kStyleKey);
    step();
    EXPECT_EQ(object->appliedPlacement(), 6);
}

TEST_F(HVGLNotifierTest, TextAloneIsCentredInATallerBackgroundAndSitsOnThePaddingOtherwise)
{
    YSmartPtr<HVGLNotifier> object = notifier(nullptr, "Connected");
    object->setPlacement(3);
    step();
    const YRect view{0, 0, 300, 200};
    object->layout(view);
    YRect label = object->label()->appliedFrame(), bubble = object->appliedFrame();
    ASSERT_GT(label.height, 0);
    EXPECT_EQ(label.y, 10) << "no background: on the bottom padding";
    EXPECT_EQ(bubble.height, label.height + 20);
    EXPECT_EQ(bubble.width, label.width + 20);
    EXPECT_EQ(object->icon()->appliedFrame().width, 0);

    // A background of 120 x 90 pixels, taller and wider than the content: its size, the text in
    // its middle.
    object->setBackground(solid(120, 90, kGrey, kYBitmapFormatBGRA32).get());
    step();
    object->layout(view);
    label = object->label()->appliedFrame();
    EXPECT_TRUE(YEqualRects(object->appliedFrame(), {10, 10, 120, 90}));
    EXPECT_EQ(label.y, std::trunc((90 - label.height) / 2));
    EXPECT_EQ(label.x, std::trunc((120 - label.width) / 2));
    // A background smaller than the content: the content's size, the text on the padding.
    object->setBackground(solid(12, 12, kGrey, kYBitmapFormatBGRA32).get());
    step();
    object->layout(view);
    EXPECT_EQ(object->label()->appliedFrame().y, 10);
    EXPECT_EQ(object->appliedFrame().width, label.width + 20);
    // Long text wraps within two thirds of the view's width.
    object->label()->setText(text("The remote computer is asleep and its display is off for now").get());
    step();
    object->layout({0, 0, 150, 200});
    EXPECT_LE(object->label()->appliedFrame().width, 100);
    EXPECT_GT(object->label()->appliedFrame().height, label.height);
}

TEST_F(HVGLNotifierTest, ABackgroundLargerThanTheContentCentresIconAndText)
{
    YSmartPtr<HVGLNotifier> object = notifier(solid(10, 8, kRed).get(), "Hi");
    object->setBackground(solid(300, 90, kGrey, kYBitmapFormatBGRA32).get());
    object->setPlacement(0);
    step();
    object->layout({0, 0, 400, 300});
    YRect icon = object->icon()->appliedFrame(), label = object->label()->appliedFrame();
    EXPECT_TRUE(YEqualRects(object->appliedFrame(), {50, 105, 300, 90}));
    EXPECT_EQ(icon.x, 145);
    EXPECT_EQ(label.x, std::trunc((300 - label.width) / 2));
    // The icon on top, the text a top padding below it.
    EXPECT_EQ(icon.y, 90 - 10 - 8);
    EXPECT_EQ(label.y, 90 - 20 - 8 - label.height);
}

TEST_F(HVGLNotifierTest, ADrawnBubbleIsItsBackgroundStretchedAtTheCentreWithTheIconOnIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YBitmap> icon = quadrants(8, 8, {kRed, kGreen, kBlue, kYellow});
    YSmartPtr<YBitmap> background = framed(20, 16, kBlue, kGrey, kYellow, kYBitmapFormatBGRA32);
    YSmartPtr<HVGLNotifier> object = notifier(icon.get(), nullptr);
    object->setBackground(background.get());
    object->setPlacement(0);
    object->setVisible(true);
    step();
    object->layout({0, 0, kWidth, kHeight});
    // Content 28 x 28 over a 20 x 16 background: the bubble is the content's size.
    ASSERT_TRUE(YEqualRects(object->appliedFrame(), {18, 10, 28, 28}));
    ASSERT_TRUE(frame());
    EXPECT_EQ(compareWithPicture("notifier-bubble", sceneReadBack(),
                                 {{background.get(), {18, 10, 28, 28}, true}, {icon.get(), {28, 20, 8, 8}}}),
              "ok");
}

TEST_F(HVGLNotifierTest, AShowRisesHoldsFallsAndHidesAndNothingToShowHidesAtOnce)
{
    YGLAnimationCurve curve = HVGLShowCurve(0.25f, 2.0f, 0.25f);
    EXPECT_EQ(curve.curveKind, YGLAnimationCurve::kInHoldOut);
    EXPECT_EQ(std::lround(curve.firstFraction() * 65535), 6553);
    EXPECT_EQ(std::lround(curve.secondFraction() * 65535), 58981);

    YSmartPtr<HVGLNotifier> object = notifier(solid(10, 8, kRed).get(), nullptr);
    object->setFrame({0, 0, 30, 28});
    object->applyAlpha(0);
    EXPECT_TRUE(object->show(0.25f, 2.0f, 0.25f));
    EXPECT_TRUE(object->isVisible());
    frame();
    struct Sample {
        double advance;
        float alpha;
    };
    for (Sample s : {Sample{0.125, 0.5f}, Sample{0.125, 1.0f}, Sample{1.0, 1.0f}, Sample{1.0, 1.0f},
                     Sample{0.125, 0.5f}}) {
        clock.advanceSeconds(s.advance);
        frame();
        EXPECT_NEAR(object->appliedAlpha(), s.alpha, 0.02f);
        EXPECT_NEAR(object->icon()->appliedAlpha(), s.alpha, 0.02f) << "the children fade along";
        EXPECT_TRUE(object->isVisibleApplied());
    }
    clock.advanceSeconds(0.2);
    frame();
    frame();
    EXPECT_EQ(object->appliedAlpha(), 0.0f);
    EXPECT_FALSE(object->isVisibleApplied()) << "hidden once the show is over";

    // A fade-in shows it and it stays.
    object->fadeIn(0.5f);
    frame();
    clock.advanceSeconds(0.6);
    frame();
    clock.advanceSeconds(5);
    frame();
    EXPECT_EQ(object->appliedAlpha(), 1.0f);
    EXPECT_TRUE(object->isVisibleApplied());

    // Nothing to show for: transparent and hidden at once.
    for (float total : {0.0f, -1.0f, NAN}) {
        EXPECT_FALSE(object->show(total, 0, 0));
        frame();
        EXPECT_EQ(object->appliedAlpha(), 0.0f);
        EXPECT_FALSE(object->isVisibleApplied());
        object->fadeIn(0);
        frame();
        frame();
    }
}

TEST_F(HVGLNotifierTest, TheRecordingIndicatorBlinksEveryTwoSecondsAndFadesItsIconUnderThePointer)
{
    YSmartPtr<HVGLBlinkNotifier> object = notifier<HVGLBlinkNotifier>(solid(10, 8, kRed).get(), nullptr);
    object->setVisible(true);
    object->applyAlpha(0);
    step();
    object->layout({0, 0, kWidth, kHeight});
    ASSERT_TRUE(frame());
    EXPECT_TRUE(object->isVisibleApplied()) << "it does not hide itself at alpha 0";
    object->applyAlpha(1);
    EXPECT_TRUE(object->icon()->isVisibleApplied());
    clock.advanceSeconds(1.5);
    frame();
    EXPECT_TRUE(object->icon()->isVisibleApplied());
    EXPECT_TRUE(manager->needsRedraw()) << "it keeps asking for frames";
    clock.advanceSeconds(0.6);
    frame();
    EXPECT_FALSE(object->icon()->isVisibleApplied());
    clock.advanceSeconds(2.1);
    frame();
    EXPECT_TRUE(object->icon()->isVisibleApplied());

    YRect bubble = object->appliedFrame();
    manager->dispatchEvent(YGLMouseEvent::createMove(bubble.x + 5, bubble.y + 5).get());
    EXPECT_FLOAT_EQ(object->icon()->alpha(), 0.2f);
    manager->dispatchEvent(YGLMouseEvent::createMove(1, 47).get());
    EXPECT_FLOAT_EQ(object->icon()->alpha(), 1.0f);
}

} // namespace
