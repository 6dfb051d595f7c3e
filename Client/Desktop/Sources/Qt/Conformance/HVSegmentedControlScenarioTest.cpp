// A segmented control on a window, on the fake and on Qt offscreen: what a click does to the
// selection in each tracking mode, and which clicks are refused.

#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/Conformance/HVRoleScenario.h"

#include <gtest/gtest.h>

namespace {

// Runs the same click scenarios against each driver the suite is instantiated with. makeControl
// builds the control and its window, so a test calls it before its first click. A click goes in
// through the driver, the control's action appends to actions, and the test compares that list
// with driver->segments, which gives one string per segment: the label, with a star when selected
// and "(disabled)" when it takes no click. TearDown closes the window before the base class's own
// clean-up.
class SegmentedControlScenario : public HVRoleScenario {
protected:
    // Three labelled segments on a shown window; every action notes the selected segment.
    YSmartPtr<HVSegmentedControl> makeControl(HVSegmentSwitchTracking mode)
    {
        YSmartPtr<HVSegmentedControl> control = YMake<HVSegmentedControl>(YRect{10, 10, 180, 24});
        control->setTrackingMode(mode);
        // The count comes before the labels, which are set by index 0 to 2.
        control->setSegmentCount(3);
        const char* labels[] = {"Table", "List", "Grid"};
        for (int i = 0; i < 3; ++i) control->setLabel(text(labels[i]).get(), i);
        control->setAction([this](HVControl* sender) {
            actions.push_back(static_cast<HVSegmentedControl*>(sender)->selectedSegment());
        });
        window = YMake<HVUIWindow>(YRect{100, 200, 300, 100});
        window->contentView()->addSubview(control.get());
        window->makeKeyAndOrderFront();
        driver->settle();
        return control;
    }
    void TearDown() override
    {
        // Null when the test ended before makeControl reached the window.
        if (window) window->close();
        HVRoleScenario::TearDown();
    }
    YSmartPtr<HVUIWindow> window;
    std::vector<int64_t> actions;
};

} // namespace

TEST_P(SegmentedControlScenario, SelectOneKeepsOneSegmentAndDisabledSegmentsTakeNoClick)
{
    YSmartPtr<HVSegmentedControl> control = makeControl(HVSegmentSwitchTracking::selectOne);
    // Selecting from code is expected to send no action: the list checked below holds only the
    // click's 1, with no 0 ahead of it.
    control->setSelectedSegment(0);
    control->setEnabled(false, 2);
    driver->settle();
    EXPECT_EQ(driver->segments(control.get()), (std::vector<std::string>{"Table*", "List", "Grid (disabled)"}));

    driver->clickSegment(control.get(), 1);
    EXPECT_EQ(driver->segments(control.get()), (std::vector<std::string>{"Table", "List*", "Grid (disabled)"}));
    driver->clickSegment(control.get(), 2);
    EXPECT_EQ(actions, (std::vector<int64_t>{1}));
    EXPECT_EQ(control->selectedSegment(), 1);

    // A disabled control takes no click at all.
    control->setEnabled(false);
    // Segment 0 was not disabled itself, so only the control's own flag can refuse this click.
    driver->clickSegment(control.get(), 0);
    EXPECT_EQ(actions, (std::vector<int64_t>{1}));
    EXPECT_FALSE(control->isSelectedForSegment(0));
}

TEST_P(SegmentedControlScenario, SelectAnyTurnsTheClickedSegmentOverAndTheActionMayTurnItBack)
{
    YSmartPtr<HVSegmentedControl> control = makeControl(HVSegmentSwitchTracking::selectAny);
    control->setSelected(true, 0);
    driver->clickSegment(control.get(), 2);
    EXPECT_EQ(driver->segments(control.get()), (std::vector<std::string>{"Table*", "List", "Grid*"}));
    // Two segments are selected by now, yet selectedSegment inside the action gives the clicked
    // one, hence 2 and not 0.
    EXPECT_EQ(actions, (std::vector<int64_t>{2}));

    // An action that restores the state it was shown keeps the toolkit's toggle from showing.
    control->setAction([this](HVControl* sender) {
        auto* segmented = static_cast<HVSegmentedControl*>(sender);
        const int64_t clicked = segmented->selectedSegment();
        // The toggle comes before the action: segment 0 goes from on to off, the action reads off
        // and sets it on again, so "Table" keeps its star.
        segmented->setSelected(!segmented->isSelectedForSegment(clicked), clicked);
        actions.push_back(clicked);
    });
    driver->clickSegment(control.get(), 0);
    EXPECT_EQ(driver->segments(control.get()), (std::vector<std::string>{"Table*", "List", "Grid*"}));
    EXPECT_EQ(actions, (std::vector<int64_t>{2, 0}));
}

TEST_P(SegmentedControlScenario, MomentarySegmentsSendTheirActionAndStayUnselected)
{
    YSmartPtr<HVSegmentedControl> control = makeControl(HVSegmentSwitchTracking::momentary);
    driver->clickSegment(control.get(), 1);
    // A repeated click on the same segment has to send a second action, although no selection
    // changes.
    driver->clickSegment(control.get(), 1);
    EXPECT_EQ(actions, (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(driver->segments(control.get()), (std::vector<std::string>{"Table", "List", "Grid"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SegmentedControlScenario, testing::Values(&makeFakeRoleDriver, &makeQtRoleDriver),
                         HVRoleScenarioName);
