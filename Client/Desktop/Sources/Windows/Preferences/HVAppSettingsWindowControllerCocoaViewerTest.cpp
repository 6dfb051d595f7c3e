// The viewer pane alone, built on a bare view with no window or controller and over a settings
// store of its own: its rows in the
// shared column with their texts, and what each control stores and the refresh that selects the
// store's values again.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaViewer.h"

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include <utility>

using namespace halvane::test::preferences;

namespace {

class ViewerPaneTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        viewer.setSettings(settings);
        viewer.build(pane.get(), labels, controls);
        viewer.localize();
        viewer.refresh();
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    YAppSettings* store() const { return settings.get(); }
    bool storedBool(const char* key) const { return YAppSettings::boolForKey(store(), YStr(key).get()); }

    YSmartPtr<YAppSettings> settings = ownSettingsStore("viewer-pane");
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 200});
    std::vector<HVView*> labels, controls;
    HVAppSettingsWindowControllerCocoaViewer viewer{this};
};

TEST_F(ViewerPaneTest, BuildsItsRowsIntoColumnAWithTheirTexts)
{
    EXPECT_EQ(pane->frame().height, 330);
    ASSERT_EQ(labels.size(), 8u);
    ASSERT_EQ(controls.size(), 9u);
    EXPECT_EQ(labels.front(), viewer.m_defaultConnectionModeLabel.get());
    EXPECT_EQ(controls.back(), viewer.m_enableAutoreconnectSwitch.get());
    for (HVView* view : labels)
        EXPECT_EQ(view->superview(), pane.get());
    EXPECT_EQ(utf8(viewer.m_autoReconnectLabel->stringValue()), "Autoreconnect:");
    EXPECT_EQ(viewer.m_defaultConnectionModeSelector->numberOfItems(), 3);
    EXPECT_EQ(utf8(viewer.m_backgroundColorSelector->itemTitleAtIndex(1)), "Black");
    EXPECT_EQ(viewer.popUps().size(), 5u);
}

TEST_F(ViewerPaneTest, EachControlStoresItsKeyAndARefreshSelectsTheStoredValueAgain)
{
    struct Choice {
        HVPopUpButton* selector;
        int64_t item;
        const char* key;
        bool stored;
    } choices[] = {
        {viewer.m_controlAssistModeSelector.get(), 1, "assistMode", false},
        {viewer.m_pauseViewerOnHideSelector.get(), 1, "pauseViewerOnHide", true},
        {viewer.m_autofocusSelector.get(), 1, "isViewerAutofocusEnabled", true},
        {viewer.m_backgroundColorSelector.get(), 1, "viewer.blackBackground", true},
    };
    for (const Choice& choice : choices) {
        EXPECT_TRUE(choice.selector->performSelectItem(choice.item)) << choice.key;
        EXPECT_EQ(storedBool(choice.key), choice.stored) << choice.key;
    }
    EXPECT_TRUE(viewer.m_defaultConnectionModeSelector->performSelectItem(2));
    EXPECT_EQ(YAppSettings::intForKey(store(), YStr("kHVSettingsKeyDefaultConnectionMode").get()), 2);
    for (HVButton* box :
         {viewer.m_enableClipboardNotifierSwitch.get(), viewer.m_enableKeyboardModeIndicatorSwitch.get(),
          viewer.m_defaultAutosyncClipboardSwitch.get(), viewer.m_enableAutoreconnectSwitch.get()})
        EXPECT_TRUE(box->performClick());
    for (const char* key : {"isClipboardNotifierEnabled", "isInputLockIndicatorEnabled",
                            "isDefaultSyncClipboard", "enableAutoreconnect"})
        EXPECT_FALSE(storedBool(key)) << key;
    // Written from elsewhere, the store's values come back with the next refresh.
    const std::pair<const char*, bool> written[] = {{"assistMode", true},
                                                    {"pauseViewerOnHide", false},
                                                    {"viewer.blackBackground", false},
                                                    {"enableAutoreconnect", true}};
    for (const auto& [key, value] : written)
        YAppSettings::setBoolForKey(store(), value, YStr(key).get());
    viewer.refresh();
    EXPECT_EQ(viewer.m_controlAssistModeSelector->indexOfSelectedItem(), 0);
    EXPECT_EQ(viewer.m_pauseViewerOnHideSelector->indexOfSelectedItem(), 0);
    EXPECT_EQ(viewer.m_backgroundColorSelector->indexOfSelectedItem(), 0);
    EXPECT_TRUE(viewer.m_enableAutoreconnectSwitch->state());
    EXPECT_EQ(viewer.m_defaultConnectionModeSelector->indexOfSelectedItem(), 2);
}

} // namespace
