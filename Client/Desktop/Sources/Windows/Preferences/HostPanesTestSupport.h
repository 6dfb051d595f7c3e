#pragma once
// What the SSH tunnels and RD gateways pane tests share: the preferences window over a started
// server list of their own (its folders in the test's home, its secrets in a keychain in memory),
// and the user's own moves: typing into a field, answering the open alert sheet, proposing a
// table selection; and, for a host pane built alone on a bare view, the same server list with no
// window's controller around it.

#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostPaneRows.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <filesystem>
#include <string>
#include <vector>

namespace halvane::test::preferences {

// Counts "tunnelListChanged" while it lives.
class TunnelListCounter : public YObject {
public:
    TunnelListCounter()
    {
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &TunnelListCounter::heard),
                                                          HVTunnelListChangedName().get(), nullptr);
    }
    ~TunnelListCounter() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void heard(YNotification*) { ++count; }
    int count = 0;
};

class HostPanesTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        keychain = makeKeychain();
        servers = halvane::test::testHome() + "/data/servers";
        std::string data = halvane::test::testHome() + "/data";
        for (const char* folder : {"/servers", "/deviceSettings", "/sshKeys", "/screenshots"})
            std::filesystem::create_directories(data + folder);
        list = startedList();
        prefs->setServerList(list.get());
        tunnels = YMake<TunnelListCounter>();
    }
    void TearDown() override
    {
        tunnels = nullptr;
        PreferencesTest::TearDown();
        list = nullptr;
    }

    YSmartPtr<HVServerList> startedList()
    {
        std::string data = halvane::test::testHome() + "/data";
        auto path = [&](const char* sub) { return YStr((data + sub).c_str()); };
        YSmartPtr<HVServerList> made =
            YMake<HVServerList>(path("/servers").get(), nullptr, path("/screenshots").get(), path("/sshKeys").get(),
                                path("/deviceSettings").get(), nullptr, nullptr, nullptr, nullptr, keychain.get());
        made->start();
        return made;
    }

    // The user types the whole text into the field.
    static void type(HVTextField* field, const char* text) { field->userDidEdit(YStr(text).get()); }
    // The user clicks a row (-1: below the rows); the table asks the pane.
    void click(HVTableView* table, int64_t row)
    {
        std::vector<int64_t> rows;
        if (row >= 0) rows.push_back(row);
        if (prefs->tableViewSelectionIndexesForProposedSelection(table, &rows)) table->selectRowIndexes(rows, false);
    }
    // The open alert sheet's record, or null.
    const HVFakeAlertRecord* openAlert() const
    {
        return fake->hasPendingAlertSheet() && !fake->alerts().empty() ? &fake->alerts().back() : nullptr;
    }
    // Continue Edit / Remove (1) or Discard Changes / Cancel (0).
    void answer(int64_t code) { fake->answerAlertSheet(code == 1 ? 0 : 1); }
    std::string rowText(HVTableView* table, int64_t row)
    {
        YSmartPtr<HVTextField> cell = YCast<HVTextField>(prefs->tableViewViewForTableColumnRow(
                                                              table, table->tableColumns().front().get(), row)
                                                              .get());
        return cell ? utf8(cell->stringValue()) : "<none>";
    }
    bool rowEnabled(HVTableView* table, int64_t row)
    {
        YSmartPtr<HVTextField> cell = YCast<HVTextField>(prefs->tableViewViewForTableColumnRow(
                                                              table, table->tableColumns().front().get(), row)
                                                              .get());
        return cell && cell->isEnabled();
    }
    std::string secretOf(const std::string& service)
    {
        YSmartPtr<YData> secret = keychain->passwordForService(YStr(service.c_str()).get());
        return secret ? std::string(static_cast<const char*>(secret->bytes()), size_t(secret->length())) : "<none>";
    }

    // The keychain of the server list's secrets: one in memory unless a test wants the real one.
    virtual YSmartPtr<YKeychain> makeKeychain() { return YMake<RecordingKeychain>(); }

    YSmartPtr<YKeychain> keychain;
    YSmartPtr<HVServerList> list;
    YSmartPtr<TunnelListCounter> tunnels;
    std::string servers;
};

// What keeps a pane's sheets alive: any object of the library.
class HostPaneOwner : public YObject {};

// A host pane's rows built on a bare view: its list answers no rows and its fields report no
// typing; the pane's editor works over a started server list of the test's own.
class HostPanePartTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        window = YMake<HVUIWindow>(YRect{0, 0, 500, 250});
        keychain = YMake<RecordingKeychain>();
        list = makeTestServerList(halvane::test::testHome() + "/part-data", keychain.get());
        list->start();
        context.pane = pane.get();
        context.owner = owner.get();
        context.columnBLabels = &labels;
        context.columnBControls = &controls;
    }
    void TearDown() override
    {
        list = nullptr;
        window = nullptr;
        HVUIBackend::setShared(nullptr);
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<YKeychain> keychain;
    YSmartPtr<HVServerList> list;
    uint64_t lastCheckedRow = 100500;
    YSmartPtr<HostPaneOwner> owner = YMake<HostPaneOwner>();
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 250});
    std::vector<HVView*> labels, controls;
    HVPrefsHostPaneRows::Context context;
};

} // namespace halvane::test::preferences
