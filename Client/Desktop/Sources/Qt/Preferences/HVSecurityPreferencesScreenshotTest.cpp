// The password and cloud dialogs and the security and sync panes on Qt offscreen, light and dark:
// the master password requester (as it opens and after a wrong password), the master password
// editor in its three validation states, the security pane with and without a master password,
// the sync pane in the keychain states 0, 2, 3 and 6 and greyed, both cloud keychain dialogs and
// the cloud server editor on each radio, each written into the build's screenshot folder.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordRequester.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVGSEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordRequesterControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Stores the sync method in the shared settings only and leaves open windows alone, so showSync
// follows it with updateControlsState to bring the pane up to date.
void securityShotsSetMethod(const char* method)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    settings->setObjectForKey(YStr(method).get(), YStr("syncMethod").get());
    settings->synchronize();
}

class SecurityScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        // The palette is set and settled before the window is made, so that the window is built in
        // the appearance under test.
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        prefs->showWithKeyMapperProfile(nullptr);
        // The fixture keeps its own reference to the keychain, because showSync changes its state_
        // after the window has been given it.
        keychain = YMake<halvane::test::preferences::StateCloudKeychain>();
        prefs->setCloudKeychain(keychain.get());
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its sheet attached, so any sheet is ended
        // before the window closes.
        if (HVUIWindow* sheet = prefs->window()->attachedSheet()) prefs->window()->endSheet(sheet, 1);
        // The controller outlives the test. A password left here would spoil the next picture that
        // needs none, such as security-pane-not-set.
        HVMasterPasswordController::sharedController()->setPassword(nullptr);
        securityShotsSetMethod("sync.folder");
        prefs->setCloudKeychain(nullptr);
        prefs->cleanup();
        prefs->window()->close();
        prefs = nullptr;
        driver->settle();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    // Returns the picture so that callers can compare two states. The appearance is part of the
    // name, as in security-pane-set-dark, which keeps the two runs from overwriting each other.
    QImage shot(HVUIWindow* shown, const std::string& state)
    {
        QWidget* widget = HVQtBackend::widgetOf(shown);
        // The pointer is tested first, so a window without a widget is never dereferenced in the
        // wait.
        halvane::test::processQtUntil([&] { return widget && widget->isVisible(); });
        halvane::test::processQtPending();
        QImage image = halvane::test::writeScreenshot(widget, state + (dark ? "-dark" : "-light"));
        // EXPECT is used because ASSERT cannot return from a function with a result. The null test
        // below then guards the pixel read, which takes column 3, three rows up from the height:
        // row 397 of a 400 pixel image. A lightness under 0.5 counts as dark.
        EXPECT_FALSE(image.isNull()) << state;
        // The background far from any control follows the appearance.
        if (!image.isNull()) EXPECT_EQ(QColor(image.pixel(3, image.height() - 3)).lightnessF() < 0.5, dark) << state;
        return image;
    }
    // The refresh comes last so that it sees both the new method and the new keychain state.
    void showSync(const char* method, YKeychainCloudState state)
    {
        securityShotsSetMethod(method);
        keychain->state_ = state;
        prefs->updateControlsState();
    }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs;
    YSmartPtr<halvane::test::preferences::StateCloudKeychain> keychain;
};

// Gives the suffix of the test name, so a run reads as
// Appearances/SecurityScreenshot.<test>/light.
std::string securityAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(SecurityScreenshot, TheMasterPasswordRequesterAsItOpensAndAfterAWrongPassword)
{
    // A password must be set first, or there would be nothing for "wrong" to fail against.
    ASSERT_TRUE(HVMasterPasswordController::sharedController()->setPassword(YStr("right").get()));
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> requester = YMake<HVMasterPasswordRequesterControllerCocoa>();
    requester->showCentred();
    QImage fresh = shot(requester->window(), "master-password-requester");
    driver->type(requester->passwordField(), "wrong");
    driver->click(requester->enterButton());
    // The failed picture waits until the requester's animations have ended, since a frame taken
    // midway would differ from run to run.
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return requester->animations().empty(); }, 20));
    EXPECT_TRUE(requester->passwordField()->isEnabled());
    QImage failed = shot(requester->window(), "master-password-requester-failed");
    EXPECT_NE(failed, fresh);
    requester->window()->close();
}

TEST_P(SecurityScreenshot, TheMasterPasswordEditorInItsThreeValidationStates)
{
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kSecurity));
    // Taken before any password exists, as the baseline for security-pane-set below.
    QImage unset = shot(prefs->window(), "security-pane-not-set");
    driver->click(prefs->securityPane().m_changeMasterPasswordButton.get());
    HVMasterPasswordEditor* editor = prefs->masterPasswordEditor();
    ASSERT_NE(editor, nullptr);
    driver->type(editor->newPassword1Field(), "abc");
    driver->type(editor->newPassword2Field(), "abd");
    EXPECT_EQ(std::string(editor->validateLabel()->stringValue()->UTF8String()), "Passwords do not match");
    QImage mismatch = shot(editor->window(), "master-password-editor-mismatch");
    // The key press removes the last letter, so abd becomes ab, and the c typed next makes abc.
    // Both fields then match and the mismatch text gives way.
    driver->pressKey(editor->newPassword2Field(), 51);
    driver->type(editor->newPassword2Field(), "c");
    QImage strength = shot(editor->window(), "master-password-editor-strength");
    EXPECT_NE(strength, mismatch);
    driver->click(editor->okButton());
    // The editor must be gone here: OK has accepted abc, and the rest of the test relies on that
    // password being set.
    ASSERT_EQ(prefs->masterPasswordEditor(), nullptr);
    QImage set = shot(prefs->window(), "security-pane-set");
    EXPECT_NE(set, unset);
    driver->click(prefs->securityPane().m_changeMasterPasswordButton.get());
    // The editor is fetched again because the earlier pointer belonged to the one just closed.
    editor = prefs->masterPasswordEditor();
    ASSERT_NE(editor, nullptr);
    // The password is now abc, so abd is a wrong old password.
    driver->type(editor->oldPasswordField(), "abd");
    EXPECT_EQ(std::string(editor->validateLabel()->stringValue()->UTF8String()), "Old password is incorrect");
    shot(editor->window(), "master-password-editor-old-incorrect");
    driver->click(editor->cancelButton());
}

TEST_P(SecurityScreenshot, TheSyncPaneInItsKeychainStatesAndGreyed)
{
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kSync));
    QImage greyed;
    // The greyed picture uses state 6, which the loop repeats under the other method. For that
    // state the difference can therefore come from the method alone.
    showSync("sync.folder", 6);
    greyed = shot(prefs->window(), "sync-pane-greyed");
    // Each state is compared with the greyed pane, not with the other states.
    for (YKeychainCloudState state : {0, 2, 3, 6}) {
        showSync("sync.hvcloud", state);
        QImage image = shot(prefs->window(), "sync-pane-state-" + std::to_string(state));
        EXPECT_NE(image, greyed) << state;
    }
}

TEST_P(SecurityScreenshot, TheCloudKeychainDialogsAndTheCloudServerEditor)
{
    YSmartPtr<HVCloudKeychainPasswordRequester> requester = YMake<HVCloudKeychainPasswordRequester>(nullptr);
    // The sheet's result is ignored, as only its look is wanted.
    prefs->window()->beginSheet(requester->window(), [](int64_t) {});
    shot(requester->window(), "cloud-keychain-requester");
    driver->click(requester->cancelButton());
    YSmartPtr<HVCloudKeychainPasswordEditor> editor = YMake<HVCloudKeychainPasswordEditor>(nullptr, true);
    prefs->window()->beginSheet(editor->window(), [](int64_t) {});
    driver->type(editor->password1Field(), "abc");
    driver->type(editor->password2Field(), "abc");
    shot(editor->window(), "cloud-keychain-editor");
    driver->click(editor->cancelButton());
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kNetwork));
    // The button is reached through syncPane(), although the network item is the one chosen on the
    // toolbar.
    driver->click(prefs->syncPane().m_gsSetButton.get());
    HVGSEditor* gs = prefs->gsEditor();
    ASSERT_NE(gs, nullptr);
    // The standard radio has to be on at opening, or the next picture would show the wrong choice
    // under its name.
    ASSERT_TRUE(gs->standardButton()->state());
    QImage standard = shot(gs->window(), "cloud-server-editor-standard");
    driver->click(gs->customButton());
    driver->type(gs->gsURLField(), "https://gs.example.test:8080");
    QImage custom = shot(gs->window(), "cloud-server-editor-custom");
    EXPECT_NE(custom, standard);
    driver->click(gs->cancelButton());
    // Cancel must also drop the editor from the window's controller, not just hide it.
    EXPECT_EQ(prefs->gsEditor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SecurityScreenshot, testing::Values(false, true), securityAppearance);
