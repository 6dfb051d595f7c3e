// The shared column layout alone, over bare views with no window: the labels of column A end on
// one edge with their controls 4 points right of it, column B stands beside the host list, every
// pane gets the one width, and a control placed later keeps to column A's x.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaLayout.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

using namespace halvane::test::preferences;

namespace {

class ColumnLayoutTest : public testing::Test {
protected:
    void SetUp() override { fake = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    YSmartPtr<HVTextField> label(HVView* pane, const char* text)
    {
        YSmartPtr<HVTextField> made = HVPrefsPaneRows::label(pane, 10);
        made->setStringValue(YStr(text).get());
        return made;
    }
    static double rightEdge(HVView* view) { return view->frame().x + view->frame().width; }

    YSmartPtr<HVFakeBackend> fake;
    HVAppSettingsWindowControllerCocoaLayout layout;
};

} // namespace

TEST_F(ColumnLayoutTest, LabelsEndOnOneEdgeTheControlsStartBesideItAndEveryPaneGetsTheWidth)
{
    YSmartPtr<HVView> first = YMake<HVView>(YRect{0, 0, 500, 100}),
                      second = YMake<HVView>(YRect{0, 0, 300, 100});
    YSmartPtr<HVTextField> shortLabel = label(first.get(), "A:");
    YSmartPtr<HVTextField> longLabel = label(second.get(), "A much longer label than the other:");
    YSmartPtr<HVButton> a = HVPrefsPaneRows::switchButton(first.get(), 10),
                        b = HVPrefsPaneRows::switchButton(second.get(), 40);
    a->setTitle(YStr("On").get());
    b->setTitle(YStr("Another switch").get());
    YSmartPtr<HVTextField> hostLabel = label(second.get(), "Host:");
    YSmartPtr<HVTextField> hostField = YMake<HVTextField>(YRect{0, 70, 180, 22});
    second->addSubview(hostField.get());
    layout.columnALabels() = {shortLabel.get(), longLabel.get()};
    layout.columnAControls() = {a.get(), b.get()};
    layout.columnBLabels() = {hostLabel.get()};
    layout.columnBControls() = {hostField.get()};
    // The views inside the keyboard's box would stand 2 points from its edge; these stand 20.
    YSmartPtr<HVView> box = YMake<HVView>(YRect{0, 0, 400, 100});
    layout.arrangeColumns({first.get(), second.get()}, box.get());

    EXPECT_GT(layout.sharedWidth(), 0);
    EXPECT_EQ(first->frame().width, layout.sharedWidth());
    EXPECT_EQ(second->frame().width, layout.sharedWidth());
    double edge = rightEdge(longLabel.get());
    EXPECT_DOUBLE_EQ(rightEdge(shortLabel.get()), edge);
    EXPECT_DOUBLE_EQ(a->frame().x, edge + 4);
    EXPECT_DOUBLE_EQ(b->frame().x, edge + 4);
    // Column B: beside the 220-point host list.
    EXPECT_DOUBLE_EQ(hostField->frame().x, rightEdge(hostLabel.get()) + 4);
    EXPECT_GT(hostLabel->frame().x, 220);
    YSmartPtr<HVTextField> later = YMake<HVTextField>(YRect{0, 0, 100, 22});
    layout.placeColumnAControl(later.get(), 2);
    EXPECT_DOUBLE_EQ(later->frame().x, edge + 4 + 2);
}
