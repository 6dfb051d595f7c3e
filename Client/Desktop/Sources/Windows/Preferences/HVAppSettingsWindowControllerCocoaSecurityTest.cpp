// The security pane alone, built on a bare view with no window's controller and over a settings
// store of its own: its rows and texts,
// the two settings-bound controls from and into the store, and the reset of the stored passwords
// that only the alert's Reset hands to the shell.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSecurity.h"

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

using namespace halvane::test::preferences;

namespace {

// What keeps the pane's sheets alive: any object of the library.
class SecurityPartOwner : public YObject {};

class SecurityPartTest : public testing::Test {
protected:
    void SetUp() override
    {
        RecordingPreferencesShell::registerFirst();
        fake = HVFakeBackend::install();
        RecordingPreferencesShell::calls().clear();
        security.setSettings(settings);
        window = YMake<HVUIWindow>(YRect{0, 0, 500, 190});
        security.build(pane.get(), window.get(), labels, controls);
        security.localize();
        security.refresh();
    }
    void TearDown() override
    {
        window = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    YAppSettings* store() const { return settings.get(); }

    YSmartPtr<YAppSettings> settings = ownSettingsStore("security-pane");
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<SecurityPartOwner> owner = YMake<SecurityPartOwner>();
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 200});
    std::vector<HVView*> labels, controls;
    HVAppSettingsWindowControllerCocoaSecurity security{owner.get()};
};

} // namespace

TEST_F(SecurityPartTest, TheCrashReportChoiceAndTheCredentialsSwitchGoThroughTheStore)
{
    EXPECT_EQ(pane->frame().height, 190);
    EXPECT_EQ(labels.size(), 4u);
    EXPECT_EQ(controls.size(), 5u);
    EXPECT_EQ(utf8(security.m_masterPasswordLabel->stringValue()), "Master password:");
    EXPECT_EQ(utf8(security.m_crashReportSendingSelector->itemTitleAtIndex(2)), "Never send");
    EXPECT_EQ(utf8(security.m_resetStoredPasswordsButton->title()), "Reset All");
    EXPECT_TRUE(security.m_crashReportSendingSelector->performSelectItem(1));
    EXPECT_EQ(YAppSettings::intForKey(store(), YStr(YmImmediateCrashHandler::kSendingSettingKey).get()), 1);
    bool offered = security.m_offerSavingCredentialsSwitch->state();
    EXPECT_TRUE(security.m_offerSavingCredentialsSwitch->performClick());
    EXPECT_EQ(YAppSettings::boolForKey(store(), YStr("kHVSettingsKeySaveCredentialsByDefault").get()), !offered);
    // Written from elsewhere, the store's values come back with the next refresh.
    YAppSettings::setIntForKey(store(), 2, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
    YAppSettings::setBoolForKey(store(), offered, YStr("kHVSettingsKeySaveCredentialsByDefault").get());
    security.refresh();
    EXPECT_EQ(security.m_crashReportSendingSelector->indexOfSelectedItem(), 2);
    EXPECT_EQ(security.m_offerSavingCredentialsSwitch->state(), offered);
}

TEST_F(SecurityPartTest, OnlyTheAlertsResetHandsTheResetOfTheStoredPasswordsToTheShell)
{
    for (int64_t answer : {1, 0}) {
        security.m_resetStoredPasswordsButton->performClick();
        ASSERT_TRUE(fake->hasPendingAlertSheet());
        EXPECT_EQ(fake->alerts().back().message, "Reset Stored Passwords");
        EXPECT_EQ(fake->alerts().back().buttons, (std::vector<std::string>{"Reset Passwords", "Cancel"}));
        fake->answerAlertSheet(answer);
    }
    EXPECT_EQ(RecordingPreferencesShell::calls(), std::vector<std::string>{"action 10000"});
}
