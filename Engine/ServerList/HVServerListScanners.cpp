// The scanners the list observes: the Nearby and cloud scanners made at start, the sidebar's
// groups and scanners as they join, and what their events do to the entries: each found offer
// linked to its entry, the entries seen marked with the computer, the host addresses of local
// names learned.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/HVServerListUnits.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kHVServerListScannersTag = "HVServerList";

void hvServerListScannersTouch(YMutableSet* touched, const HVCommonSettings* entry)
{
    touched->addObject(YStr(HVNetScannerStored::kAllServersUID));
    for (YSmartPtr<YString> group : YForEach<YString>(entry->categories()))
        if (group) touched->addObject(group);
}

bool hvServerListScannersOfferFits(const RFBServerSettings* entry, const HVServerInfoConnection* offer)
{
    return offer && YEqualObjects(offer->connectionType(), entry->connectionType()) && offer->port() == entry->port();
}

// A name in the ".local" domain (with or without the final dot) or of a single label: names
// that only the local network answers. Any other name is the resolver's to answer.
bool hvServerListScannersIsLocalName(const YString* host)
{
    std::u16string_view name = hvServerListUnits(host);
    if (!name.empty() && name.back() == u'.') name.remove_suffix(1);
    if (name.empty() || name.front() == u'.') return false;
    if (name.find(u'.') == std::u16string_view::npos) return true;
    constexpr std::u16string_view suffix = u".local";
    if (name.size() <= suffix.size()) return false;
    std::u16string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char16_t unit = tail[i] >= u'A' && tail[i] <= u'Z' ? static_cast<char16_t>(tail[i] - u'A' + u'a') : tail[i];
        if (unit != suffix[i]) return false;
    }
    return true;
}

} // namespace

// The keys are views of the entries' address texts, which the index keeps alive.
struct HVServerList::AddressIndex {
    std::vector<YSmartPtr<YString>> addresses;
    std::unordered_map<std::u16string_view, std::vector<uint64_t>> entries;

    // The places of the entries whose address is the computer's address text or host text, in
    // entries order, each once.
    std::vector<uint64_t> candidates(const HVServerInfo* server) const
    {
        const std::vector<uint64_t>* byAddress = nullptr;
        const std::vector<uint64_t>* byHost = nullptr;
        YSmartPtr<YString> addressText = server->address() ? server->address()->stringValue() : nullptr;
        if (addressText)
            if (auto found = entries.find(hvServerListUnits(addressText)); found != entries.end())
                byAddress = &found->second;
        if (YSmartPtr<YString> host = server->host())
            if (auto found = entries.find(hvServerListUnits(host)); found != entries.end())
                byHost = &found->second;
        if (!byAddress || !byHost || byAddress == byHost) {
            const std::vector<uint64_t>* one = byAddress ? byAddress : byHost;
            return one ? *one : std::vector<uint64_t>();
        }
        std::vector<uint64_t> merged;
        merged.reserve(byAddress->size() + byHost->size());
        size_t a = 0, h = 0;
        while (a < byAddress->size() || h < byHost->size()) {
            uint64_t next = h == byHost->size() || (a < byAddress->size() && (*byAddress)[a] < (*byHost)[h])
                                ? (*byAddress)[a++]
                                : (*byHost)[h++];
            if (merged.empty() || merged.back() != next) merged.push_back(next);
        }
        return merged;
    }
};

HVServerList::AddressIndex HVServerList::indexEntriesByAddress() const
{
    AddressIndex index;
    index.addresses.reserve(entries_->count());
    index.entries.reserve(entries_->count());
    for (uint64_t i = 0; i < entries_->count(); ++i) {
        auto* entry = YCastPtr<RFBServerSettings>(entries_->objectAtIndex(i));
        if (!entry || !entry->isScreenType()) continue;
        YSmartPtr<YString> address = entry->address();
        if (!address) continue;
        index.entries[hvServerListUnits(address)].push_back(i);
        index.addresses.push_back(address);
    }
    return index;
}

// Start and stop

void HVServerList::openScanners(const YDictionary* hostAddresses)
{
    scannerSet_.open(hostAddresses);
}

// The scanners keep a plain pointer to their list.
void HVServerList::detachScanners()
{
    scannerSet_.detachAll();
}

int64_t HVServerList::addScanner(HVNetScanner* scanner)
{
    if (!scanner) return kNotFound;
    observeScanner(scanner);
    if (scanner->kind() != 0) {
        scannerSet_.setNearby(scanner);
        return kNotFound;
    }
    scanners()->addObject(scanner);
    return static_cast<int64_t>(scanners()->count() - 1);
}

void HVServerList::createNearbyScanner()
{
    if (nearbyScanner()) return;
    addScanner(HVNetScanner::createWithType(YStr(HVNetScanner::kTypeUnified), this));
}

void HVServerList::createCloudScanner()
{
    if (!HVGlobalPolicy::isCloudAllowed()) return;
    scannerSet_.setCloud(YCast<HVNetScannerInet>(
        YClassFactory::sharedFactory()->createInstance(true, HVNetScannerInet::kClassName).get()));
    HVNetScannerInet* scanner = cloudScanner();
    if (!scanner) return;
    scanner->setOwner(this);
    scanner->onGroups.add(this, &HVServerList::cloudGroupsReceived);
    scanner->onMachines.add(this, &HVServerList::cloudScannerDeliveredMachines);
}

void HVServerList::startScanners()
{
    YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "starting scanners.");
    if (nearbyScanner()) nearbyScanner()->start();
    YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "started scanners.");
}

void HVServerList::stopScanners()
{
    YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "stopping scanners.");
    for (YSmartPtr<HVNetScanner> scanner : YForEach<HVNetScanner>(allScanners()))
        if (scanner) scanner->stop();
    YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "stopped scanners.");
    if (cloudScanner()) cloudScanner()->stop();
}

YSmartPtr<YMutableArray> HVServerList::allScanners() const
{
    YSmartPtr<YMutableArray> all = YMutableArray::arrayWithArray(scanners());
    if (nearbyScanner()) all->addObject(nearbyScanner());
    return all;
}

// Scanner events

void HVServerList::observeScanner(HVNetScanner* scanner)
{
    scanner->onStarted.add(this, &HVServerList::scannerChanged);
    scanner->onUpdated.add(this, &HVServerList::scannerFoundServers);
    scanner->onFinished.add(this, &HVServerList::scannerFinished);
}

void HVServerList::scannerChanged(HVNetScanner* scanner)
{
    onScannerChanged.call(this, scanner);
    if (auto* group = YCastPtr<HVNetScannerStored>(scanner)) {
        refreshGroupMatches(group->uid(), nullptr);
    } else if (auto* local = YCastPtr<HVNetScannerLocal>(scanner)) {
        // What the last pass found is not linked again until this pass reports.
        local->clearFoundServers();
        refreshFromLocalScanner(local);
    }
}

void HVServerList::scannerFoundServers(HVNetScanner* scanner, YArray* servers)
{
    if (auto* group = YCastPtr<HVNetScannerStored>(scanner)) {
        refreshGroupMatches(group->uid(), servers);
        return;
    }
    auto* local = YCastPtr<HVNetScannerLocal>(scanner);
    if (!local) return;
    local->foundServers()->removeAllObjects();
    if (servers) local->foundServers()->addObjectsFromArray(servers);
    refreshFromLocalScanner(local);
    YSmartPtr<YString> type = local->type();
    if (type && (type->isEqualToString(YStr(HVNetScanner::kTypeBonjour)) ||
                 type->isEqualToString(YStr(HVNetScanner::kTypeUnified))))
        learnHostAddresses(servers);
}

void HVServerList::scannerFinished(HVNetScanner* scanner)
{
    onScannerUpdated.call(this, scanner);
    onScannerFinished.call(this, scanner);
}

void HVServerList::refreshNearbyMatches()
{
    if (auto* local = YCastPtr<HVNetScannerLocal>(nearbyScanner())) refreshFromLocalScanner(local);
}

void HVServerList::refreshFromLocalScanner(HVNetScannerLocal* scanner)
{
    if (!scanner) return;
    linkFoundConnections(scanner->foundServers());
    onScannerUpdated.call(this, scanner);
}

// Matching

bool HVServerList::entryMatchesFoundServer(const RFBServerSettings* entry, const HVServerInfo* server,
                                           const HVServerInfoConnection* offer)
{
    YSmartPtr<YString> address = entry && server ? entry->address() : nullptr;
    if (!address) return false;
    YSmartPtr<YString> addressText = server->address() ? server->address()->stringValue() : nullptr;
    if (!address->isEqual(addressText) && !address->isEqual(server->host())) return false;
    if (offer) return hvServerListScannersOfferFits(entry, offer);
    return server->indexOfConnection(entry->connectionType(), entry->port()) != HVServerInfo::kNotFound;
}

void HVServerList::linkFoundConnections(const YArray* servers)
{
    if (!servers || servers->count() == 0) return;
    YSmartPtr<YMutableSet> touched = YMutableSet::set();
    // Cloud entries by the machine they reach.
    std::unordered_map<std::u16string_view, YSmartPtr<HVCommonSettings>> cloudEntries;
    for (YSmartPtr<HVCommonSettings> entry : YForEach<HVCommonSettings>(entries_))
        if (entry && isCloudEntry(entry))
            if (YSmartPtr<YString> machine = entry->agentMachineUID())
                cloudEntries.try_emplace(hvServerListUnits(machine), entry);
    AddressIndex index = indexEntriesByAddress();
    for (YSmartPtr<HVServerInfo> server : YForEach<HVServerInfo>(servers)) {
        if (!server) continue;
        YSmartPtr<HVCommonSettings> cloudEntry;
        if (YSmartPtr<YString> machine = cloudEntries.empty() ? nullptr : server->cloudMachineUID())
            if (auto found = cloudEntries.find(hvServerListUnits(machine)); found != cloudEntries.end())
                cloudEntry = found->second;
        std::vector<uint64_t> candidates = cloudEntry ? std::vector<uint64_t>() : index.candidates(server);
        for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(server->connections())) {
            if (!offer) continue;
            if (cloudEntry) {
                YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "cloud match");
                offer->setLinkedServerUID(cloudEntry->serverUid());
                continue;
            }
            RFBServerSettings* linked = nullptr;
            for (uint64_t place : candidates) {
                auto* entry = static_cast<RFBServerSettings*>(entries_->objectAtIndex(place));
                if (hvServerListScannersOfferFits(entry, offer)) {
                    linked = entry;
                    break;
                }
            }
            if (linked) {
                for (YSmartPtr<YString> group : YForEach<YString>(linked->categories()))
                    if (group) touched->addObject(group);
            }
            offer->setLinkedServerUID(linked ? linked->serverUid().get() : nullptr);
        }
    }
    markEntriesFoundBy(false, servers, touched, index);
    refreshGroups(touched, true);
}

void HVServerList::markEntriesFoundBy(bool clearUnmatched, const YArray* servers, YMutableSet* touchedGroups)
{
    markEntriesFoundBy(clearUnmatched, servers, touchedGroups,
                       servers && servers->count() > 0 ? indexEntriesByAddress() : AddressIndex());
}

void HVServerList::markEntriesFoundBy(bool clearUnmatched, const YArray* servers, YMutableSet* touchedGroups,
                                      const AddressIndex& index)
{
    // The last matching computer of each entry, by the entry's place; `servers` holds them.
    std::vector<HVServerInfo*> found(entries_->count(), nullptr);
    for (YSmartPtr<HVServerInfo> server : YForEach<HVServerInfo>(servers)) {
        if (!server) continue;
        for (uint64_t place : index.candidates(server)) {
            auto* entry = static_cast<RFBServerSettings*>(entries_->objectAtIndex(place));
            for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(server->connections()))
                if (hvServerListScannersOfferFits(entry, offer)) {
                    found[place] = server;
                    break;
                }
        }
    }
    for (uint64_t i = 0; i < entries_->count(); ++i) {
        auto* entry = YCastPtr<RFBServerSettings>(entries_->objectAtIndex(i));
        if (!entry) continue;
        if (found[i]) {
            entry->setScannedServerInfo(found[i]);
        } else if (clearUnmatched && entry->agentMachineUID() && entry->scannedServerInfo()) {
            entry->setScannedServerInfo(nullptr);
        } else {
            continue;
        }
        if (touchedGroups) hvServerListScannersTouch(touchedGroups, entry);
    }
}

void HVServerList::refreshGroupMatches(const YString* groupUid, const YArray* servers)
{
    YSmartPtr<HVNetScannerStored> group = storedScannerWithUID(groupUid);
    if (!group) return;
    for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(serversInCategory(groupUid))) {
        if (!entry || entry->agentMachineUID()) continue;
        YSmartPtr<YString> address = entry->address();
        HVServerInfo* match = nullptr;
        for (YSmartPtr<HVServerInfo> server : YForEach<HVServerInfo>(servers))
            if (server && address && address->isEqual(server->host()) &&
                server->indexOfConnection(entry->connectionType(), entry->port()) != HVServerInfo::kNotFound) {
                match = server;
                break;
            }
        entry->setScannedServerInfo(match);
    }
    onScannerUpdated.call(this, group);
}

void HVServerList::learnHostAddresses(const YArray* servers)
{
    bool changed = false;
    for (YSmartPtr<HVServerInfo> server : YForEach<HVServerInfo>(servers)) {
        YSmartPtr<YString> host = server ? server->host() : nullptr;
        YSmartPtr<YString> addressText = server && server->address() ? server->address()->stringValue() : nullptr;
        if (!host || !addressText || addressText->isEqual(host)) continue;
        if (!hvServerListScannersIsLocalName(host)) {
            YLog(kHVServerListScannersTag, this, kYLogLevelDebug, "not learning the address of %s",
                 YUTF8OrEmpty(host));
            continue;
        }
        YSmartPtr<YArray> addresses = YArray::arrayWithObject(addressText);
        if (scannerSet_.learnHostAddresses(host, addresses)) changed = true;
    }
    if (changed) onHostAddressesChanged.call(this, resolvedHostAddresses());
}
