// The main window's server list in grid mode over 10,000 stored VNC entries: one reload (the cell
// records of every entry, then the grid's reload of its visible tiles with the selection) against
// building the 10,000 cell records alone in a loop. Compare the two lines: the aim is at most
// five times the reference.

#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/MainWindow/HVSLCollectionView.h"
#include "Client/Desktop/Sources/MainWindow/HVServerCollectionViewController.h"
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

constexpr int kGridReloadEntries = 10000;

YSmartPtr<YString> gridReloadText(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

class GridReloadDelegate : public HVServerListViewControllerDelegate {
public:
    HVServerListView* serverListView() override { return model; }
    void serverListDidChangeSelection(HVServerListViewController*, YArray*) override {}
    YSmartPtr<HVServerListView> model;
};

struct GridReloadFixture {
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVDispatcher> dispatcher;
    GridReloadDelegate delegate;
    YSmartPtr<HVServerListViewController> list;
    YSmartPtr<YArray> entries;

    GridReloadFixture()
    {
        // A home of its own: the entries are written into its data folder.
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                              "/halvane-grid-bench-XXXXXX";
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
        for (int i = 0; i < kGridReloadEntries; ++i) {
            const int n = (i * 7919) % kGridReloadEntries;
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                gridReloadText("connectionTypeVNC"), gridReloadText("Computer " + std::to_string(n)),
                gridReloadText("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)));
            serverList->saveServer(entry);
        }
        // The model is made after the entries, so that saving them reloads no view.
        delegate.model = YMake<HVServerListView>(serverList);
        list = YMake<HVServerListViewController>();
        list->setDelegate(&delegate);
        list->view()->setFrame(YRect{0, 0, 900, 600});
        list->setViewMode(2);
        list->collectionViewController()->collectionView()->setFrame(YRect{0, 0, 700, 600});
        list->setScanner(serverList->allServersScanner().get());
        entries = list->currentScannerView()->servers();
    }
};

GridReloadFixture& gridReloadFixture()
{
    static GridReloadFixture made;
    return made;
}

void BM_GridReload(benchmark::State& state)
{
    GridReloadFixture& f = gridReloadFixture();
    for (auto _ : state) {
        f.list->reloadServerList();
        benchmark::DoNotOptimize(f.list->cellData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

void BM_GridCellRecordsReference(benchmark::State& state)
{
    GridReloadFixture& f = gridReloadFixture();
    for (auto _ : state) {
        YSmartPtr<YMutableArray> records = YMutableArray::arrayWithCapacity(f.entries->count());
        for (uint64_t i = 0; i < f.entries->count(); ++i)
            records->addObject(f.list->cellDataForServerSettings(f.entries->objectAtIndexAs<HVCommonSettings>(i), false).get());
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

} // namespace

BENCHMARK(BM_GridReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCellRecordsReference)->Unit(benchmark::kMillisecond);
