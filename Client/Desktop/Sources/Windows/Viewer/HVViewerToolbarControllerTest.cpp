// The viewer's toolbar on the recording fake: the controls made from a model, when a new model
// makes a new toolbar and when it only updates the controls, a disabled model, clicks on
// segments, selectors, sliders and the stop button reaching the viewer as named actions, and the
// generated menus (unknown types left out with a log line, menu forms with submenus).

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarController.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A viewer without a session that notes each action it is asked to perform, with its parameter.
class ActionRecordingViewer : public HVViewerWithActions {
public:
    ActionRecordingViewer() : HVViewerWithActions(nullptr) {}
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void activate() override {}
    void close() override {}
    void bringToFront() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    void performAction(const YString* action, YObject* param) override
    {
        std::string line = YUTF8OrEmpty(action);
        if (auto* number = YCastPtr<YNumber>(param)) line += " " + std::to_string(number->longLongValue());
        if (auto* text = YCastPtr<YString>(param)) line += " " + std::string(YUTF8OrEmpty(text));
        performed.push_back(line);
    }
    using HVViewerWithActions::performAction;
    std::vector<std::string> performed;
};

YSmartPtr<YString> toolbarText(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Zoom buttons, a space, the control and observe pair, the screenshot button, a flexible
// space, a depth slider at 16 bits and the Other selector with a submenu and a stray entry.
YSmartPtr<YMutableDictionary> sessionModel(bool observing, bool disabled)
{
    using Model = HVViewerActionsModel;
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    YSmartPtr<YMutableArray> zoom = YMutableArray::array();
    Model::addButton(zoom, toolbarText("Zoom Actual"), false, true, "zoomActual");
    Model::addButton(zoom, toolbarText("Zoom Fit"), false, false, "zoomFit");
    YSmartPtr<YMutableArray> zoomForm = YMutableArray::array();
    Model::addMenuItem(zoomForm, toolbarText("Zoom Actual"), false, true, "zoomActual");
    Model::addMenuItem(zoomForm, toolbarText("Zoom Fit"), false, false, "zoomFit");
    Model::addGroup(items, "zoomButtons", zoom,
                    Model::menuItem(toolbarText("Zoom"), false, false, nullptr, nullptr, zoomForm));
    Model::addItem(items, "space");
    YSmartPtr<YMutableArray> modes = YMutableArray::array();
    Model::addButton(modes, toolbarText("Control"), !observing, false, "controlMode");
    Model::addButton(modes, toolbarText("Observe"), observing, false, "observeMode");
    Model::addGroup(items, "controlObserveButtons", modes, Model::menuItem(toolbarText("Mode"), false, false));
    YSmartPtr<YMutableArray> shot = YMutableArray::array();
    Model::addButton(shot, toolbarText("Take Screenshot"), false, false, "screenshot");
    Model::addGroup(items, "screenshotButton", shot, Model::menuItem(toolbarText("Take Screenshot"), false, false, "screenshot"));
    Model::addItem(items, "flex");
    YSmartPtr<YMutableArray> depths = YMutableArray::array();
    for (int bits : {8, 16, 32})
        Model::addMenuItem(depths, YString::stringWithFormat("%d bits per pixel", bits), bits == 16, false, "bppSet",
                           YNumber::numberWithInt(bits));
    Model::addSlider(items, "bppSlider", toolbarText("Quality"), depths);
    YSmartPtr<YMutableArray> other = YMutableArray::array();
    Model::addMenuItem(other, toolbarText("Send Clipboard"), false, true, "clipboardSend");
    Model::addSeparator(other);
    YSmartPtr<YMutableArray> keyboard = YMutableArray::array();
    Model::addMenuItem(keyboard, toolbarText("Raw keys"), true, false, "keyboardModeSet", YNumber::numberWithInt(1));
    Model::addSubmenu(other, toolbarText("Keyboard"), keyboard);
    YSmartPtr<YMutableDictionary> stray = YMutableDictionary::dictionary();
    stray->setObjectForKey(toolbarText("gauge"), toolbarText("type"));
    other->addObject(stray);
    Model::addSelector(items, "otherSelector", toolbarText("Other"), other);
    YSmartPtr<YMutableDictionary> model = YMutableDictionary::dictionary();
    model->setObjectForKey(items, toolbarText("items"));
    model->setBoolForKey(disabled, toolbarText("isDisabled"));
    return model;
}

std::vector<std::string> segmentsOf(HVSegmentedControl* control)
{
    std::vector<std::string> shown;
    for (int64_t i = 0; i < control->segmentCount(); ++i) {
        HVImage* image = control->imageForSegment(i);
        shown.push_back(std::string(image ? YUTF8OrEmpty(image->name()) : "") + " " +
                        YUTF8OrEmpty(control->toolTipForSegment(i)) + (control->isSelectedForSegment(i) ? "*" : "") +
                        (control->isEnabledForSegment(i) ? "" : " (off)"));
    }
    return shown;
}

class ViewerToolbarControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        window = YMake<HVUIWindow>(YRect{0, 0, 800, 500});
    }
    void TearDown() override
    {
        window->close();
        HVUIBackend::setShared(nullptr);
    }
    // Installs the controller's current toolbar on the window, as the window controller does.
    const std::vector<YSmartPtr<HVToolbarItem>>& install()
    {
        window->setToolbar(controller->toolbar());
        return controller->toolbar()->items();
    }
    HVSegmentedControl* control(size_t item) { return YCastPtr<HVSegmentedControl>(controller->toolbar()->items()[item]->view()); }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<ActionRecordingViewer> viewer = YMake<ActionRecordingViewer>();
    YSmartPtr<HVViewerToolbarController> controller = YMake<HVViewerToolbarController>(viewer.get());
    YSmartPtr<HVUIWindow> window;
};

} // namespace

TEST_F(ViewerToolbarControllerTest, TheModelsItemsBecomeSegmentsSelectorsAndSteppedSliders)
{
    EXPECT_EQ(controller->toolbar()->identifier(), "HVToolbar");
    ASSERT_TRUE(controller->setModel(sessionModel(false, false)));
    EXPECT_EQ(controller->itemIdentifiers(), (std::vector<std::string>{"0", "NSToolbarSpaceItemIdentifier", "2", "3",
                                                                       kHVToolbarFlexibleSpaceItemIdentifier, "5", "6"}));
    const auto& items = install();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(HVFakeBackend::peerOf(window.get())->toolbarItems, controller->itemIdentifiers());
    EXPECT_EQ(segmentsOf(control(0)),
              (std::vector<std::string>{"VTZoomActualTemplate Zoom Actual (off)", "VTZoomFitTemplate Zoom Fit"}));
    EXPECT_EQ(control(0)->trackingMode(), HVSegmentSwitchTracking::selectAny);
    EXPECT_EQ(segmentsOf(control(2)), (std::vector<std::string>{"VTControlTemplate Control*", "VTObserveTemplate Observe"}));
    EXPECT_EQ(segmentsOf(control(6)), (std::vector<std::string>{"VTOtherTemplate Other"}));
    // The menu form stands for the item where it cannot show: a two-button group's holds both.
    ASSERT_TRUE(items[0]->menuFormRepresentation());
    EXPECT_EQ(HVFakeBackend::describe(items[0]->menuFormRepresentation()->submenu()),
              (std::vector<std::string>{"Zoom Actual (disabled)", "Zoom Fit"}));

    // The slider between its two icons: one tick per value, held to them, at the active one.
    HVView* container = items[5]->view();
    ASSERT_EQ(container->subviews().size(), 3u);
    auto* slider = YCastPtr<HVSlider>(container->subviews()[1].get());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->numberOfTickMarks(), 3);
    EXPECT_TRUE(slider->allowsTickMarkValuesOnly());
    EXPECT_EQ(slider->doubleValue(), 1);
    EXPECT_EQ(container->frame().width, 16 + 2 + 120 + 2 + 16);
    EXPECT_EQ(container->frame().height, 22);
    slider->userMovedTo(1.8);
    EXPECT_EQ(viewer->performed, (std::vector<std::string>{"bppSet 32"}));
}

TEST_F(ViewerToolbarControllerTest, TheSameModelChangesNothingNewStatesUpdateAndNewItemsMakeANewToolbar)
{
    ASSERT_TRUE(controller->setModel(sessionModel(false, false)));
    install();
    HVToolbar* first = controller->toolbar();
    HVSegmentedControl* modes = control(2);
    EXPECT_FALSE(controller->setModel(sessionModel(false, false)));
    EXPECT_EQ(controller->toolbar(), first);

    ASSERT_TRUE(controller->setModel(sessionModel(true, false)));
    EXPECT_EQ(controller->toolbar(), first);
    EXPECT_EQ(control(2), modes);
    EXPECT_EQ(segmentsOf(modes), (std::vector<std::string>{"VTControlTemplate Control", "VTObserveTemplate Observe*"}));

    YSmartPtr<YMutableDictionary> longer = sessionModel(true, false);
    YSmartPtr<YMutableArray> cad = YMutableArray::array();
    HVViewerActionsModel::addButton(cad, toolbarText("Send Ctrl+Alt+Del"), false, false, "cadSequenceSend");
    HVViewerActionsModel::addGroup(YCastPtr<YMutableArray>(longer->objectForKey(toolbarText("items")).get()), "cadButton",
                                   cad, nullptr);
    ASSERT_TRUE(controller->setModel(longer));
    EXPECT_NE(controller->toolbar(), first);
    EXPECT_EQ(install().size(), 8u);
    EXPECT_EQ(segmentsOf(control(7)), (std::vector<std::string>{"VTSendCADTemplate Send Ctrl+Alt+Del"}));
}

TEST_F(ViewerToolbarControllerTest, ADisabledModelDisablesEveryItemAndSegment)
{
    ASSERT_TRUE(controller->setModel(sessionModel(false, true)));
    for (const YSmartPtr<HVToolbarItem>& item : install()) {
        if (item->isFlexibleSpace() || item->identifier() == "NSToolbarSpaceItemIdentifier") continue;
        EXPECT_FALSE(item->isEnabled()) << item->identifier();
    }
    for (size_t item : {0u, 2u, 3u})
        for (int64_t i = 0; i < control(item)->segmentCount(); ++i) EXPECT_FALSE(control(item)->isEnabledForSegment(i));
    EXPECT_FALSE(control(6)->isEnabled());
    // The session back: the same controls come alive, the model's disabled button stays so.
    ASSERT_TRUE(controller->setModel(sessionModel(false, false)));
    EXPECT_TRUE(controller->toolbar()->items()[0]->isEnabled());
    EXPECT_EQ(segmentsOf(control(0)),
              (std::vector<std::string>{"VTZoomActualTemplate Zoom Actual (off)", "VTZoomFitTemplate Zoom Fit"}));
    EXPECT_TRUE(control(6)->isEnabled());
}

TEST_F(ViewerToolbarControllerTest, AClickedSegmentKeepsTheModelsStateAndSendsItsAction)
{
    ASSERT_TRUE(controller->setModel(sessionModel(false, false)));
    install();
    ASSERT_TRUE(control(2)->performClickOnSegment(0));
    ASSERT_TRUE(control(2)->performClickOnSegment(1));
    EXPECT_EQ(viewer->performed, (std::vector<std::string>{"controlMode", "observeMode"}));
    EXPECT_EQ(segmentsOf(control(2)), (std::vector<std::string>{"VTControlTemplate Control*", "VTObserveTemplate Observe"}));
    // A disabled button's segment takes no click.
    EXPECT_FALSE(control(0)->performClickOnSegment(0));
    EXPECT_EQ(viewer->performed.size(), 2u);
}

TEST_F(ViewerToolbarControllerTest, ASelectorOpensItsMenuBelowItselfAndItsItemsPerformTheirActions)
{
    ASSERT_TRUE(controller->setModel(sessionModel(false, false)));
    install();
    halvane::test::LogCapture log;
    HVSegmentedControl* other = control(6);
    ASSERT_TRUE(other->performClickOnSegment(0));
    HVMenu* menu = fake->lastContextMenu();
    ASSERT_TRUE(menu);
    // Below the button's bottom edge, in the view's own upward coordinates.
    EXPECT_EQ(fake->lastContextMenuLocation().y, -2);
    EXPECT_EQ(fake->lastContextMenuLocation().x, 0);
    menu->update(nullptr);
    EXPECT_EQ(HVFakeBackend::describe(menu),
              (std::vector<std::string>{"Send Clipboard (disabled)", "-", "Keyboard", "  Raw keys [on]"}));
    EXPECT_TRUE(log.contains("ViewerToolbar", kYLogLevelDebug, "unknown model item type: gauge."));
    HVMenuItem* raw = menu->items()[2]->submenu()->items()[0].get();
    EXPECT_TRUE(HVMenu::performItemAction(raw, nullptr));
    EXPECT_FALSE(HVMenu::performItemAction(menu->items()[0].get(), nullptr));
    EXPECT_EQ(viewer->performed, (std::vector<std::string>{"keyboardModeSet 1"}));

    // An entry without a type is logged as NULL; a menu form with children opens them as a submenu.
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    entries->addObject(YMutableDictionary::dictionary());
    EXPECT_TRUE(controller->generateMenu(entries)->items().empty());
    EXPECT_TRUE(log.contains("ViewerToolbar", kYLogLevelDebug, "unknown model item type: NULL."));
    YSmartPtr<YMutableArray> children = YMutableArray::array();
    HVViewerActionsModel::addMenuItem(children, toolbarText("Zoom Fit"), false, false, "zoomFit");
    YSmartPtr<HVMenuItem> form = controller->generateMenuForm(
        HVViewerActionsModel::menuItem(toolbarText("Zoom"), false, false, nullptr, nullptr, children));
    ASSERT_TRUE(form->submenu());
    EXPECT_TRUE(HVMenu::performItemAction(form->submenu()->items()[0].get(), nullptr));
    EXPECT_EQ(viewer->performed.back(), "zoomFit");
}

TEST_F(ViewerToolbarControllerTest, TheRecordingIndicatorShowsItsTextAndStops)
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    HVViewerActionsModel::addItem(items, "recLabel",
                                  HVViewerActionsModel::menuItem(toolbarText("Stop Recording"), false, false, "recordingStop"));
    YSmartPtr<YMutableArray> empty = YMutableArray::array();
    HVViewerActionsModel::addSlider(items, "qualitySlider", toolbarText("Quality"), empty);
    YSmartPtr<YMutableDictionary> model = YMutableDictionary::dictionary();
    model->setObjectForKey(items, toolbarText("items"));
    ASSERT_TRUE(controller->setModel(model));
    const auto& shown = install();
    ASSERT_EQ(shown.size(), 2u);
    controller->updateRecControl(toolbarText("REC: 0:01:05"));
    ASSERT_TRUE(controller->recordingLabel());
    EXPECT_EQ(std::string(YUTF8OrEmpty(controller->recordingLabel()->stringValue())), "REC: 0:01:05");
    EXPECT_EQ(shown[0]->view()->frame().height, 22);
    auto* stop = YCastPtr<HVSegmentedControl>(shown[0]->view()->subviews()[2].get());
    ASSERT_TRUE(stop && stop->performClickOnSegment(0));
    EXPECT_EQ(viewer->performed, (std::vector<std::string>{"recordingStop"}));
    // A slider without values has nothing to send.
    auto* slider = YCastPtr<HVSlider>(shown[1]->view()->subviews()[1].get());
    ASSERT_TRUE(slider);
    slider->userMovedTo(3);
    EXPECT_EQ(viewer->performed.size(), 1u);
}
