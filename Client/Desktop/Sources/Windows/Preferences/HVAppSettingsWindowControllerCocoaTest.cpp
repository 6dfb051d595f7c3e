// The preferences window's frame on the recording toolkit: the first showing, pane switches that
// keep the window's top edge and centre, the shared column layout with a long label, the keyboard
// profile waiting for the keyboard pane, one refresh per notifying write, a settings store handed
// to the window reaching every pane, and the refusals of a pane that edits a host.

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"

#include <cmath>
#include <utility>

using namespace halvane::test::preferences;
using Pane = HVAppSettingsWindowControllerCocoa::Pane;

namespace {

// The right edge every label of column A ends on, in its pane's points.
double frameLabelEdge(HVView* label)
{
    double x = label->frame().x + label->frame().width;
    for (HVView* up = label->superview(); up && up->superview() && up->superview()->superview(); up = up->superview())
        x += up->frame().x;
    return x;
}

} // namespace

TEST_F(PreferencesTest, TheFirstShowingIsTheGeneralPaneAndAnUnknownTagShowsItToo)
{
    EXPECT_EQ(prefs->selectedPane(), HVAppSettingsWindowControllerCocoa::kGeneral);
    EXPECT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kGeneral));
    EXPECT_TRUE(prefs->window()->isVisible());
    EXPECT_EQ(utf8(prefs->window()->title()), "Preferences");
    EXPECT_EQ(prefs->toolbarSelectableItemIdentifiers().front(), "HVPaneGeneral");
    EXPECT_EQ(prefs->toolbarSelectableItemIdentifiers().size(), 8u);
    prefs->toolbarAction(2);
    EXPECT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kViewer));
    for (int64_t tag : {8, -1, 100}) {
        prefs->toolbarAction(2);
        prefs->toolbarAction(tag);
        EXPECT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kGeneral)) << tag;
    }
}

TEST_F(PreferencesTest, SwitchingPanesKeepsTheTopEdgeAndTheCentre)
{
    YRect before = prefs->window()->frame();
    for (int64_t tag : {2, 3, 1, 0, 7}) {
        prefs->toolbarAction(tag);
        YRect after = prefs->window()->frame();
        YSize pane = prefs->currentPane()->frame().size();
        EXPECT_EQ(after.width, pane.width) << tag;
        EXPECT_EQ(after.height, pane.height) << tag;
        EXPECT_DOUBLE_EQ(after.y + after.height, before.y + before.height) << tag;
        EXPECT_DOUBLE_EQ(after.x + after.width / 2, before.x + before.width / 2) << tag;
        EXPECT_EQ(prefs->window()->contentView()->subviews().size(), 1u);
    }
}

TEST_F(PreferencesTest, ALongViewerLabelWidensEveryPaneAndTheColumnsStayAligned)
{
    // A translation far longer than any English label (the fake measures 7 points a character).
    prefs->viewerPane().m_autofocusLabel->setStringValue(YStr("Tastaturereignisse an den entfernten Rechner senden:").get());
    prefs->updateLayout();
    double w = prefs->sharedWidth();
    double la = prefs->viewerPane().m_autofocusLabel->frame().width;
    double ca = 0;
    for (HVView* control : prefs->columnAControls()) ca = std::max(ca, control->intrinsicContentSize().width);
    EXPECT_DOUBLE_EQ(w, ca + la + 44);
    for (int pane = 0; pane < HVAppSettingsWindowControllerCocoa::kPaneCount; ++pane)
        EXPECT_EQ(prefs->pane(Pane(pane))->frame().width, w) << pane;
    // Outside the keyboard box every label ends on one edge, its control 4 points right of it.
    double edge = frameLabelEdge(prefs->generalPane().m_systemLabel.get());
    for (HVView* label : {prefs->viewerPane().m_autofocusLabel.get(), prefs->viewerPane().m_backgroundColorLabel.get(),
                          prefs->securityPane().m_securityPaneConnectionsLabel.get(), prefs->generalPane().m_updatesLabel.get()})
        EXPECT_DOUBLE_EQ(frameLabelEdge(label), edge);
    EXPECT_DOUBLE_EQ(prefs->generalPane().m_showIconInMenubarSwitch->frame().x, edge + 4);
    EXPECT_DOUBLE_EQ(prefs->viewerPane().m_enableAutoreconnectSwitch->frame().x, edge + 4);
    // The pop-ups share one width and stand 2 points left of the column.
    EXPECT_DOUBLE_EQ(prefs->viewerPane().m_defaultConnectionModeSelector->frame().x, edge + 2);
    EXPECT_EQ(prefs->viewerPane().m_defaultConnectionModeSelector->frame().width, prefs->viewerPane().m_backgroundColorSelector->frame().width);
    // Inside the keyboard box (16 points in) the margin is 2 instead of 20.
    EXPECT_DOUBLE_EQ(frameLabelEdge(prefs->keyboardPane().m_keyboardModeLabel.get()), edge - 18);
    EXPECT_DOUBLE_EQ(prefs->keyboardPane().m_keyboardModeRaw->frame().x, edge - 18 + 4);
    EXPECT_EQ(prefs->keyboardPane().m_keyboardProfileBox->frame().width, w - 32);
    EXPECT_EQ(prefs->keyboardPane().m_keyMapScrollView->frame().width, w - 32 - 46);
    // The window shows the widened pane when it next switches.
    prefs->toolbarAction(2);
    EXPECT_EQ(prefs->window()->frame().width, w);
}

TEST_F(PreferencesTest, AFreshWindowShowsThePCProfileInPCKeyNamesAndKeepsTheMacOne)
{
    // The Windows profile maps nothing by default (Ctrl is Ctrl on both sides): a mapping the user
    // added shows.
    HVKeyMapper::sharedMapper()->shortcuts(YStr("winVESK").get())->addObject(
        YMake<HVShortcutMapping>(0x08, 0x0061, 0x04, 0x0061, true).get());
    prefs->toolbarAction(3);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winVESK");
    EXPECT_EQ(prefs->keyboardPane().m_keyboardProfileSelector->indexOfSelectedItem(), 2);
    EXPECT_EQ(utf8(prefs->keyboardPane().m_keyboardProfileSelector->titleOfSelectedItem()), "Windows (VESK)");
    // Both columns of every row in the keys' names, no Command or Option signs.
    ASSERT_EQ(prefs->keyboardPane().m_keyMapTableView->numberOfRows(), 1);
    for (int64_t row = 0; row < 1; ++row)
        for (const char* column : {"ClientString", "ServerString"}) {
            std::string text = utf8(YCastPtr<YString>(
                prefs->tableViewObjectValue(prefs->keyboardPane().m_keyMapTableView.get(), YStr(column).get(), row).get()));
            EXPECT_EQ(text.find("\u2318"), std::string::npos) << column << " " << row << ": " << text;
            EXPECT_EQ(text.find("\u2325"), std::string::npos) << column << " " << row << ": " << text;
        }
    EXPECT_EQ(utf8(YCastPtr<YString>(
                  prefs->tableViewObjectValue(prefs->keyboardPane().m_keyMapTableView.get(), YStr("ServerString").get(), 0).get())),
              "Ctrl A");
    // The Mac profile is still there to choose.
    ASSERT_TRUE(prefs->keyboardPane().m_keyboardProfileSelector->performSelectItem(0));
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "macVESK");
    EXPECT_EQ(utf8(prefs->keyboardPane().m_keyboardProfileSelector->titleOfSelectedItem()), "Mac (VESK)");
}

TEST_F(PreferencesTest, AProfileAskedForWaitsForTheKeyboardPane)
{
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winVESK");
    prefs->showWithKeyMapperProfile(YStr("winRDP").get());
    EXPECT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kGeneral));
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winVESK");
    EXPECT_EQ(prefs->initialKeyMapperProfileIndex(), 3);
    prefs->toolbarAction(2);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winVESK");
    prefs->toolbarAction(3);
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winRDP");
    EXPECT_EQ(prefs->keyboardPane().m_keyboardProfileSelector->indexOfSelectedItem(), 3);
    EXPECT_EQ(prefs->initialKeyMapperProfileIndex(), -1);
    // Shown at once while the keyboard pane is up; a name no profile has is the default profile.
    prefs->showWithKeyMapperProfile(YStr("macSS").get());
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "macSS");
    prefs->showWithKeyMapperProfile(YStr("amiga").get());
    EXPECT_EQ(utf8(prefs->keyboardProfile()), "winVESK");
    EXPECT_EQ(HVAppSettingsWindowControllerCocoa::mappingProfileIndexForProfileName(nullptr), 2);
}

TEST_F(PreferencesTest, EachNotifyingWriteRefreshesTheWindowOnce)
{
    int64_t before = prefs->refreshCount();
    prefs->setBoolSetting(false, YStr("enableAutoreconnect").get());
    EXPECT_EQ(prefs->refreshCount(), before + 1);
    EXPECT_FALSE(prefs->viewerPane().m_enableAutoreconnectSwitch->state());
    prefs->setIntSetting(2, YStr("kHVSettingsKeyDefaultConnectionMode").get());
    EXPECT_EQ(prefs->refreshCount(), before + 2);
    EXPECT_EQ(prefs->viewerPane().m_defaultConnectionModeSelector->indexOfSelectedItem(), 2);
    auto* number = YCastPtr<YNumber>(stored("kHVSettingsKeyDefaultConnectionMode").get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->intValue(), 2);
}

TEST_F(PreferencesTest, AStoreHandedToTheWindowIsTheOneEveryPaneShowsAndWrites)
{
    // One switch of each pane, off in the window's store and on in the shared one.
    const std::pair<const char*, HVButton*> switches[] = {
        {"isShowingServerListAtStart", prefs->generalPane().m_showServerListAtStartSwitch.get()},
        {"kHVSettingsKeySaveCredentialsByDefault",
         prefs->securityPane().m_offerSavingCredentialsSwitch.get()},
        {"enableAutoreconnect", prefs->viewerPane().m_enableAutoreconnectSwitch.get()},
        {"uploadConnInfo", prefs->syncPane().m_hvCloudKeychainUploadInfoSwitch.get()},
    };
    YSmartPtr<YAppSettings> own = ownSettingsStore("window");
    for (const auto& [key, box] : switches) {
        YAppSettings::setBoolForKey(own, false, YStr(key).get());
        YAppSettings::setBoolForKey(store(), true, YStr(key).get());
    }
    store()->removeObjectForKey(YStr("gsURL").get());
    prefs->setSettings(own);
    EXPECT_EQ(prefs->settings().get(), own.get());
    for (const auto& [key, box] : switches)
        EXPECT_FALSE(box->state()) << key;
    for (const auto& [key, box] : switches) {
        EXPECT_TRUE(box->performClick()) << key;
        EXPECT_TRUE(YAppSettings::boolForKey(own, YStr(key).get())) << key;
    }
    prefs->setBoolSetting(false, YStr("enableAutoreconnect").get());
    EXPECT_FALSE(YAppSettings::boolForKey(own, YStr("enableAutoreconnect").get()));
    EXPECT_FALSE(prefs->viewerPane().m_enableAutoreconnectSwitch->state());
    // The cloud service's editor, opened from the network pane, stores its choice there too.
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kNetwork);
    EXPECT_TRUE(prefs->syncPane().m_gsSetButton->performClick());
    ASSERT_NE(prefs->gsEditor(), nullptr);
    EXPECT_TRUE(prefs->gsEditor()->okButton()->performClick());
    EXPECT_EQ(utf8(YAppSettings::stringForKey(own, YStr("gsURL").get()).get()), kHVDefaultGSURL);
    EXPECT_FALSE(stored("gsURL"));
}

TEST_F(PreferencesTest, AHostUnderEditRefusesThePaneSwitchUntilItIsDiscarded)
{
    bool editing = true;
    std::function<void(int64_t)> pending;
    std::vector<std::string> calls;
    HVAppSettingsWindowControllerCocoa::HostEditGuard guard;
    guard.logName = "SSH";
    guard.isEditing = [&] { return editing; };
    guard.checkStopEdit = [&](std::function<void(int64_t)> completion) {
        calls.push_back("check");
        pending = std::move(completion);
        return false;
    };
    guard.discard = [&] {
        calls.push_back("discard");
        editing = false;
    };
    prefs->setHostEditGuard(HVAppSettingsWindowControllerCocoa::kSSHTunnels, guard);
    prefs->selectSSHTunnelsPane();
    HVView* ssh = prefs->pane(HVAppSettingsWindowControllerCocoa::kSSHTunnels);
    ASSERT_EQ(prefs->currentPane(), ssh);
    prefs->toolbarAction(2);
    EXPECT_EQ(prefs->currentPane(), ssh);
    ASSERT_TRUE(pending);
    // "Continue Edit": the SSH item is selected again and the pane stays.
    pending(1);
    EXPECT_EQ(prefs->currentPane(), ssh);
    EXPECT_EQ(prefs->selectedPane(), HVAppSettingsWindowControllerCocoa::kSSHTunnels);
    // "Discard Changes": the edit goes, then the pane asked for shows.
    prefs->toolbarAction(2);
    pending(0);
    EXPECT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kViewer));
    EXPECT_EQ(calls, (std::vector<std::string>{"check", "check", "discard"}));
}

TEST_F(PreferencesTest, ClosingOnAGatewayUnderEditAsksThePane)
{
    bool accept = true;
    int reloads = 0;
    std::function<void(int64_t)> pending;
    HVAppSettingsWindowControllerCocoa::HostEditGuard guard;
    guard.logName = "RDG";
    guard.isEditing = [] { return true; };
    guard.checkStopEdit = [&](std::function<void(int64_t)> completion) {
        pending = std::move(completion);
        return accept;
    };
    guard.discard = [] {};
    guard.reload = [&] { ++reloads; };
    prefs->setHostEditGuard(HVAppSettingsWindowControllerCocoa::kRDGateways, guard);
    prefs->selectRDGatewaysPane();
    accept = false;
    prefs->window()->performClose();
    EXPECT_TRUE(prefs->window()->isVisible());
    pending(1);
    EXPECT_TRUE(prefs->window()->isVisible());
    pending(0);
    EXPECT_FALSE(prefs->window()->isVisible());
    // A valid edit is saved by the pane's check: the table is shown again and the window closes.
    prefs->showWithKeyMapperProfile(nullptr);
    accept = true;
    prefs->window()->performClose();
    EXPECT_FALSE(prefs->window()->isVisible());
    EXPECT_EQ(reloads, 1);
    // Other panes close without asking.
    prefs->showWithKeyMapperProfile(nullptr);
    prefs->toolbarAction(0);
    accept = false;
    prefs->window()->performClose();
    EXPECT_FALSE(prefs->window()->isVisible());
}

TEST(HVAppSettingsWindowLabels, AHostFieldLabelIsTheKeysTitleWithAColon)
{
    YSmartPtr<YString> key = YStr("ssh.port");
    EXPECT_EQ(utf8(HVAppSettingsWindowControllerCocoa::translatedLabel(key.get()).get()),
              utf8(HVKeyStrings::localizedStringForKey(key.get()).get()) + ":");
    EXPECT_EQ(utf8(HVAppSettingsWindowControllerCocoa::translatedLabel(key.get()).get()), "Port:");
}
