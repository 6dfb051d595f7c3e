// The main window's server list over 10,000 stored VNC entries: one reload (the cell records of
// every entry, then the table's reload of its visible rows) against building the 10,000 cell
// records alone in a loop. Compare the two lines: the aim is at most five times the reference.

#include "bench/MainWindowReloadBenchSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

halvane::bench::ServerListReloadFixture& mainWindowReloadFixture()
{
    static halvane::bench::ServerListReloadFixture made("halvane-mainwindow-bench", [](HVServerListViewController* list) {
        list->tableViewController()->tableView()->setFrame(YRect{0, 0, 700, 600});
    });
    return made;
}

void BM_MainWindowReload(benchmark::State& state)
{
    halvane::bench::ServerListReloadFixture& f = mainWindowReloadFixture();
    for (auto _ : state) {
        f.list->reloadServerList();
        benchmark::DoNotOptimize(f.list->cellData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

void BM_MainWindowCellRecordsReference(benchmark::State& state)
{
    halvane::bench::ServerListReloadFixture& f = mainWindowReloadFixture();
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
