// The main window's server list in grid mode over 10,000 stored VNC entries: one reload (the cell
// records of every entry, then the grid's reload of its visible tiles with the selection) against
// building the 10,000 cell records alone in a loop. Compare the two lines: the aim is at most
// five times the reference.

#include "bench/MainWindowReloadBenchSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

halvane::bench::ServerListReloadFixture& gridReloadFixture()
{
    static halvane::bench::ServerListReloadFixture made("halvane-grid-bench", [](HVServerListViewController* list) {
        list->setViewMode(2);
        list->collectionViewController()->collectionView()->setFrame(YRect{0, 0, 700, 600});
    });
    return made;
}

void BM_GridReload(benchmark::State& state)
{
    halvane::bench::ServerListReloadFixture& f = gridReloadFixture();
    for (auto _ : state) {
        f.list->reloadServerList();
        benchmark::DoNotOptimize(f.list->cellData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.entries->count()));
}

void BM_GridCellRecordsReference(benchmark::State& state)
{
    halvane::bench::ServerListReloadFixture& f = gridReloadFixture();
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
