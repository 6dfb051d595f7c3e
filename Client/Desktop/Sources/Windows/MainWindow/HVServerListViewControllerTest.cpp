// The server list of the main window: the cell records built from the view model's entries,
// the selection with the status line and the actions pane, the actions offered for it with the
// menus and the delete key, and renaming in place.

#include "Client/Desktop/Sources/Windows/MainWindow/HVAPComputerInfoItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVAPItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsPaneController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

class ServerListViewControllerTest : public MainWindowTest {
protected:
    YDictionary* record(uint64_t row) { return serverList()->cellData()->objectAtIndexAs<YDictionary>(row).get(); }
    static std::string string(const YDictionary* record, const char* key)
    {
        YSmartPtr<YString> value = record->objectForKeyAs<YString>(YStr(key).get());
        return value ? utf8(value.get()) : "<absent>";
    }
    static bool has(const YDictionary* record, const char* key) { return record->objectForKey(YStr(key).get()) != nullptr; }
    std::string status() { return utf8(serverList()->statusText().get()); }
    std::vector<std::string> paneTitles()
    {
        std::vector<std::string> titles;
        for (HVView* view : serverList()->actionsPaneController()->stackView()->views()) {
            if (HVAPItem* item = YCastPtr<HVAPItem>(view)) titles.push_back(utf8(item->titleField()->stringValue()));
            else if (YCastPtr<HVAPComputerInfoItem>(view)) titles.push_back("<header>");
            else if (HVTextField* label = YCastPtr<HVTextField>(view)) titles.push_back(utf8(label->stringValue()));
        }
        return titles;
    }
};

} // namespace

TEST_F(ServerListViewControllerTest, ARecordCarriesTheEntryAsTheListShowsIt)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    const char png[] = "\x89PNG\r\n\x1a\n-thumbnail-";
    YSmartPtr<YData> picture = YData::dataWithBytes(png, sizeof png - 1);
    ASSERT_EQ(list()->saveThumbnail(picture, entry), 0);
    ASSERT_TRUE(window());
    ASSERT_EQ(serverList()->cellData()->count(), 1u);
    YDictionary* row = record(0);
    EXPECT_EQ(string(row, "serveruid"), utf8(entry->serverUid().get()));
    EXPECT_EQ(string(row, "normalname"), "Desk");
    EXPECT_EQ(string(row, "normaladdress"), utf8(entry->displayAddress().get()));
    EXPECT_EQ(row->objectForKeyAs<YNumber>(YStr("connectionstate").get())->intValue(), 0);
    EXPECT_EQ(string(row, "username"), "-");
    EXPECT_EQ(string(row, "serveros"), utf8(entry->effectiveHostOS().get()));
    YSmartPtr<YArray> labels = row->objectForKeyAs<YArray>(YStr("protocolheuristics").get());
    ASSERT_EQ(labels->count(), 1u);
    EXPECT_EQ(utf8(labels->objectAtIndexAs<YString>(0).get()), "VNC");
    EXPECT_TRUE(row->objectForKeyAs<YNumber>(YStr("isstoredscanner").get())->boolValue());
    EXPECT_FALSE(row->objectForKeyAs<YNumber>(YStr("iscloud").get())->boolValue());
    EXPECT_FALSE(row->objectForKeyAs<YNumber>(YStr("isselected").get())->boolValue());
    // Without a scan record there is no online state and no match.
    EXPECT_FALSE(has(row, "isonline"));
    EXPECT_FALSE(has(row, "hasmatchedstored"));
    ASSERT_TRUE(has(row, "thumbnail"));
    EXPECT_TRUE(row->objectForKeyAs<YData>(YStr("thumbnail").get())->isEqual(picture.get()));

    // The user name only while its column is asked for: the entry's account, else "-".
    YCastPtr<RFBServerSettings>(entry.get())->setValueForKey(YStr("ann").get(), YStr("username").get());
    list()->saveServer(entry);
    YSmartPtr<HVCommonSettings> stored = list()->storedServerWithUID(entry->serverUid());
    YSmartPtr<YString> account = YCastPtr<RFBServerSettings>(stored.get())->accountName();
    EXPECT_EQ(string(serverList()->cellDataForServerSettings(stored, true), "username"), account ? utf8(account.get()) : "-");
    EXPECT_EQ(string(serverList()->cellDataForServerSettings(stored, false), "username"), "-");
}

TEST_F(ServerListViewControllerTest, SessionStatesFoldIntoFourSimpleOnes)
{
    const int32_t expected[] = {0, 1, 1, 1, 1, 1, 0, 1, 1, 3, 0, 2, 2, 2, 2, 3, 0, 2, 0};
    for (int32_t state = 0; state <= 18; ++state)
        EXPECT_EQ(HVServerListViewController::simpleConnectionState(state), expected[state]) << state;
    EXPECT_EQ(HVServerListViewController::simpleConnectionState(-1), 0);
}

TEST_F(ServerListViewControllerTest, TheSelectionOutlivesAReloadAndTheStatusLineCountsIt)
{
    ASSERT_TRUE(window());
    EXPECT_EQ(status(), "No computers");
    std::vector<YSmartPtr<HVCommonSettings>> entries;
    entries.push_back(storedEntry("Only"));
    EXPECT_EQ(status(), "1 computer, 0 selected");
    for (int i = 1; i < 12; ++i) entries.push_back(storedEntry("Entry " + std::to_string(i)));
    serverList()->selectServers(uids({entries[0], entries[3], entries[7]}));
    EXPECT_EQ(status(), "12 computers, 3 selected");
    YSmartPtr<YMutableDictionary> description = serverList()->selectionDescription(uids({entries[0], entries[3], entries[7]}));
    EXPECT_EQ(utf8(description->objectForKeyAs<YString>(YStr("title").get()).get()), "Selected: 3");
    EXPECT_EQ(utf8(description->objectForKeyAs<YString>(YStr("subtitle").get()).get()), "");

    storedEntry("Newcomer");
    EXPECT_EQ(status(), "13 computers, 3 selected");
    int selected = 0;
    for (uint64_t i = 0; i < serverList()->cellData()->count(); ++i)
        selected += record(i)->objectForKeyAs<YNumber>(YStr("isselected").get())->boolValue();
    EXPECT_EQ(selected, 3);
    YSmartPtr<YDictionary> newcomer;
    for (uint64_t i = 0; i < serverList()->cellData()->count(); ++i)
        if (string(record(i), "normalname") == "Newcomer") newcomer = record(i);
    ASSERT_TRUE(newcomer);
    EXPECT_FALSE(newcomer->objectForKeyAs<YNumber>(YStr("isselected").get())->boolValue());

    // A drag of rows that ends in the Trash puts the selection from before the drag back.
    serverList()->draggingSessionWillBegin();
    serverList()->selectServers(uids({entries[1]}));
    serverList()->draggingSessionEndedWithOperation(1);
    EXPECT_EQ(serverList()->selectedServersCount(), 1);
    serverList()->draggingSessionEndedWithOperation(16);
    EXPECT_EQ(serverList()->selectedServersCount(), 3);
}

TEST_F(ServerListViewControllerTest, MenusHoldTheMenuOnlyActionsAndEditOnce)
{
    ASSERT_TRUE(window());
    serverList()->clearSelection();
    YSmartPtr<HVMenu> empty = serverList()->contextMenu();
    EXPECT_EQ(HVFakeBackend::describe(empty), (std::vector<std::string>{"New Connection", "  VNC", "  RDP", "  VESK",
                                                                        "-", "Select All\tCmd+A"}));
    // Its submenu makes a new entry of each kind, through the window's chain, in the editor.
    HVMenu* kinds = empty->items().front()->submenu();
    ASSERT_TRUE(kinds);
    const std::vector<std::string> types = {"connectionTypeVNC", "connectionTypeRDP", "connectionTypeHVP"};
    for (size_t i = 0; i < types.size(); ++i) {
        ASSERT_TRUE(HVMenu::performItemAction(kinds->items()[i], window()->firstResponder())) << types[i];
        HVServerSettingsController* editor = openEditor();
        EXPECT_TRUE(editor->isNew());
        EXPECT_EQ(utf8(editor->settings()->connectionType().get()), types[i]);
        finishEditor(false);
    }
    EXPECT_EQ(list()->serverCount(), 0u);
    show(list()->nearbyScanner());
    EXPECT_EQ(HVFakeBackend::describe(serverList()->contextMenu()), std::vector<std::string>{"Select All\tCmd+A"});

    show(list()->allServersScanner().get());
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    serverList()->selectServers(uids({entry}));
    std::vector<std::string> actions = HVFakeBackend::describe(serverList()->actionsMenu());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "Edit\tCmd+E"), 1) << testing::PrintToString(actions);
    std::vector<std::string> context = HVFakeBackend::describe(serverList()->contextMenu());
    EXPECT_NE(std::find(context.begin(), context.end(), "Edit\tCmd+E"), context.end());
    EXPECT_NE(std::find(context.begin(), context.end(), "Duplicate"), context.end());
}

TEST_F(ServerListViewControllerTest, TheDeleteKeyLeavesAGroupQuietlyAndAsksInAllComputers)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<YString> officeUid = office->uid();
    YSmartPtr<HVCommonSettings> a = storedEntry("A", {officeUid.get()});
    YSmartPtr<HVCommonSettings> b = storedEntry("B", {officeUid.get()});
    ASSERT_TRUE(window());
    show(office);
    ASSERT_EQ(shownNames().size(), 2u);
    serverList()->selectServers(uids({a, b}));
    HVEvent key;
    key.keyCode = 51;
    serverList()->tableViewController()->tableView()->keyDown(key);
    EXPECT_FALSE(fake_->hasPendingAlertSheet());
    EXPECT_TRUE(shownNames().empty());
    EXPECT_EQ(list()->serverCount(), 2u);

    show(list()->allServersScanner().get());
    serverList()->selectServers(uids({a, b}));
    key.keyCode = 117;
    serverList()->tableViewController()->tableView()->keyDown(key);
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    EXPECT_EQ(fake_->alerts().back().message, "Do you want to remove these computers?");
    fake_->answerAlertSheet(1);
    EXPECT_EQ(list()->serverCount(), 2u);
}

TEST_F(ServerListViewControllerTest, AnActionWhoseEntryWentLogsItsWarning)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Gone");
    storedEntry("Stays");
    ASSERT_TRUE(window());
    serverList()->selectServers(uids({entry}));
    ASSERT_GT(serverList()->currentActionsModel()->count(), 0u);
    // The entry goes behind the list's back; the actions offered still name it.
    YSmartPtr<YArray> actions = serverList()->currentActionsModel();
    list()->removeServersWithUIDs(uids({entry}), true);
    LogCapture log;
    serverList()->performItemAction(0);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelWarn, "item action: control: no settings."));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    serverList()->performItemAction(-1);
    serverList()->performItemAction(999);
}

TEST_F(ServerListViewControllerTest, RenamingARowToItsOwnNameWritesNothing)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    ASSERT_TRUE(window());
    int updates = 0;
    struct Counter : YObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        void updated(HVServerListView*, HVNetScannerView*) { ++*count; }
    };
    YSmartPtr<Counter> counter = YMake<Counter>(&updates);
    controller_->serverListView()->didUpdateScannerView.addSynchronous(counter.get(), &Counter::updated);
    serverList()->serverSetName(entry->serverUid(), YStr("Desk"));
    EXPECT_EQ(updates, 0);
    serverList()->serverSetName(entry->serverUid(), YStr("Den"));
    EXPECT_GT(updates, 0);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "Den");
    controller_->serverListView()->didUpdateScannerView.removeTarget(counter.get());
}

TEST_F(ServerListViewControllerTest, ThePaneShowsTheSelectionsActionsAndRunsThemOnRelease)
{
    ASSERT_TRUE(window());
    serverList()->clearSelection();
    EXPECT_EQ(paneTitles(), std::vector<std::string>{"No Selection"});

    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    serverList()->selectServers(uids({entry}));
    std::vector<std::string> titles = paneTitles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "<header>");
    EXPECT_EQ(titles[1], "Control (VNC)");
    HVAPComputerInfoItem* header = YCastPtr<HVAPComputerInfoItem>(serverList()->actionsPaneController()->stackView()->views()[0]);
    EXPECT_EQ(utf8(header->titleField()->stringValue()), "Desk");
    EXPECT_EQ(utf8(header->subtitleField()->stringValue()), "VNC");
    EXPECT_FALSE(header->showsOnlineDot());
    EXPECT_EQ(header->titleTop(), 10);

    HVAPItem* control = YCastPtr<HVAPItem>(serverList()->actionsPaneController()->stackView()->views()[1]);
    HVEvent event;
    control->mouseDown(event);
    control->mouseExited(event);
    control->mouseUp(event);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    control->mouseDown(event);
    control->mouseUp(event);
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
}

TEST_F(ServerListViewControllerTest, ThePanesSearchFieldTrimsAndEscapeClears)
{
    storedEntry("Alpha");
    storedEntry("Beta");
    ASSERT_TRUE(window());
    HVActionsPaneController* pane = serverList()->actionsPaneController();
    YSmartPtr<HVTextField> field = YMake<HVTextField>();
    field->setStringValue(YStr("  alp \n"));
    pane->controlTextDidChange(field);
    EXPECT_EQ(utf8(controller_->serverListView()->searchString().get()), "alp");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Alpha"});
    EXPECT_FALSE(pane->controlTextViewDoCommandBySelector(field, "cancelOperation:"));
    EXPECT_EQ(shownNames().size(), 2u);
}

// A cloud computer opens on a double-click (or Return) through its first way in, the agent's
// own protocol before VNC; "Control" of the Actions menu takes the same way; one that offers no
// way in says so instead of opening a chat or a hub page.
TEST_F(ServerListViewControllerTest, ACloudComputerOpensThroughItsFirstWayIn)
{
    auto machine = [](const char* uid, std::initializer_list<std::pair<const char*, int64_t>> offers) {
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(text(uid), HVCloudDomain::addressForMachineUID(text(uid)));
        for (const auto& [type, port] : offers) info->addConnection(text(type), port);
        info->setHvpAvailable(true);
        return info;
    };
    YSmartPtr<YMutableArray> machines = YMutableArray::array();
    machines->addObject(machine("M1", {{"connectionTypeVNC", 5900}, {"connectionTypeHVP", 0}}).get());
    machines->addObject(machine("M2", {{"connectionTypeSSH", 22}}).get());
    ASSERT_TRUE(window());
    list()->cloudMachinesReceived(true, machines);
    YSmartPtr<HVCloudSettings> studio = list()->cloudServerWithMachineUID(text("M1"));
    YSmartPtr<HVCloudSettings> bare = list()->cloudServerWithMachineUID(text("M2"));
    ASSERT_TRUE(studio && bare);
    // The UID of the session opened, which is then closed again.
    auto opened = [&]() -> std::string {
        YMutableArray* open = dispatcher_->connections();
        if (open->count() != 1) return std::to_string(open->count()) + " sessions";
        auto* record = YCastPtr<HVConnection>(open->objectAtIndex(0));
        HVCommonSettings* settings = record ? record->serverConnection()->settings() : nullptr;
        if (!settings) return "<no settings>";
        const std::string uid = utf8(settings->serverUid().get());
        dispatcher_->disconnect(settings);
        return uid;
    };

    serverList()->selectServers(uids({YSmartPtr<HVCommonSettings>(studio.get())}));
    serverList()->defaultConnectionAction();
    EXPECT_EQ(opened(), "M1 VESK");
    ASSERT_EQ(dispatcher_->connections()->count(), 0u);
    serverList()->controlAction();
    EXPECT_EQ(opened(), "M1 VESK");

    serverList()->selectServers(uids({YSmartPtr<HVCommonSettings>(bare.get())}));
    LogCapture log;
    const size_t alertsBefore = fake_->alerts().size();
    serverList()->defaultConnectionAction();
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelWarn, "no default connection: M2."));
    ASSERT_EQ(fake_->alerts().size(), alertsBefore + 1);
    EXPECT_EQ(fake_->alerts().back().message, "'M2' offers no connection");
    EXPECT_EQ(fake_->alerts().back().buttons, std::vector<std::string>{"OK"});
}
