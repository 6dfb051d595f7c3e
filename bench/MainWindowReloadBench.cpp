// The main window's server list over 10,000 stored VNC entries: one reload (the cell records of
// every entry, then the table's reload of its visible rows) against building the 10,000 cell
// records alone in a loop. Compare the two lines: the aim is at most five times the reference.

#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/UI/Fake/HVFakeBackend.h"
#include "Engine/NetScanner/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kMainWindowReloadEntries = 10000;

YSmartPtr<YString> mainWindowReloadText(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

class MainWindowReloadDelegate : public HVServerListViewControllerDelegate {
public:
    HVServerListView* serverListView() override { return model; }
    void serverListDidChangeSelection(HVServerListViewController*, YArray*) override {}
    YSmartPtr<HVServerListView> model;
};

struct MainWindowReloadFixture {
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVDispatcher> dispatcher;
    MainWindowReloadDelegate delegate;
    YSmartPtr<HVServerListViewController> list;
    YSmartPtr<YArray> entries;

    MainWindowReloadFixture()
    {
        // A home of its own: the entries are written into its data folder.
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                              "/halvane-mainwindow-bench-XXXXXX";
        const std::string home = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const std::string folder = std::string(name) == "HOME" ? home : home + "/" + name;
            std::filesystem::create_directories(folder);
            setenv(name, folder.c_str(), 1);
        }
        fake = HVFakeBackend::install();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        dispatcher = HVDispatcher::instance();
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        HVServerList* serverList = dispatcher->serverList();
        for (int i = 0; i < kMainWindowReloadEntries; ++i) {
            const int n = (i * 7919) % kMainWindowReloadEntries;
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                mainWindowReloadText("connectionTypeVNC"), mainWindowReloadText("Computer " + std::to_string(n)),
                mainWindowReloadText("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)));
            serverList->saveServer(entry);
        }
        // The model is made after the entries, so that saving them reloads no view.
        delegate.model = YMake<HVServerListView>(serverList);
        list = YMake<HVServerListViewController>();
        list->setDelegate(&delegate);
        list->view()->setFrame(YRect{0, 0, 900, 600});
        list->tableViewController()->tableView()->setFrame(YRect{0, 0, 700, 600});
        list->setScanner(serverList->allServersScanner().get());
        entries = list->currentScannerView()->servers();
    }
};

MainWindowReloadFixture& mainWindowReloadFixture()
{
    static MainWindowReloadFixture made;
    return made;
}

void BM_MainWindowReload(benchmark::State& state)
{
    MainWindowReloadFixture& f = mainWindowReloadFixture();
    for (auto _ : state) {
        f.list->reloadServerList();
        benchmark::DoNotOptimize(f.list->cellData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

void BM_MainWindowCellRecordsReference(benchmark::State& state)
{
    MainWindowReloadFixture& f = mainWindowReloadFixture();
    for (auto _ : state) {
        YSmartPtr<YMutableArray> records = YMutableArray::arrayWithCapacity(f.entries->count());
        for (uint64_t i = 0; i < f.entries->count(); ++i)
            records->addObject(f.list->cellDataForServerSettings(f.entries->objectAtIndexAs<HVCommonSettings>(i), false).get());
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

} // namespace

BENCHMARK(BM_MainWindowReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowCellRecordsReference)->Unit(benchmark::kMillisecond);
