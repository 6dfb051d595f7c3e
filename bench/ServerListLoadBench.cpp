// Starting the server list over a folder of 2,000 VNC entries (a shared and a device file each,
// as the list writes them) against reading and parsing the same 4,000 property-list files in a
// plain loop. Compare the two lines: the list also builds each entry, names it uniquely and
// indexes it, and the aim is at most three times the reference.

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kEntries = 2000;

// Loading reads no secret; a keychain that has none keeps the system's out of the measurement.
class EmptyKeychain : public YKeychain {
public:
    YResult copyAttributes(const YDictionary*, YSmartPtr<YDictionary>*) override { return kYResultFail; }
    YResult copyAllAttributes(const YDictionary*, YSmartPtr<YArray>*) override { return kYResultFail; }
    YResult copyData(const YDictionary*, YSmartPtr<YData>*) override { return kYResultFail; }
    YResult deleteItems(const YDictionary*) override { return kYResultOK; }
    YResult addOrUpdate(const YDictionary*, const YDictionary*) override { return kYResultOK; }
};

YSmartPtr<YString> text(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

struct Folders {
    std::string root, servers, device, keys, shots;

    Folders()
    {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                              "/halvane-serverlist-bench-XXXXXX";
        root = mkdtemp(pattern.data()) ? pattern : std::string();
        servers = root + "/servers";
        device = root + "/deviceSettings";
        keys = root + "/sshKeys";
        shots = root + "/screenshots";
        for (const std::string& folder : {servers, device, keys, shots})
            std::filesystem::create_directories(folder);
        YSmartPtr<HVServerList> writer = makeList();
        writer->start();
        for (int i = 0; i < kEntries; ++i) {
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                text("connectionTypeVNC"), text("Computer " + std::to_string(i)),
                text("host-" + std::to_string(i) + ".example.test"));
            entry->setHideLocalCursor(i % 2 == 0);
            writer->saveServer(entry);
        }
    }
    ~Folders()
    {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }

    YSmartPtr<HVServerList> makeList() const
    {
        return YMake<HVServerList>(text(servers), nullptr, text(shots), text(keys), text(device), nullptr,
                                   nullptr, nullptr, nullptr, YMake<EmptyKeychain>().get());
    }
};

const Folders& folders()
{
    static const Folders made;
    return made;
}

void BM_ServerListStart(benchmark::State& state)
{
    const Folders& f = folders();
    for (auto _ : state) {
        YSmartPtr<HVServerList> list = f.makeList();
        list->start();
        if (list->serverCount() != kEntries) state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(list.get());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ServerListStart)->Unit(benchmark::kMillisecond);

// The reference: list both folders and read and parse every file.
void BM_ReadAndParseFiles_Reference(benchmark::State& state)
{
    const Folders& f = folders();
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    for (auto _ : state) {
        int parsed = 0;
        for (const std::string& folder : {f.servers, f.device}) {
            YSmartPtr<YString> path = text(folder);
            YSmartPtr<YMutableArray> names = files->contentsOfDirectoryAtPath(path, nullptr);
            for (YSmartPtr<YString> name : YForEach<YString>(names)) {
                YSmartPtr<YData> data = files->contentsAtPath(path->stringByAppendingPathComponent(name));
                parsed += YPropertyList::objectWithBinaryData(data) ? 1 : 0;
            }
        }
        if (parsed != 2 * kEntries) state.SkipWithError("files missing");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadAndParseFiles_Reference)->Unit(benchmark::kMillisecond);

} // namespace
