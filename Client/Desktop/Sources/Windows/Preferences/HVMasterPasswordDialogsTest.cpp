// The master password requester and editor, and the security pane's rows, on the recording
// toolkit over the shared settings store: the start-up gate, the right and the wrong password
// (the shake's key frames and its end), "I forgot", the editor's three validation states, the
// status texts and "Reset All".

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordRequesterControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/PasswordStrength/YPasswordStrength.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test::preferences;

namespace {

// The toolkit's main loop, as far as a quit reaches it.
class RecordingMain : public HVApplicationMain {
public:
    static YObject* create() { return new RecordingMain; }
    int run(int, char**, std::function<void()>) override { return 0; }
    void requestTermination() override { ++terminationRequests; }
    // Static, so a test can read it without the object the factory makes. It is not set back
    // between tests, so compare it with an earlier reading.
    static inline int terminationRequests = 0;
};

// The controller is shared by all tests of the run, so a password set in one would still be there
// in the next if TearDown did not remove it.
YSmartPtr<HVMasterPasswordController> model() { return HVMasterPasswordController::sharedController(); }

class MasterPasswordTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        // The recording shell is registered before the base set-up runs. Calls recorded up to the
        // end of that set-up are then cleared, so each test starts with an empty list.
        RecordingPreferencesShell::registerFirst();
        PreferencesTest::SetUp();
        RecordingPreferencesShell::calls().clear();
    }
    void TearDown() override
    {
        // A null password removes the stored one. This comes before the base class takes its own
        // set-up down.
        model()->setPassword(nullptr);
        PreferencesTest::TearDown();
    }
    // Goes in as an edit by the user and replaces the whole text. That is what makes the editor
    // validate, so the tests use it instead of setting the field's value.
    static void type(HVTextField* field, const char* text) { field->userDidEdit(YStr(text).get()); }
    static std::string text(HVTextField* field) { return utf8(field->stringValue()); }
    static std::vector<std::string> buttonTitles(std::initializer_list<HVButton*> buttons)
    {
        std::vector<std::string> titles;
        for (HVButton* button : buttons) titles.push_back(utf8(button->title()));
        return titles;
    }
};

} // namespace

// The dispatcher continues the start-up once per run: this test needs to be the run's first.
TEST_F(MasterPasswordTest, TheGateShowsTheRequesterAWrongPasswordShakesItAndTheRightOneContinuesStartUp)
{
    // The password has to be set before the dispatcher is asked for: the gate holds the main
    // window only when there is something to unlock.
    ASSERT_TRUE(model()->setPassword(YStr("right one").get()));
    halvane::test::LogCapture log;
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    // While locked, the main window waits and the requester shows instead.
    HALVANE_REQUIRE(dispatcher->isHoldingMainWindow(), "the start-up already continued in this run");
    // The requester is the one the gate itself put up, fetched from the controller; the test makes
    // none of its own.
    auto* shown = YCastPtr<HVMasterPasswordRequesterControllerCocoa>(model()->requester());
    ASSERT_NE(shown, nullptr);
    HVUIWindow* window = shown->window();
    ASSERT_TRUE(window && window->isVisible());
    // Showing the requester brought the program forward.
    EXPECT_EQ(RecordingPreferencesShell::calls(), std::vector<std::string>{"activate"});
    // Emptied so that the later checks see only calls made after this point.
    RecordingPreferencesShell::calls().clear();
    EXPECT_EQ(utf8(window->title()), "Halvane Master Password");
    EXPECT_EQ(text(shown->messageField()), "Halvane is password protected. Please enter the master password:");
    EXPECT_EQ(buttonTitles({shown->enterButton(), shown->quitButton(), shown->forgotButton()}),
              (std::vector<std::string>{"Enter", "Quit", "Forgot?"}));
    // "Forgot?" answered with Cancel changes nothing.
    shown->forgotButton()->performClick();
    ASSERT_TRUE(fake->hasPendingAlertSheet());
    ASSERT_FALSE(fake->alerts().empty());
    EXPECT_EQ(fake->alerts().back().message, "I forgot");
    EXPECT_EQ(fake->alerts().back().informative, "All your stored passwords will be reset.");
    EXPECT_EQ(fake->alerts().back().buttons, (std::vector<std::string>{"Reset Password", "Cancel"}));
    // Answers count the buttons from zero in the order listed, so 1 is Cancel.
    fake->answerAlertSheet(1);
    EXPECT_TRUE(model()->isPasswordSet());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(RecordingPreferencesShell::calls().empty());

    // A wrong password: four times left and right by a hundredth of the width within 0.5 s;
    // the field stays locked, holding the text, until the animation ends.
    YRect before = window->frame();
    type(shown->passwordField(), "wrong one");
    shown->enterButton()->performClick();
    EXPECT_TRUE(window->isVisible());
    // The wrong password starts the animation within the click itself, so the locked field and the
    // key frames can be checked without running the loop.
    EXPECT_FALSE(shown->passwordField()->isEnabled());
    ASSERT_EQ(shown->animations().count("frameOrigin"), 1u);
    HVKeyframeAnimation* shake = shown->animations().at("frameOrigin").get();
    EXPECT_DOUBLE_EQ(shake->duration(), 0.5);
    // The factor is a float widened to double, about 2e-10 below 0.01. In a window some hundred
    // points wide a plain 0.01 would be off by far more than EXPECT_DOUBLE_EQ allows.
    double amplitude = double(0.01f) * before.width;
    // Ten points in all: the start, four pairs of left and right, and the start again. For x = 100
    // and a width of 400 the window swings between about 96 and 104.
    std::vector<YPoint> expected{{before.x, before.y}};
    for (int i = 0; i < 4; ++i) {
        expected.push_back({before.x - amplitude, before.y});
        expected.push_back({before.x + amplitude, before.y});
    }
    expected.push_back({before.x, before.y});
    // An ASSERT, because the loop below indexes the path by the expected count.
    ASSERT_EQ(shake->path().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(shake->path()[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(shake->path()[i].y, expected[i].y) << i;
    }
    // The animation ends on the run loop, so the loop is pumped until the entry is gone. The field
    // is unlocked only then.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return shown->animations().empty(); }, 20));
    EXPECT_TRUE(shown->passwordField()->isEnabled());
    EXPECT_EQ(text(shown->passwordField()), "wrong one");
    // Compared exactly: rounding in the swings must not leave the window shifted.
    EXPECT_EQ(window->frame().x, before.x);
    EXPECT_FALSE(model()->isUnlocked());

    type(shown->passwordField(), "right one");
    shown->enterButton()->performClick();
    // The right password needs no pumping: the window hides and the start-up continues before
    // performClick returns. The field stays locked, as the requester has done its work.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(shown->passwordField()->isEnabled());
    EXPECT_TRUE(model()->isUnlocked());
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "processing delayed command line arguments."));
    // The list was emptied above, so this "activate" comes from the unlocking.
    EXPECT_EQ(RecordingPreferencesShell::calls(), std::vector<std::string>{"activate"});
    EXPECT_FALSE(dispatcher->isHoldingMainWindow());
}

TEST_F(MasterPasswordTest, ResettingAForgottenPasswordWipesTheCredentialsAndRemovesIt)
{
    ASSERT_TRUE(model()->setPassword(YStr("forgotten").get()));
    // Made directly, since the dispatcher's gate works only once per run. The password set above
    // gives the reset something to remove.
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> shown = YMake<HVMasterPasswordRequesterControllerCocoa>();
    shown->showCentred();
    ASSERT_TRUE(shown->window()->isVisible());
    shown->forgotButton()->performClick();
    ASSERT_TRUE(fake->hasPendingAlertSheet());
    // 0 is "Reset Password", the first button.
    fake->answerAlertSheet(0);
    EXPECT_FALSE(model()->isPasswordSet());
    EXPECT_FALSE(shown->window()->isVisible());
    // Wiped through the shell, and the program is not brought forward on this path.
    EXPECT_EQ(RecordingPreferencesShell::calls(), std::vector<std::string>{"forget"});
    // The setting itself has to be gone too, or the next start would still ask for a password.
    EXPECT_FALSE(stored("masterPassword"));
}

TEST_F(MasterPasswordTest, TheEditorWithoutAPasswordIgnoresTheOldFieldAndShowsTheStrength)
{
    // No password is set here, so the pane offers to set one, and its editor opens with the old
    // password field disabled.
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSecurity);
    EXPECT_EQ(text(prefs->securityPane().m_masterPasswordStatusLabel.get()), "Master password is not set.");
    EXPECT_EQ(utf8(prefs->securityPane().m_changeMasterPasswordButton->title()), "Set Master Password");
    prefs->securityPane().m_changeMasterPasswordButton->performClick();
    HVMasterPasswordEditor* editor = prefs->masterPasswordEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(prefs->window()->attachedSheet(), editor->window());
    EXPECT_FALSE(editor->oldPasswordField()->isEnabled());
    EXPECT_TRUE(editor->validateLabel()->isHidden());
    EXPECT_FALSE(editor->okButton()->isEnabled());
    // The second entry is still empty, so "a" against "" is a mismatch.
    type(editor->newPassword1Field(), "a");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    EXPECT_EQ(text(editor->validateLabel()), "Passwords do not match");
    type(editor->newPassword2Field(), "a");
    EXPECT_TRUE(editor->okButton()->isEnabled());
    EXPECT_FALSE(editor->validateLabel()->isHidden());
    // The expected word is worked out with the same strength functions, so the test doesn't depend
    // on where the library draws its lines.
    std::string word = utf8(YPasswordStrength::strengthTextForEntropy(YPasswordStrength::entropyOfPassword(YStr("a").get())).get());
    EXPECT_EQ(text(editor->validateLabel()), "Password strength: " + word);
    // OK ends the sheet with 0 and the pane stores the password.
    editor->okButton()->performClick();
    // The preferences controller has let go of the editor by now, so the local pointer must not be
    // used after the click.
    EXPECT_EQ(prefs->masterPasswordEditor(), nullptr);
    EXPECT_EQ(prefs->window()->attachedSheet(), nullptr);
    EXPECT_TRUE(model()->isPasswordSet());
    EXPECT_TRUE(model()->checkPassword(YStr("a").get()));
    EXPECT_EQ(text(prefs->securityPane().m_masterPasswordStatusLabel.get()), "Master password is set.");
    EXPECT_EQ(utf8(prefs->securityPane().m_changeMasterPasswordButton->title()), "Change Master Password");
}

TEST_F(MasterPasswordTest, TheEditorWithAPasswordNeedsTheOldOneAndTwoEmptyEntriesRemoveIt)
{
    ASSERT_TRUE(model()->setPassword(YStr("old secret").get()));
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSecurity);
    // The password was set straight through the controller, so the pane is told to refresh its
    // status.
    prefs->updateMasterPasswordStatus();
    // Cancel ends with 1 and changes nothing.
    prefs->changeMasterPasswordAction();
    ASSERT_NE(prefs->masterPasswordEditor(), nullptr);
    // The sheet ends with 1. The old password still has to check out afterwards.
    prefs->masterPasswordEditor()->cancelButton()->performClick();
    EXPECT_EQ(prefs->masterPasswordEditor(), nullptr);
    EXPECT_TRUE(model()->checkPassword(YStr("old secret").get()));

    prefs->changeMasterPasswordAction();
    HVMasterPasswordEditor* editor = prefs->masterPasswordEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->oldPasswordField()->isEnabled());
    // An empty and a wrongly capitalised old password both fail. The two new entries match in each
    // round, so only the old password can be what keeps OK disabled.
    for (const char* old : {"", "old secreT"}) {
        type(editor->oldPasswordField(), old);
        type(editor->newPassword1Field(), "new");
        type(editor->newPassword2Field(), "new");
        EXPECT_EQ(text(editor->validateLabel()), "Old password is incorrect") << old;
        EXPECT_FALSE(editor->validateLabel()->isHidden());
        EXPECT_FALSE(editor->okButton()->isEnabled()) << old;
    }
    type(editor->oldPasswordField(), "old secret");
    // Correcting the old password is enough: an edit of any field checks all three again, and the
    // new entries still match.
    EXPECT_TRUE(editor->okButton()->isEnabled());
    // Between these two lines the entries differ, "" against "new". Only when both are empty do
    // they match again, with no message and OK enabled.
    type(editor->newPassword1Field(), "");
    type(editor->newPassword2Field(), "");
    EXPECT_TRUE(editor->validateLabel()->isHidden());
    EXPECT_TRUE(editor->okButton()->isEnabled());
    editor->okButton()->performClick();
    // An empty new password means no password: the pane removes it and the stored setting goes
    // with it.
    EXPECT_FALSE(model()->isPasswordSet());
    EXPECT_FALSE(stored("masterPassword"));
    EXPECT_EQ(text(prefs->securityPane().m_masterPasswordStatusLabel.get()), "Master password is not set.");
    EXPECT_EQ(utf8(prefs->securityPane().m_changeMasterPasswordButton->title()), "Set Master Password");
}

TEST_F(MasterPasswordTest, ResetAllPerformsTheResetActionOnlyOnItsFirstButtonAndKeepsTheMasterPassword)
{
    ASSERT_TRUE(model()->setPassword(YStr("kept").get()));
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSecurity);
    EXPECT_EQ(utf8(prefs->securityPane().m_resetStoredPasswordsButton->title()), "Reset All");
    // Cancel comes first, so the call list can be checked as still empty. It is not cleared
    // between the rounds, and the second answer then adds the one action.
    for (int64_t answer : {int64_t(1), int64_t(0)}) {
        prefs->securityPane().m_resetStoredPasswordsButton->performClick();
        ASSERT_TRUE(fake->hasPendingAlertSheet());
        // Read anew in each round, as each click adds a record of its own.
        const HVFakeAlertRecord& alert = fake->alerts().back();
        EXPECT_EQ(alert.message, "Reset Stored Passwords");
        EXPECT_EQ(alert.informative, "All your stored passwords will be reset. Do you want to proceed?");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Reset Passwords", "Cancel"}));
        EXPECT_TRUE(alert.sheet);
        fake->answerAlertSheet(answer);
        EXPECT_EQ(RecordingPreferencesShell::calls(),
                  answer == 0 ? std::vector<std::string>{"action 10000"} : std::vector<std::string>{});
    }
    // Resetting the stored passwords must leave the master password alone, unlike the "Forgot?"
    // path.
    EXPECT_TRUE(model()->checkPassword(YStr("kept").get()));
}

TEST_F(MasterPasswordTest, QuitAsksTheMainLoopToTerminate)
{
    // Registered under the main loop's class name before the click, so the quit request reaches
    // the recording class and not a real loop.
    YClassFactory::sharedFactory()->registerImplementation("RecordingMain", HVApplicationMain::kClassName,
                                                           &RecordingMain::create, 0);
    YSmartPtr<HVMasterPasswordRequesterControllerCocoa> shown = YMake<HVMasterPasswordRequesterControllerCocoa>();
    shown->showCentred();
    int before = RecordingMain::terminationRequests;
    EXPECT_TRUE(shown->quitButton()->performClick());
    // One more than before the click, as the counter runs on through the whole run.
    EXPECT_EQ(RecordingMain::terminationRequests, before + 1);
    // The button only asks the main loop; it does not mark the application as terminating by
    // itself.
    EXPECT_FALSE(HVApplication::shared()->isTerminating());
    // The recorded request ends nothing, so the window is closed here.
    shown->window()->close();
}
