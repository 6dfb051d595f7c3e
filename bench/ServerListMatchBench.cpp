// Linking 500 found computers with three offers each (VNC, RDP and SSH) to 2,000 stored entries
// against building a hash map of the 2,000 entries by address and looking up each computer's host
// and address text in it. Compare the two lines: the list also links every offer, marks the
// entries found and collects their groups, and the aim is at most ten times the reference.

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

constexpr int kServerListMatchEntries = 2000;
constexpr int kServerListMatchComputers = 500;

YSmartPtr<YString> serverListMatchText(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

std::string serverListMatchAddress(int i)
{
    return "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

std::u16string serverListMatchUnits(const YString* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text->UTF16String()), text->length());
}

struct ServerListMatchFixture {
    YSmartPtr<HVServerList> list;
    YSmartPtr<YMutableArray> computers = YMutableArray::array();

    ServerListMatchFixture()
    {
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        list = YMake<HVServerList>(nullptr, nullptr, serverListMatchText(tmp).get(), nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
        const char* types[] = {"connectionTypeVNC", "connectionTypeRDP", "connectionTypeHVP"};
        YSmartPtr<YMutableArray> entries = YMutableArray::array();
        for (int i = 0; i < kServerListMatchEntries; ++i) {
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                serverListMatchText(types[i % 3]), serverListMatchText("Computer " + std::to_string(i)),
                serverListMatchText(serverListMatchAddress(i)));
            entry->setServerUid(serverListMatchText("uid-" + std::to_string(i)));
            entries->addObject(entry);
        }
        list->addServers(entries, false);
        // Every fourth entry's address is found, under a name of the local network.
        for (int i = 0; i < kServerListMatchComputers; ++i) {
            YSmartPtr<HVServerInfo> info =
                HVServerInfo::create(serverListMatchText("Mac " + std::to_string(i)),
                                     serverListMatchText("mac-" + std::to_string(i) + ".local"));
            info->setAddress(YSocketAddress::addressWithString(serverListMatchText(serverListMatchAddress(i * 4))));
            info->addConnection(serverListMatchText("connectionTypeVNC"), 5900);
            info->addConnection(serverListMatchText("connectionTypeRDP"), 3389);
            info->addConnection(serverListMatchText("connectionTypeSSH"), 22);
            computers->addObject(info);
        }
    }
};

const ServerListMatchFixture& serverListMatchFixture()
{
    static const ServerListMatchFixture made;
    return made;
}

void BM_LinkFoundConnections(benchmark::State& state)
{
    const ServerListMatchFixture& f = serverListMatchFixture();
    for (auto _ : state) {
        f.list->linkFoundConnections(f.computers);
        benchmark::ClobberMemory();
    }
    auto* first = static_cast<HVServerInfo*>(f.computers->objectAtIndex(0));
    if (!first->connections()->objectAtIndexAs<HVServerInfoConnection>(0)->linkedServerUID())
        state.SkipWithError("nothing linked");
    state.SetItemsProcessed(state.iterations() * kServerListMatchComputers);
}
BENCHMARK(BM_LinkFoundConnections)->Unit(benchmark::kMicrosecond);

// The reference: the entries' addresses into a hash map, then each computer's two texts looked up.
void BM_AddressHashMap_Reference(benchmark::State& state)
{
    const ServerListMatchFixture& f = serverListMatchFixture();
    YSmartPtr<YArray> entries = f.list->serversInCategory(nullptr);
    for (auto _ : state) {
        std::unordered_map<std::u16string, uint64_t> byAddress;
        byAddress.reserve(entries->count());
        for (uint64_t i = 0; i < entries->count(); ++i) {
            auto* entry = static_cast<RFBServerSettings*>(entries->objectAtIndex(i));
            if (YSmartPtr<YString> address = entry->address()) byAddress.try_emplace(serverListMatchUnits(address), i);
        }
        uint64_t hits = 0;
        for (uint64_t i = 0; i < f.computers->count(); ++i) {
            auto* info = static_cast<HVServerInfo*>(f.computers->objectAtIndex(i));
            hits += byAddress.count(serverListMatchUnits(info->host()));
            hits += byAddress.count(serverListMatchUnits(info->address()->stringValue()));
        }
        if (hits != kServerListMatchComputers) state.SkipWithError("addresses missing");
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kServerListMatchComputers);
}
BENCHMARK(BM_AddressHashMap_Reference)->Unit(benchmark::kMicrosecond);

} // namespace
