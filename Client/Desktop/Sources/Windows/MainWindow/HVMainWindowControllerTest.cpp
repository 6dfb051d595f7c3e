// The main-window logic: its life cycle around the master password, the session requests it
// hands to the dispatcher, and the operations on entries and groups with their confirmations.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Tests/Support/RunLoopPump.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SmallDisk.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

int gMainWindowRequesterShown = 0;

class MainWindowRecordingRequester : public HVMasterPasswordRequesterController {
public:
    static YObject* create() { return new MainWindowRecordingRequester; }
    void showCentred() override { ++gMainWindowRequesterShown; }
};

class MainWindowControllerTest : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        YClassFactory::sharedFactory()->registerClass(HVMasterPasswordRequesterController::kClassName,
                                                      &MainWindowRecordingRequester::create);
        // The account's side of the cloud list: machine lists delivered by the test, removals written down.
        sidebar_test::RecordingCloudScanner::install();
    }
    sidebar_test::RecordingCloudScanner* cloud() const
    {
        return dynamic_cast<sidebar_test::RecordingCloudScanner*>(list()->cloudScanner());
    }
    // The cloud list of the signed-in account: one computer per machine UID and name.
    void deliverCloudMachines(const std::vector<std::pair<const char*, const char*>>& machines)
    {
        YSmartPtr<YMutableArray> records = YMutableArray::array();
        for (const auto& [uid, name] : machines) {
            YSmartPtr<HVServerInfo> info =
                HVServerInfo::create(YStr(name).get(), HVCloudDomain::addressForMachineUID(YStr(uid).get()).get());
            info->addConnection(YStr("connectionTypeVNC").get(), 5900);
            records->addObject(info.get());
        }
        cloud()->signedIn = true;
        cloud()->deliver(true, records);
        pumpPending();
    }
    // The alert sheet now open, answered with the button's index.
    const HVFakeAlertRecord& openAlert() const { return fake_->alerts().back(); }
    // The text field of the item with this key in the sheet now over the window (its section
    // shown first), or null.
    HVTextField* sheetField(const char* key)
    {
        HVServerSettingsSheet* sheet = YCastPtr<HVServerSettingsSheet>(window()->attachedSheet());
        if (!sheet) return nullptr;
        sheet->focusControlWithItemID(YStr(key).get());
        YMutableArray* model = sheet->form().items();
        for (uint64_t i = 0; i < model->count(); ++i) {
            YMutableDictionary* item = YCastPtr<YMutableDictionary>(model->objectAtIndex(i));
            YSmartPtr<YString> id = item->objectForKeyAs<YString>(YStr("id").get());
            if (!id || utf8(id.get()) != key) continue;
            const int64_t tag = item->numberForKey(YStr("__itemIndex__").get())->longValue();
            for (const YSmartPtr<HVView>& view : sheet->views().controlsView()->subviews())
                if (auto* field = YCastPtr<HVTextFieldWithErrorSign>(view.get()); field && view->tag() == tag)
                    return field->textField();
        }
        return nullptr;
    }
    static void type(HVTextField* field, const char* text)
    {
        YSmartPtr<YString> filtered = field->filterProposedText(YStr(text).get());
        if (filtered) field->userDidEdit(filtered.get());
    }
    std::vector<std::string> storedNames() const
    {
        std::vector<std::string> names;
        for (uint64_t i = 0; i < list()->serverCount(); ++i) {
            YSmartPtr<YArray> all = list()->serversInCategory(nullptr);
            names.push_back(utf8(all->objectAtIndexAs<HVCommonSettings>(i)->name().get()));
        }
        return names;
    }
};

} // namespace

TEST_F(MainWindowControllerTest, AMasterPasswordHoldsTheWindowBackAndLaterActivationsBuildItOnce)
{
    app_->setObjectForKey(YStr("set"), YStr("masterPassword"));
    dispatcher_->setDelayedArgumentsProcessed(false);
    gMainWindowRequesterShown = 0;
    controller_->activate();
    EXPECT_EQ(gMainWindowRequesterShown, 1);
    EXPECT_FALSE(controller_->bridge());
    EXPECT_FALSE(controller_->isInitialized());

    app_->removeObjectForKey(YStr("masterPassword"));
    dispatcher_->setDelayedArgumentsProcessed(true);
    LogCapture log;
    controller_->activate();
    HVMainWindowBridge* bridge = controller_->bridge();
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->window()->isVisible());
    controller_->activate();
    EXPECT_EQ(controller_->bridge(), bridge);
    int initializing = 0;
    for (const LogRecord& record : log.records()) initializing += record.message == "initializing.";
    EXPECT_EQ(initializing, 1);

    // A scanner view update reaches the window once, not once per activation.
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Desk"});

    controller_->terminate();
    EXPECT_FALSE(controller_->bridge());
    // After terminate nothing reaches a window.
    controller_->connectionStateChanged(entry->serverUid());
    controller_->updateAppSettings();
    storedEntry("Later");
}

TEST_F(MainWindowControllerTest, ControlOpensEachEntryAfterOneActionLine)
{
    std::vector<YSmartPtr<HVCommonSettings>> entries = {storedEntry("A"), storedEntry("B"), storedEntry("C")};
    YSmartPtr<YMutableArray> settings = YMutableArray::array();
    for (const auto& entry : entries) settings->addObject(entry.get());
    LogCapture log;
    controller_->control(settings);
    EXPECT_EQ(dispatcher_->connections()->count(), 3u);
    int lines = 0;
    for (const LogRecord& record : log.records()) lines += record.tag == "MainWndCtrl" && record.message == "action: control.";
    EXPECT_EQ(lines, 1);
    controller_->control(nullptr);
    EXPECT_EQ(dispatcher_->connections()->count(), 3u);
}

TEST_F(MainWindowControllerTest, RemovalConfirmationsNameTheEntriesAndCancelRemovesNothing)
{
    std::vector<YSmartPtr<HVCommonSettings>> entries;
    for (const char* name : {"One", "Two", "Three", "Four"}) entries.push_back(storedEntry(name));
    ASSERT_TRUE(window());
    struct Case {
        size_t count;
        const char* title;
        const char* message;
    };
    for (const Case& c : {Case{1, "Do you want to remove this computer?", "One"},
                          Case{3, "Do you want to remove these computers?", "One, Two, Three"},
                          Case{4, "Do you want to remove these computers?", "One, Two, Three,..."}}) {
        controller_->removeServers(uids({entries.begin(), entries.begin() + long(c.count)}));
        ASSERT_TRUE(fake_->hasPendingAlertSheet()) << c.count;
        EXPECT_EQ(openAlert().message, c.title);
        EXPECT_EQ(openAlert().informative, c.message);
        EXPECT_EQ(openAlert().buttons, (std::vector<std::string>{"Remove", "Cancel"}));
        EXPECT_EQ(openAlert().escapeIndex, 1);
        EXPECT_EQ(openAlert().style, HVAlertStyle::informational);
        LogCapture log;
        fake_->answerAlertSheet(1);
        EXPECT_TRUE(log.contains("MainWndCtrl", kYLogLevelDebug, "cancel."));
        EXPECT_EQ(list()->serverCount(), 4u);
    }
    controller_->removeServers(uids({entries[1], entries[3]}));
    fake_->answerAlertSheet(0);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"One", "Three"}));
    // Nothing to remove, nothing asked.
    controller_->removeServers(YArray::array());
    controller_->removeServers(uids({entries[1]}));
    EXPECT_FALSE(fake_->hasPendingAlertSheet());
}

TEST_F(MainWindowControllerTest, AConnectedEntryStopsTheRemoval)
{
    std::vector<YSmartPtr<HVCommonSettings>> entries;
    for (const char* name : {"A", "B", "C", "D", "E"}) entries.push_back(storedEntry(name));
    ASSERT_TRUE(window());
    dispatcher_->connectToServer(entries[4], false, false);
    ASSERT_TRUE(dispatcher_->hasConnectionFor(entries[4]->serverUid()));

    controller_->removeServers(uids(entries));
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    EXPECT_EQ(openAlert().message, "Cannot remove computers because one of the selected computers is connected.");
    EXPECT_EQ(openAlert().buttons, std::vector<std::string>{"OK"});
    fake_->answerAlertSheet(0);
    controller_->removeServers(uids({entries[4]}));
    EXPECT_EQ(openAlert().message, "Cannot remove connected computer. Please disconnect first.");
    EXPECT_EQ(openAlert().informative, "E");
    fake_->answerAlertSheet(0);
    EXPECT_EQ(list()->serverCount(), 5u);
}

TEST_F(MainWindowControllerTest, NewEntriesAreNamedUniquelyAndFiledIntoTheShownGroup)
{
    storedEntry("New Computer");
    YSmartPtr<HVNetScanner> office = group("Office");
    ASSERT_TRUE(window());
    show(office);
    controller_->newVNCServer();
    ASSERT_EQ(openEditorCount(), 1u);
    HVServerSettingsController* editor = openEditor();
    EXPECT_TRUE(editor->isNew());
    EXPECT_EQ(utf8(editor->settings()->name().get()), "New Computer 1");
    ASSERT_EQ(editor->settings()->categories()->count(), 1u);
    EXPECT_EQ(utf8(editor->settings()->categories()->objectAtIndexAs<YString>(0).get()), utf8(office->uid().get()));
    // The sheet offers the groups and hosts of the list of the dispatcher the window works for.
    auto* sheet = YCastPtr<HVServerSettingsSheet>(window()->attachedSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->serverList(), list());

    // Accepted, the new entry is stored and selected in the group shown.
    YSmartPtr<YString> uid = editor->settings()->serverUid();
    finishEditor(true);
    EXPECT_TRUE(list()->storedServerWithUID(uid));
    EXPECT_EQ(utf8(controller_->currentScannerUID().get()), utf8(office->uid().get()));
    EXPECT_EQ(utf8(serverList()->selectedServerUIDs()->objectAtIndexAs<YString>(0).get()), utf8(uid.get()));
}

TEST_F(MainWindowControllerTest, AnEditedEntryOutsideTheShownGroupIsSelectedInAllComputers)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Loose");
    YSmartPtr<HVNetScanner> office = group("Office");
    ASSERT_TRUE(window());
    show(office);
    controller_->editServer(entry);
    HVServerSettingsController* editor = openEditor();
    editor->settings()->setName(YStr("Renamed"));
    finishEditor(true);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "Renamed");
    EXPECT_EQ(utf8(controller_->currentScannerUID().get()), HVNetScannerStored::kAllServersUID);
    EXPECT_EQ(serverList()->selectedServersCount(), 1);

    // Cancelled, nothing is written.
    controller_->editServer(list()->storedServerWithUID(entry->serverUid()));
    editor = openEditor();
    editor->settings()->setName(YStr("Dropped"));
    finishEditor(false);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "Renamed");
}

TEST_F(MainWindowControllerTest, AnEditThatCannotBeWrittenIsToldOnTheWindowAndKept)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Loose");
    ASSERT_TRUE(window());
    SmallDisk disk(utf8(dispatcher_->applicationDataFolder()) + "/servers", 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    ASSERT_TRUE(disk.setReadOnly(true));
    controller_->editServer(entry);
    HVServerSettingsController* editor = openEditor();
    editor->settings()->setName(YStr("Renamed"));
    finishEditor(true);
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    EXPECT_EQ(openAlert().message, "\u201CRenamed\u201D was not saved");
    EXPECT_NE(openAlert().informative.find("Renamed: the disk is read-only."), std::string::npos)
        << openAlert().informative;
    // The list keeps the change, to be written with the next one.
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "Renamed");
    EXPECT_EQ(list()->unsavedServerUIDs()->count(), 1u);
    fake_->answerAlertSheet(0);
    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_EQ(list()->saveUnsavedServers(), kYResultOK);
}

// The editor opened for a session that waits for its settings: accepted, the session is
// established again (a new remote session) with its record kept; cancelled, the record goes. An
// editor finishing after its session went changes nothing. The entry is never written by them.
TEST_F(MainWindowControllerTest, AnEditorOfAWaitingSessionContinuesOrDropsIt)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    dispatcher_->connectToServer(entry, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    YSmartPtr<HVConnection> session(dispatcher_->connectionAtIndex(0));
    YSmartPtr<HVRemoteConnection> first(session->serverConnection()->remoteConnection());
    ASSERT_TRUE(first);
    auto finish = [&](bool accepted) {
        // A waiting session's editor edits the session's own object.
        YSmartPtr<HVCommonSettings> own = YCast<HVCommonSettings>(entry->copy().get());
        YSmartPtr<HVServerSettingsController> editor = YMake<HVServerSettingsController>(own, false, false, session.get());
        EXPECT_EQ(editor->settings(), own.get());
        editor->setDelegate(controller_.get());
        editor->settings()->setName(YStr("Edited"));
        ASSERT_TRUE(window());
        editor->showSheet(window());
        HVServerSettingsSheet* sheet = YCastPtr<HVServerSettingsSheet>(window()->attachedSheet());
        ASSERT_TRUE(sheet);
        accepted ? sheet->save() : sheet->cancel();
        halvane::test::pumpPending();
    };

    LogCapture log;
    finish(true);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "settings editor: valid settings ready."));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(dispatcher_->connectionAtIndex(0), session.get());
    EXPECT_TRUE(session->serverConnection()->remoteConnection());
    EXPECT_NE(session->serverConnection()->remoteConnection(), first.get());

    finish(false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "settings editor: cancelled connection."));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    finish(true);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "Desk");
}

// An entry whose settings do not validate (here: no address) is not connected as it is: the
// settings sheet opens over the main window on the session's own settings and nothing reaches
// a server until the user saves them; a second open brings the sheet forward instead of making
// a second session; cancelled, the session goes; with another sheet already up the session is
// dropped instead of waiting for a sheet that cannot come. The stored entry is never written.
TEST_F(MainWindowControllerTest, ASessionWithInvalidSettingsWaitsOnTheSettingsSheet)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Bare");
    entry->setValueForKey(YStr("").get(), YStr("address").get());
    list()->saveServer(entry);
    ASSERT_TRUE(window());
    LogCapture log;
    dispatcher_->connectToServer(entry, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    YSmartPtr<HVConnection> session(dispatcher_->connectionAtIndex(0));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "settings are not valid (1 errors), opening the settings editor."));
    EXPECT_FALSE(session->serverConnection()->remoteConnection());
    HVServerSettingsController* editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->activeConnection(), session.get());
    EXPECT_EQ(editor->settings(), session->serverConnection()->settings());
    HVServerSettingsSheet* sheet = YCastPtr<HVServerSettingsSheet>(window()->attachedSheet());
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->views().saveButton()->isEnabled());

    dispatcher_->connectToServer(entry, false, false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "waiting for settings."));
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(openEditorCount(), 1u);

    HVTextField* address = sheetField("address");
    ASSERT_TRUE(address);
    type(address, "127.0.0.1");
    EXPECT_TRUE(sheet->views().saveButton()->isEnabled());
    finishEditor(true);
    EXPECT_TRUE(log.contains("MainWndCtrl", kYLogLevelDebug, "continue connection."));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(dispatcher_->connectionAtIndex(0), session.get());
    EXPECT_FALSE(session->flags() & HVConnection::kFlagAwaitingSettings);
    ASSERT_TRUE(session->serverConnection()->remoteConnection());
    EXPECT_EQ(utf8(session->serverConnection()->remoteConnection()->settingsCopy()->address().get()), "127.0.0.1");
    dispatcher_->dropConnection(session.get(), nullptr);
    EXPECT_EQ(utf8(YCastPtr<RFBServerSettings>(list()->storedServerWithUID(entry->serverUid()).get())->address().get()), "");

    dispatcher_->connectToServer(entry, false, false);
    ASSERT_TRUE(openEditor());
    finishEditor(false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "settings editor: cancelled connection."));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);

    controller_->editServer(storedEntry("Other"));
    ASSERT_EQ(openEditorCount(), 1u);
    dispatcher_->connectToServer(entry, false, false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "settings editor not available, dropping connection."));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(openEditorCount(), 1u);
    finishEditor(false);
}

TEST_F(MainWindowControllerTest, ADuplicateTakesANewUIDAndTheSmallestFreeNumber)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    storedEntry("Desk 2");
    controller_->duplicateServer(entry);
    ASSERT_EQ(list()->serverCount(), 3u);
    std::vector<std::string> names = storedNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Desk 1"), names.end());
    YSmartPtr<YArray> all = list()->serversInCategory(nullptr);
    for (uint64_t i = 0; i < all->count(); ++i) {
        HVCommonSettings* other = all->objectAtIndexAs<HVCommonSettings>(i).get();
        if (utf8(other->name().get()) == "Desk 1") EXPECT_NE(utf8(other->serverUid().get()), utf8(entry->serverUid().get()));
    }
}

TEST_F(MainWindowControllerTest, GroupsAreAskedForByNameAndTheOnlyScannerStays)
{
    ASSERT_TRUE(window());
    // The list holds only All Computers: removing it does nothing.
    ASSERT_EQ(list()->scanners()->count(), 1u);
    controller_->removeScanner();
    EXPECT_FALSE(fake_->hasPendingAlertSheet());

    YSmartPtr<HVNetScanner> office = group("Office");
    show(office);
    controller_->removeScanner();
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    EXPECT_EQ(openAlert().message, "Do you really want to remove this group?");
    EXPECT_EQ(openAlert().informative, "Office");
    EXPECT_EQ(openAlert().style, HVAlertStyle::critical);
    fake_->answerAlertSheet(1);
    EXPECT_EQ(list()->scanners()->count(), 2u);
    controller_->removeScanner();
    fake_->answerAlertSheet(0);
    EXPECT_EQ(list()->scanners()->count(), 1u);

    controller_->addGroup();
    HVUIWindow* sheet = window()->attachedSheet();
    ASSERT_TRUE(sheet);
}

TEST_F(MainWindowControllerTest, CloudComputersAreRemovedAfterTheWarningAndOnlyTheyReachTheAccount)
{
    YSmartPtr<HVCommonSettings> local = storedEntry("Desk");
    const YSmartPtr<YString> localUid = local->serverUid();
    ASSERT_TRUE(window());
    ASSERT_TRUE(cloud());
    deliverCloudMachines({{"M1", "Office"}, {"M2", "Studio"}});
    const YSmartPtr<YString> office = YStr("uidM1"), studio = YStr("uidM2");
    ASSERT_TRUE(list()->serverWithUID(office));
    ASSERT_TRUE(list()->serverWithUID(studio));
    const std::string plural = "Deleting these computers will remove your Halvane Cloud account from Trusted Users lists on "
                               "those machines. You will not be able to connect to them remotely without the Access Code.";
    struct Case {
        std::vector<YString*> uids;
        std::string message;
        std::string button;
    };
    const Case cases[] = {
        {{office.get()},
         "Deleting this computer will remove your Halvane Cloud account from Trusted Users list on that machine. You "
         "will not be able to connect to it remotely without the Access Code.\n\nOffice\n",
         "Remove from Cloud"},
        {{office.get(), studio.get()}, plural + "\n\nOffice, Studio\n", "Remove from Cloud"},
        {{localUid.get(), office.get(), studio.get()}, plural + "\n\nLocal: 1\nHub: 2\n", "Remove"},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableArray> uids = YMutableArray::array();
        for (YString* uid : c.uids) uids->addObject(uid);
        controller_->removeServers(uids);
        ASSERT_TRUE(fake_->hasPendingAlertSheet()) << c.message;
        EXPECT_EQ(openAlert().message, "WARNING!");
        EXPECT_EQ(openAlert().informative, c.message);
        EXPECT_EQ(openAlert().buttons, (std::vector<std::string>{c.button, "Cancel"}));
        EXPECT_EQ(openAlert().style, HVAlertStyle::critical);
        // Escape answers Cancel: nothing goes.
        EXPECT_EQ(openAlert().escapeIndex, 1);
        fake_->answerAlertSheet(1);
    }
    EXPECT_TRUE(cloud()->removals.empty());
    EXPECT_EQ(list()->serverCount(), 3u);

    // Removing only local entries asks the account nothing.
    YSmartPtr<HVCommonSettings> spare = storedEntry("Spare");
    controller_->removeServers(uids({spare}));
    fake_->answerAlertSheet(0);
    EXPECT_FALSE(list()->storedServerWithUID(spare->serverUid()));
    EXPECT_TRUE(cloud()->removals.empty());

    // The mixed removal confirmed: the local entry goes from the list, the machines from the account.
    YSmartPtr<YMutableArray> mixed = YMutableArray::array();
    mixed->addObject(local->serverUid().get());
    mixed->addObject(office.get());
    mixed->addObject(studio.get());
    controller_->removeServers(mixed);
    fake_->answerAlertSheet(0);
    EXPECT_FALSE(list()->storedServerWithUID(local->serverUid()));
    ASSERT_EQ(cloud()->removals.size(), 1u);
    ASSERT_TRUE(cloud()->removals[0]);
    EXPECT_EQ(cloud()->removals[0]->count(), 2u);
    EXPECT_TRUE(cloud()->removals[0]->containsObject(YStr("M1")));
    EXPECT_TRUE(cloud()->removals[0]->containsObject(YStr("M2")));
}

TEST_F(MainWindowControllerTest, ChatRequestsOpenTheOneChatWindow)
{
    controller_->activate();
    HVMainWindowBridge* bridge = controller_->bridge();
    ASSERT_TRUE(bridge);
    HVChatWindowController* chat = bridge->chatWindowController();
    ASSERT_TRUE(chat);
    EXPECT_FALSE(chat->window()->isVisible());
    LogCapture log;
    controller_->showChatForMachineUID(YStr("M1"));
    EXPECT_TRUE(chat->window()->isVisible());
    EXPECT_EQ(utf8(chat->window()->title()), "Halvane Chat");
    EXPECT_TRUE(log.contains("ChatWindow", kYLogLevelDebug, "opening chat for machineUID: M1."));
    chat->window()->orderOut();
    controller_->showChat();
    controller_->showFirstUnreadChat();
    EXPECT_TRUE(chat->window()->isVisible());
    EXPECT_EQ(bridge->chatWindowController(), chat);

    // A reopen of the program opens the chat window while unread messages are counted, and the
    // main window otherwise.
    EXPECT_FALSE(controller_->hasUnreadChats());
    chat->chatDidUpdateUnreadCount(chat->chat(), 3);
    EXPECT_TRUE(controller_->hasUnreadChats());
    chat->chatDidUpdateUnreadCount(chat->chat(), 0);
    EXPECT_FALSE(controller_->hasUnreadChats());
}

// The sidebar's Log Out signs out of the cloud as the Account menu's item does.
TEST_F(MainWindowControllerTest, TheSidebarsLogOutSignsOutOfTheCloud)
{
    controller_->activate();
    LogCapture log;
    controller_->logoutScanner();
    EXPECT_TRUE(log.contains("MainWndCtrlCocoa", kYLogLevelInfo, "action: log out of the cloud."));
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "logging out"));
}

// The tray icon's tool tip carries the unread label, also into an icon shown later.
TEST_F(MainWindowControllerTest, TheTrayIconsToolTipShowsTheUnreadCount)
{
    controller_->activate();
    HVChatWindowController* chat = controller_->bridge()->chatWindowController();
    ASSERT_TRUE(chat);
    YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance();
    ASSERT_TRUE(tray);
    tray->setShowIconInMenubar(true);
    auto toolTip = [&] {
        EXPECT_EQ(fake_->statusItems().size(), 1u);
        return fake_->statusItems().empty() ? std::string() : fake_->statusItems()[0]->toolTip;
    };
    EXPECT_EQ(toolTip(), "Halvane");
    for (auto [count, text] : std::vector<std::pair<long long, const char*>>{
             {1, "Halvane (1 unread)"}, {99, "Halvane (99 unread)"}, {250, "Halvane (99+ unread)"}, {0, "Halvane"}}) {
        chat->chatDidUpdateUnreadCount(chat->chat(), count);
        EXPECT_EQ(toolTip(), text) << count;
    }
    chat->chatDidUpdateUnreadCount(chat->chat(), 12);
    tray->setShowIconInMenubar(false);
    tray->setShowIconInMenubar(true);
    EXPECT_EQ(toolTip(), "Halvane (12 unread)");
    // The shared tray outlives the test.
    chat->chatDidUpdateUnreadCount(chat->chat(), 0);
    tray->setShowIconInMenubar(false);
}
