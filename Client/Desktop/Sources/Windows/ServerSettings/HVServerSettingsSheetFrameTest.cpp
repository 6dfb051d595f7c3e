// The settings sheet's frame on the recording toolkit, without a sheet: what its buttons call,
// and its layout around placed controls of known sizes (the smallest sheet, a column pushed out
// by a long label, a hint block at the margin that widens the section, controls that make the
// sheet taller than its least height).

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetFrame.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<null>";
}

class SheetFrameAloneTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        frame.build(
            content.get(), nullptr, nullptr, [this] { calls.push_back("save"); },
            [this] { calls.push_back("cancel"); });
    }
    static HVServerSettingsSheetControls::Placement placed(double width, double height,
                                                           const char* label = nullptr)
    {
        HVServerSettingsSheetControls::Placement placement;
        placement.control = YMake<HVView>(YRect{0, 0, width, height});
        if (label) {
            placement.label = YMake<HVTextField>(YRect{});
            placement.label->setStringValue(YStr(label).get());
        }
        return placement;
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVView> content = YMake<HVView>(YRect{0, 0, 600, 404});
    HVServerSettingsSheetFrame frame;
    std::vector<const char*> calls;
};

TEST_F(SheetFrameAloneTest, TheButtonsCallSaveAndCancelAndTheViewsStandInTheContent)
{
    ASSERT_EQ(content->subviews().size(), 6u);
    EXPECT_EQ(content->subviews()[0].get(), static_cast<HVView*>(frame.sectionsView()));
    EXPECT_EQ(content->subviews()[2].get(), frame.controlsView());
    EXPECT_EQ(text(frame.saveButton()->title()), "Save");
    EXPECT_EQ(text(frame.cancelButton()->title()), "Cancel");
    frame.cancelButton()->performClick();
    frame.saveButton()->performClick();
    EXPECT_EQ(calls, (std::vector<const char*>{"cancel", "save"}));
}

// Each case: the controls placed, the sheet's size, and where the column of controls starts.
TEST_F(SheetFrameAloneTest, TheSheetIsAsSmallAsItsRelationsAllow)
{
    struct Case {
        const char* name;
        std::vector<HVServerSettingsSheetControls::Placement> placements;
        YSize sheet;
        double column;
    };
    HVServerSettingsSheetControls::Placement hint = placed(400, 60);
    hint.isHintBlock = true;
    // Labels of the fake toolkit are 7 points a character wide.
    const double longLabel =
        std::ceil(placed(0, 0, "A label long enough to push").label->intrinsicContentSize().width);
    std::vector<HVServerSettingsSheetControls::Placement> tall = {placed(200, 150), placed(200, 150),
                                                                  placed(200, 150)};
    const Case cases[] = {
        // The column's wish (35 percent) over the narrowest control gives the width.
        {"nothing", {}, {171 + 0.5 + 327 + 12, 360}, 0},
        {"one field", {placed(250, 22, "Name")}, {171 + 0.5 + 404 + 12, 360}, 404 * 0.35},
        {"a long label",
         {placed(250, 22, "A label long enough to push")},
         {171 + 0.5 + longLabel + 20 + 250 + 12 + 12, 360},
         longLabel + 20},
        // A hint block fixes the section at 424 points.
        {"a hint block", {hint, placed(250, 22, "Name")}, {171 + 0.5 + 424 + 12, 360}, 424 * 0.35},
        {"tall controls", tall, {171 + 0.5 + 327 + 12, 44.5 + 12 + 3 * 150 + 2 * 12 + 12}, 327 * 0.35},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const YSize size = frame.layout(each.placements);
        EXPECT_EQ(size.width, each.sheet.width);
        EXPECT_EQ(size.height, each.sheet.height);
        const YRect controls = frame.controlsView()->frame();
        EXPECT_EQ(controls.x, 171.5);
        EXPECT_EQ(controls.y, 44.5);
        EXPECT_EQ(controls.x + controls.width + 12, size.width);
        EXPECT_EQ(controls.y + controls.height, size.height);
        EXPECT_EQ(frame.sectionsView()->frame().height, size.height);
        EXPECT_EQ(frame.cancelButton()->frame().x + frame.cancelButton()->frame().width, size.width - 12);
        double top = controls.height - 12;
        for (const HVServerSettingsSheetControls::Placement& placement : each.placements) {
            const YRect at = placement.control->frame();
            EXPECT_EQ(at.y + at.height, top);
            top = at.y - 12;
            EXPECT_EQ(at.x, placement.isHintBlock ? 12 : each.column);
            if (placement.label)
                EXPECT_EQ(placement.label->frame().x + placement.label->frame().width, at.x - 8);
        }
    }
}

} // namespace
