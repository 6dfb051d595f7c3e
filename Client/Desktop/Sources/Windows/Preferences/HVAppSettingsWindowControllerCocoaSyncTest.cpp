// The sync pane on the recording toolkit: the cloud keychain block in every situation of the
// sync method and the keychain's state, which sheet the Enabled radio opens in each, the cancelled
// first step of a password change, the upload switch, a state change reported on another thread,
// the two storage radios and what choosing each does to the server list, and the network pane's
// name of the cloud service; and the pane alone on bare views, with no window's controller.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaSync.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <thread>

using namespace halvane::test::preferences;

namespace {

using StateKeychain = StateCloudKeychain;

// Runs the pane inside the whole preferences window, over a list in the test's home and a keychain
// whose state a test sets by hand. Each test starts with the cloud method stored and the sync pane
// showing.
class SyncPaneTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        // The base goes first, since prefs, which the lines below use, is inherited from it.
        PreferencesTest::SetUp();
        list = makeServerList();
        // The window gets a plain pointer here, so the fixture's own list member has to keep the
        // object alive for the whole test.
        prefs->setServerList(list.get());
        keychain = YMake<StateKeychain>();
        prefs->setCloudKeychain(keychain.get());
        setMethod("sync.hvcloud");
        // Storing the method is a plain write to the store; this call brings the controls in line
        // with it and with the keychain just set.
        prefs->updateControlsState();
        prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSync);
    }
    void TearDown() override
    {
        // Puts the local method back in the store, so the cloud method set in SetUp does not stay
        // behind.
        setMethod("sync.folder");
        // The pane holds the keychain as a raw pointer, so it is taken away while the fixture
        // still owns the object.
        prefs->setCloudKeychain(nullptr);
        PreferencesTest::TearDown();
        // Let go only after the base teardown, because the window was handed a plain pointer to
        // the list.
        list = nullptr;
    }
    // A list in the test's home over a recording keychain.
    static YSmartPtr<HVServerList> makeServerList()
    {
        return makeTestServerList(std::filesystem::path(halvane::test::testHome()) / "list",
                                  YMake<halvane::test::RecordingKeychain>().get());
    }
    void setMethod(const char* method)
    {
        // The value comes first and the key second. Callers have to refresh the controls
        // themselves, as SetUp does with updateControlsState and the table test does with show.
        store()->setObjectForKey(YStr(method).get(), YStr("syncMethod").get());
        store()->synchronize();
    }
    void show(YKeychainCloudState state)
    {
        // Writing the field announces nothing, so the refresh is called by hand. The thread test
        // sets the field without this call, to prove that the refresh comes from the notification.
        keychain->state_ = state;
        prefs->updateCloudKeychainState();
    }
    YSmartPtr<HVServerList> list;
    YSmartPtr<StateKeychain> keychain;
};

} // namespace

// Each row stores a method, sets a state and checks the whole block. State 6 appears under both
// methods: with "sync.hvcloud" it selects Enabled and allows a password change, while with
// "sync.folder" the same state leaves Disabled selected and everything greyed.
TEST_F(SyncPaneTest, TheKeychainBlockFollowsTheSyncMethodAndEveryState)
{
    struct Case {
        const char* method;
        YKeychainCloudState state;
        const char* status;
        bool radios;
        // Only state 2 uses -1: while synchronizing, both radios are off and disabled, yet Delete
        // stays available and the text is not greyed.
        int selected; // 1 Enabled, 0 Disabled, -1 neither
        // A change is possible in cloud state 6 alone. Delete is refused just in the two greyed
        // rows, the local store and state 1.
        bool change, remove, greyed;
    } cases[] = {
        {"sync.folder", 6, "Enable to synchronize credentials between your devices.", false, 0, false, false, true},
        {"sync.hvcloud", 0, "Enable to synchronize credentials between your devices.", true, 0, false, true, false},
        {"sync.hvcloud", 1, "No cloud connection.", false, 0, false, false, true},
        {"sync.hvcloud", 2, "Synchronizing...", false, -1, false, true, false},
        {"sync.hvcloud", 3, "Keychain is uninitialized.", true, 0, false, true, false},
        {"sync.hvcloud", 4, "Password is not set.", true, 0, false, true, false},
        {"sync.hvcloud", 5, "Invalid password.", true, 0, false, true, false},
        {"sync.hvcloud", 6, "Credentials synchronized with cloud.", true, 1, true, true, false},
        {"sync.hvcloud", 7, "Old version, please upgrade.", true, 0, false, true, false},
        // States the keychain does not know count as off.
        {"sync.hvcloud", 8, "Enable to synchronize credentials between your devices.", true, 0, false, true, false},
        {"sync.hvcloud", -3, "Enable to synchronize credentials between your devices.", true, 0, false, true, false},
    };
    // The rows share one pane, so they also check that nothing sticks from the row before: state 7
    // has to move the selection back to Disabled after state 6 chose Enabled.
    for (const Case& c : cases) {
        setMethod(c.method);
        show(c.state);
        std::string where = std::string(c.method) + " " + std::to_string(c.state);
        EXPECT_EQ(utf8(prefs->syncPane().m_hvCloudKeychainHint->stringValue()), c.status) << where;
        EXPECT_EQ(utf8(prefs->syncPane().m_hvCloudKeychainLabel->stringValue()), "Halvane Cloud Keychain:") << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainEnableButton->isEnabled(), c.radios) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainDisableButton->isEnabled(), c.radios) << where;
        // Two separate comparisons cover all three values of selected: 1 wants on and off, 0 wants
        // off and on, and -1 fails both comparisons, so both radios must be off.
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainEnableButton->state(), c.selected == 1) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainDisableButton->state(), c.selected == 0) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainChangePasswordButton->isEnabled(), c.change) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainDeleteButton->isEnabled(), c.remove) << where;
        // A row that is not greyed expects the default colour value, so the refresh has to take
        // the grey off again, as it must between state 1 and state 2.
        HVColorValue expected = c.greyed ? HVColor::systemTertiaryLabel() : HVColorValue{};
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainHint->textStyle().color, expected) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainLabel->textStyle().color, expected) << where;
        EXPECT_EQ(prefs->syncPane().m_hvCloudKeychainHint->isEnabled(), !c.greyed) << where;
    }
}

TEST_F(SyncPaneTest, EnabledOpensTheNewPasswordSheetInState3TheRequesterInState4AndNothingElsewhere)
{
    HVUIWindow* window = prefs->window();
    // States 1 and 2 are left out because the radio is disabled there. The action is called
    // directly, so the check does not depend on how a click treats a radio that is already on, as
    // in state 6.
    for (YKeychainCloudState state : {0, 5, 6, 7}) {
        show(state);
        prefs->hvCloudKeychainEnableAction(prefs->syncPane().m_hvCloudKeychainEnableButton.get());
        EXPECT_EQ(window->attachedSheet(), nullptr) << state;
    }
    show(3);
    // A real click this time, which also shows that the radio is wired to the action. State 3
    // leaves the radios enabled, so the click is accepted.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainEnableButton->performClick());
    ASSERT_NE(prefs->cloudKeychainPasswordEditor(), nullptr);
    // An initial editor sets a first password; a change of an existing one goes through the
    // requester first.
    EXPECT_TRUE(prefs->cloudKeychainPasswordEditor()->isInitial());
    EXPECT_EQ(window->attachedSheet(), prefs->cloudKeychainPasswordEditor()->window());
    // A cancelled enable sheet switches the keychain off: no password is kept.
    store()->setObjectForKey(YNumber::numberWithBool(true).get(), YStr("isCloudKeychainEnabled").get());
    prefs->cloudKeychainPasswordEditor()->cancelButton()->performClick();
    EXPECT_EQ(window->attachedSheet(), nullptr);
    ASSERT_NE(prefs->serverList(), nullptr);
    EXPECT_EQ(prefs->serverList()->storedCloudKeychainPassword(), nullptr);
    // The first sheet is closed by now, so the sheet attached after the next click can only come
    // from this state.
    show(4);
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainEnableButton->performClick());
    ASSERT_NE(prefs->cloudKeychainPasswordRequester(), nullptr);
    EXPECT_EQ(window->attachedSheet(), prefs->cloudKeychainPasswordRequester()->window());
    prefs->cloudKeychainPasswordRequester()->cancelButton()->performClick();
    EXPECT_EQ(window->attachedSheet(), nullptr);
    // Disabled stores the choice.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainDisableButton->performClick());
    // The cast must yield a number before it is read, so a missing key cannot pass for a stored
    // "off".
    auto* enabled = YCastPtr<YNumber>(stored("isCloudKeychainEnabled").get());
    ASSERT_NE(enabled, nullptr);
    EXPECT_FALSE(enabled->boolValue());
}

// A change has two steps: the requester asks for the current password, and the editor for the new
// one comes after it. Cancelling the first step must end the whole change.
TEST_F(SyncPaneTest, ACancelledCurrentPasswordStepOfAChangeOpensNoEditor)
{
    show(6);
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainChangePasswordButton->performClick());
    HVCloudKeychainPasswordRequester* requester = prefs->cloudKeychainPasswordRequester();
    ASSERT_NE(requester, nullptr);
    EXPECT_EQ(prefs->window()->attachedSheet(), requester->window());
    // This is the command a text field receives for the Escape key, so the cancel is tested from
    // the keyboard rather than through the button.
    EXPECT_TRUE(requester->passwordField()->doCommandBySelector("cancelOperation:"));
    EXPECT_EQ(prefs->window()->attachedSheet(), nullptr);
    // Nothing else in this test opens the editor, so a null pointer proves that the second step
    // was never reached.
    EXPECT_EQ(prefs->cloudKeychainPasswordEditor(), nullptr);
}

TEST_F(SyncPaneTest, TheUploadSwitchStoresItsKeyAndARefreshSetsItAgain)
{
    // The switch has to start on, because the click below turns it over and the stored value is
    // then expected to be false.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainUploadInfoSwitch->state());
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainUploadInfoSwitch->performClick());
    auto* upload = YCastPtr<YNumber>(stored("uploadConnInfo").get());
    ASSERT_NE(upload, nullptr);
    EXPECT_FALSE(upload->boolValue());
    // The switch itself is not touched here: it can only come back on if the write refreshes the
    // window and the pane reads the key again.
    prefs->setBoolSetting(true, YStr("uploadConnInfo").get());
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainUploadInfoSwitch->state());
}

TEST_F(SyncPaneTest, AStateChangeReportedOnAnotherThreadRefreshesTheBlockOnTheMainThread)
{
    ASSERT_NE(prefs->serverList(), nullptr);
    // The report goes through the server list's own keychain, while the state shown comes from the
    // fixture's keychain, which is passed as the argument.
    YKeychainCloud* observed = prefs->serverList()->cloudKeychain();
    ASSERT_NE(observed, nullptr);
    show(3);
    // Set before the thread starts, so the two threads do not touch the field at the same time.
    // The block still shows state 3 until a refresh runs.
    keychain->state_ = 6;
    // A second owning reference, copied into the lambda, keeps the keychain alive for as long as
    // the other thread uses it.
    YSmartPtr<StateKeychain> reported = keychain;
    std::thread other([observed, reported] { observed->stateChanged.call(reported.get()); });
    // After the join the report has fully returned while the main run loop has not yet been
    // pumped, so the radio must still be off at the next check.
    other.join();
    // Nothing changed on the reporting thread; the main thread's run loop brings the refresh.
    EXPECT_FALSE(prefs->syncPane().m_hvCloudKeychainEnableButton->state());
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return prefs->syncPane().m_hvCloudKeychainEnableButton->state(); }, 20));
    EXPECT_EQ(utf8(prefs->syncPane().m_hvCloudKeychainHint->stringValue()), "Credentials synchronized with cloud.");
}

TEST_F(SyncPaneTest, TheStorageRadiosTakeThePlaceholdersPlaceAndChooseTheServerListsStore)
{
    HVView* pane = prefs->pane(HVAppSettingsWindowControllerCocoa::kSync);
    // Two radios, 20 points apart, replace a single placeholder, so the pane gains one row of 20.
    EXPECT_EQ(pane->frame().height, 214 + 20);
    const std::vector<YSmartPtr<HVButton>>& radios = prefs->syncMethodButtons();
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(utf8(radios[0]->title()), "In Halvane Cloud");
    EXPECT_EQ(utf8(radios[1]->title()), "Locally");
    EXPECT_EQ(radios[1]->frame().y, radios[0]->frame().y + 20);
    size_t storageRadios = 0;
    // Counts the radios from the first storage radio's position onwards. A radio left behind there
    // would make the count 3. Views that are not buttons give a null cast and are skipped.
    for (const YSmartPtr<HVView>& view : pane->subviews()) {
        auto* button = YCastPtr<HVButton>(view.get());
        if (button && button->buttonType() == HVButtonType::radio && button->frame().y >= radios[0]->frame().y) ++storageRadios;
    }
    EXPECT_EQ(storageRadios, 2u);
    EXPECT_EQ(utf8(prefs->syncPane().m_syncLabel->stringValue()), "Store connections:");
    // The refresh selects the stored method.
    EXPECT_TRUE(radios[0]->state());
    EXPECT_FALSE(radios[1]->state());
    ASSERT_NE(prefs->serverList(), nullptr);
    // One click has to reach three places: the stored method, the server list's own method (0 for
    // local, 3 for the cloud) and the other radio, which goes off.
    EXPECT_TRUE(radios[1]->performClick());
    EXPECT_EQ(utf8(YCastPtr<YString>(stored("syncMethod").get())), "sync.folder");
    EXPECT_EQ(prefs->serverList()->cloudSyncMethod(), 0);
    EXPECT_FALSE(radios[0]->state());
    // The keychain block greys out with the local store.
    EXPECT_FALSE(prefs->syncPane().m_hvCloudKeychainEnableButton->isEnabled());
    EXPECT_TRUE(radios[0]->performClick());
    EXPECT_EQ(utf8(YCastPtr<YString>(stored("syncMethod").get())), "sync.hvcloud");
    EXPECT_EQ(prefs->serverList()->cloudSyncMethod(), 3);
    EXPECT_TRUE(radios[0]->state());
    EXPECT_TRUE(radios[1]->performClick());
}

namespace {

// What keeps the pane's sheets alive: any object of the library.
class SyncPartOwner : public YObject {};

// The sync pane alone, built on bare views with no window's controller and no server list, over a
// settings store of its own without a sync method; it asks the window for a refresh through a
// counter.
class SyncPartTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The recording backend has to be in place before the window is made. The bare views are
        // members and exist already.
        fake = HVFakeBackend::install();
        store()->removeObjectForKey(YStr("syncMethod").get());
        // Given before build and localize, so that neither falls back to the shared store.
        sync.setSettings(settings);
        window = YMake<HVUIWindow>(YRect{0, 0, 500, 214});
        sync.build(syncView.get(), networkView.get(), window.get(), labels, controls);
        // This also swaps the placeholder for the two storage radios and adds them to controls, so
        // the tests find the swap already done.
        sync.localize(controls);
    }
    void TearDown() override
    {
        // The window is released while the backend is still installed, and only then is the
        // backend removed.
        window = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    YAppSettings* store() const { return settings.get(); }

    YSmartPtr<YAppSettings> settings = ownSettingsStore("sync-pane");
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<SyncPartOwner> owner = YMake<SyncPartOwner>();
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<HVView> syncView = YMake<HVView>(YRect{0, 0, 500, 200});
    YSmartPtr<HVView> networkView = YMake<HVView>(YRect{0, 0, 500, 20});
    // Plain pointers that own nothing; the pane appends to them during build and localize.
    std::vector<HVView*> labels, controls;
    int refreshes = 0;
    // Declared last on purpose: its initializer uses owner, so owner must be constructed earlier,
    // and being destroyed first it never outlives the views, the store or the counter.
    HVAppSettingsWindowControllerCocoaSync sync{owner.get(), [] { return nullptr; }, [this] { ++refreshes; }};
};

} // namespace

TEST_F(SyncPartTest, TheStorageRadiosTakeThePlaceholdersPlaceOnceAndAChoiceIsStoredAndShown)
{
    ASSERT_EQ(sync.syncMethodButtons().size(), 2u);
    EXPECT_FALSE(sync.m_syncPlaceholderButton);
    // The bare views began 200 and 20 points high, so setting up the pane has made them 34 and 40
    // points taller.
    EXPECT_EQ(syncView->frame().height, 234);
    EXPECT_EQ(networkView->frame().height, 60);
    EXPECT_EQ(labels.size(), 4u);
    size_t columnControls = controls.size();
    // SetUp has already made the swap, so this second call must add nothing to the column.
    sync.updateSyncPane(controls);
    EXPECT_EQ(controls.size(), columnControls);
    EXPECT_EQ(sync.syncMethodButtons()[1]->superview(), syncView.get());

    sync.syncAction(sync.syncMethodButtons()[1].get());
    EXPECT_EQ(utf8(YAppSettings::stringForKey(store(), YStr("syncMethod").get()).get()), "sync.folder");
    EXPECT_EQ(refreshes, 1);
    // The action only asks its owner for a refresh, and here that request just raises the counter,
    // so the test refreshes the controls itself.
    sync.updateCloudControls();
    EXPECT_FALSE(sync.syncMethodButtons()[0]->state());
    EXPECT_TRUE(sync.syncMethodButtons()[1]->state());
    // Stored locally, the keychain block is greyed whatever the keychain says.
    EXPECT_FALSE(sync.m_hvCloudKeychainEnableButton->isEnabled());
    EXPECT_FALSE(sync.m_hvCloudKeychainHint->isEnabled());
    EXPECT_EQ(utf8(sync.m_hvCloudKeychainHint->stringValue()), "Enable to synchronize credentials between your devices.");
}

TEST_F(SyncPartTest, InTheCloudTheBlockFollowsTheShownKeychainsState)
{
    YSmartPtr<StateCloudKeychain> keychain = YMake<StateCloudKeychain>();
    sync.setCloudKeychain(keychain.get());
    EXPECT_EQ(sync.shownCloudKeychain(), keychain.get());
    // SetUp removed the method, and without the cloud method the block would stay greyed whatever
    // the keychain's state.
    store()->setObjectForKey(YStr("sync.hvcloud").get(), YStr("syncMethod").get());
    keychain->state_ = 6;
    sync.updateCloudKeychainState();
    EXPECT_TRUE(sync.m_hvCloudKeychainEnableButton->state());
    EXPECT_TRUE(sync.m_hvCloudKeychainChangePasswordButton->isEnabled());
    EXPECT_EQ(utf8(sync.m_hvCloudKeychainHint->stringValue()), "Credentials synchronized with cloud.");
    // Going from 6 to 1 on the same pane checks that controls enabled a moment ago are disabled
    // again.
    keychain->state_ = 1;
    sync.updateCloudKeychainState();
    EXPECT_FALSE(sync.m_hvCloudKeychainEnableButton->isEnabled());
    EXPECT_FALSE(sync.m_hvCloudKeychainDeleteButton->isEnabled());
    EXPECT_EQ(utf8(sync.m_hvCloudKeychainHint->stringValue()), "No cloud connection.");
    // Without a server list the keychain's actions do nothing.
    sync.hvCloudKeychainDeleteAction();
    EXPECT_FALSE(fake->hasPendingAlertSheet());
    // With none set, the lookup turns to the server list, which is null here, so the result is
    // null. It also drops the raw pointer before the local keychain goes, since the pane outlives
    // this test body.
    sync.setCloudKeychain(nullptr);
    EXPECT_EQ(sync.shownCloudKeychain(), nullptr);
}
