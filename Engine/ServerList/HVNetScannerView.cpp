#include "Engine/ServerList/HVNetScannerView.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

const YClassName HVNetScannerView::kClassName = "HVNetScannerView";

namespace {

// Which keys an order compares.
enum : unsigned {
    kHVNetScannerViewName = 1,
    kHVNetScannerViewAddress = 2,
    kHVNetScannerViewStatus = 4,
    kHVNetScannerViewOS = 8,
    kHVNetScannerViewProtocols = 16,
    kHVNetScannerViewAccount = 32,
    kHVNetScannerViewSearch = 64,
};

// The code points of the text, each case-folded when asked: comparing two such strings is the
// text comparison (ignoring case or not) of the two texts, and finding one in another is the
// search ignoring case.
std::u32string hvNetScannerViewCodePoints(const YString* text, bool fold)
{
    std::u32string out;
    if (!text) return out;
    const YUniChar* units = text->UTF16String();
    const uint64_t length = text->length();
    out.reserve(length);
    for (uint64_t i = 0; i < length;) {
        UChar32 c = units[i++];
        if (U16_IS_LEAD(c) && i < length && U16_IS_TRAIL(units[i])) c = U16_GET_SUPPLEMENTARY(c, units[i++]);
        out.push_back(static_cast<char32_t>(fold ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c));
    }
    return out;
}

int hvNetScannerViewCompare(const std::u32string& a, const std::u32string& b)
{
    int result = a.compare(b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

template <class T>
int hvNetScannerViewCompareValues(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

unsigned hvNetScannerViewKeysOfOrder(HVServerSortType type)
{
    switch (type) {
    case HVServerSortByName:
    case HVServerSortByAddress:
        return kHVNetScannerViewName | kHVNetScannerViewAddress;
    case HVServerSortByOnlineStatus:
        return kHVNetScannerViewName | kHVNetScannerViewAddress | kHVNetScannerViewStatus;
    case HVServerSortByOS:
        return kHVNetScannerViewName | kHVNetScannerViewAddress | kHVNetScannerViewStatus | kHVNetScannerViewOS;
    case HVServerSortByProtocols:
        return kHVNetScannerViewName | kHVNetScannerViewAddress | kHVNetScannerViewStatus |
               kHVNetScannerViewProtocols;
    case HVServerSortByUsername:
        return kHVNetScannerViewName | kHVNetScannerViewAddress | kHVNetScannerViewAccount;
    default:
        return 0;
    }
}

} // namespace

struct HVNetScannerView::Keys {
    YSmartPtr<HVCommonSettings> entry;
    unsigned filled = 0;
    std::u32string name;
    int addressRank = 1;
    uint32_t ipv4 = 0;
    std::u32string address;
    std::u32string machine;
    int statusRank = 0;
    std::u32string os;
    std::u32string protocols;
    bool hasAccount = false;
    std::u32string account;
    // Searched ignoring case; `searchable` is false for entries no search finds.
    bool searchable = true;
    std::u32string foldedAddress;
    std::u32string foldedMachine;
};

HVNetScannerView::HVNetScannerView() : servers_(YMutableArray::array()), search_(YString::string()) {}

HVNetScannerView::~HVNetScannerView() = default;

void* HVNetScannerView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVNetScannerView::setScanner(HVNetScanner* scanner)
{
    scanner_ = scanner;
    reload();
}

void HVNetScannerView::setSearchString(const YString* text)
{
    search_ = const_cast<YString*>(text);
    foldedSearch_ = hvNetScannerViewCodePoints(text, true);
    reload();
}

// Keys

void HVNetScannerView::fillKeys(Keys& keys, unsigned wanted) const
{
    const HVCommonSettings* entry = keys.entry;
    const auto* server = YCastPtr<RFBServerSettings>(entry);
    unsigned missing = wanted & ~keys.filled;
    if (missing & (kHVNetScannerViewName | kHVNetScannerViewSearch)) keys.name = hvNetScannerViewCodePoints(entry->name(), true);
    if (missing & (kHVNetScannerViewAddress | kHVNetScannerViewSearch)) {
        YSmartPtr<YString> address = server ? server->address() : nullptr;
        // A server entry's machine UID is the one its address names, as its accessor answers,
        // without the accessor's check for secret keys on every call.
        YSmartPtr<YString> machine =
            server ? HVCloudDomain::machineUIDForAddress(address) : entry->agentMachineUID();
        keys.machine = hvNetScannerViewCodePoints(machine, false);
        keys.address = hvNetScannerViewCodePoints(address, true);
        if (machine) {
            keys.addressRank = 5;
        } else if (server && address && YSocketAddress::parseIPv4(address, &keys.ipv4) == 0) {
            keys.addressRank = 2;
        } else {
            keys.addressRank = 1;
        }
        if (missing & kHVNetScannerViewSearch) {
            keys.searchable = !server || server->isScreenType() || !entry->connectionType() ||
                              entry->connectionType()->compareCString("connectionTypeUnknown", kYStringEncodingUTF8) == 0;
            keys.foldedAddress = server ? keys.address : std::u32string();
            keys.foldedMachine = YCastPtr<HVCloudSettings>(entry) ? hvNetScannerViewCodePoints(machine, true)
                                                                  : std::u32string();
        }
    }
    if (missing & kHVNetScannerViewStatus) {
        YSmartPtr<HVServerInfo> info = entry->scannedServerInfo();
        keys.statusRank = !info ? 0 : (info->isAvailable() ? 5 : 0) + (info->connections()->count() > 0 ? 1 : 0);
    }
    if (missing & kHVNetScannerViewOS) keys.os = hvNetScannerViewCodePoints(entry->hostOSDescription(), false);
    if (missing & kHVNetScannerViewProtocols) keys.protocols = hvNetScannerViewCodePoints(entry->shortTypeLabel(), false);
    if (missing & kHVNetScannerViewAccount) {
        YSmartPtr<YString> account = server ? server->accountName() : nullptr;
        keys.hasAccount = account != nullptr;
        keys.account = hvNetScannerViewCodePoints(account, false);
    }
    keys.filled |= wanted;
}

std::vector<HVNetScannerView::Keys>& HVNetScannerView::keysOf(const YArray* entries, unsigned wanted) const
{
    // One buffer serves every rebuild, so a large scanner's keys do not take fresh pages each time.
    std::vector<Keys>& keys = keys_;
    keys.clear();
    keys.reserve(entries ? entries->count() : 0);
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        auto* entry = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i));
        if (!entry) continue;
        keys.emplace_back();
        keys.back().entry = entry;
        fillKeys(keys.back(), wanted);
    }
    return keys;
}

// Comparing

int HVNetScannerView::compareKeys(const Keys& a, const Keys& b) const
{
    if (a.entry == b.entry) return 0;
    auto addressOrder = [&] {
        if (int rank = hvNetScannerViewCompareValues(a.addressRank, b.addressRank)) return rank;
        if (a.addressRank == 5) return hvNetScannerViewCompare(a.machine, b.machine);
        if (a.addressRank == 2) return hvNetScannerViewCompareValues(a.ipv4, b.ipv4);
        return hvNetScannerViewCompare(a.address, b.address);
    };
    auto nameOrder = [&] {
        if (int name = hvNetScannerViewCompare(a.name, b.name)) return name;
        return addressOrder();
    };
    auto statusOrder = [&] {
        if (int status = hvNetScannerViewCompareValues(b.statusRank, a.statusRank)) return status;
        return nameOrder();
    };
    int result = 0;
    switch (sortType_) {
    case HVServerSortByName:
        result = nameOrder();
        break;
    case HVServerSortByAddress:
        result = addressOrder();
        if (result == 0) result = hvNetScannerViewCompare(a.name, b.name);
        break;
    case HVServerSortByOnlineStatus:
        result = statusOrder();
        break;
    case HVServerSortByOS:
        result = hvNetScannerViewCompare(a.os, b.os);
        if (result == 0) result = statusOrder();
        break;
    case HVServerSortByProtocols:
        result = hvNetScannerViewCompare(a.protocols, b.protocols);
        if (result == 0) result = statusOrder();
        break;
    case HVServerSortByUsername:
        // Entries without an account name come first in either direction.
        if (a.hasAccount != b.hasAccount) return a.hasAccount ? 1 : -1;
        result = a.hasAccount ? hvNetScannerViewCompare(a.account, b.account) : 0;
        if (result == 0) result = nameOrder();
        break;
    default:
        return 0;
    }
    return descending_ ? -result : result;
}

int64_t HVNetScannerView::compareServers(const YObject* a, const YObject* b) const
{
    if (a == b) return 0;
    auto* first = YCastPtr<HVCommonSettings>(a);
    auto* second = YCastPtr<HVCommonSettings>(b);
    if (!first || !second) return 0;
    Keys left, right;
    left.entry = const_cast<HVCommonSettings*>(first);
    right.entry = const_cast<HVCommonSettings*>(second);
    unsigned wanted = hvNetScannerViewKeysOfOrder(sortType_);
    fillKeys(left, wanted);
    fillKeys(right, wanted);
    return compareKeys(left, right);
}

bool HVNetScannerView::matchesSearch(const YObject* entry) const
{
    if (foldedSearch_.empty()) return true;
    auto* settings = YCastPtr<HVCommonSettings>(entry);
    if (!settings) return false;
    Keys keys;
    keys.entry = const_cast<HVCommonSettings*>(settings);
    fillKeys(keys, kHVNetScannerViewSearch);
    return keysMatch(keys);
}

bool HVNetScannerView::keysMatch(const Keys& keys) const
{
    if (foldedSearch_.empty()) return true;
    if (!keys.searchable) return false;
    return keys.foldedAddress.find(foldedSearch_) != std::u32string::npos ||
           keys.name.find(foldedSearch_) != std::u32string::npos ||
           keys.foldedMachine.find(foldedSearch_) != std::u32string::npos;
}

// Reloading and sorting

void HVNetScannerView::sortInto(std::vector<Keys>& keys, YMutableArray* array) const
{
    // The keys are large: their places are sorted, not the keys themselves.
    std::vector<const Keys*> order;
    order.reserve(keys.size());
    for (const Keys& key : keys) order.push_back(&key);
    std::sort(order.begin(), order.end(), [this](const Keys* a, const Keys* b) { return compareKeys(*a, *b) < 0; });
    for (const Keys* key : order) array->addObject(key->entry);
}

void HVNetScannerView::reload()
{
    servers_->removeAllObjects();
    if (!scanner_) return;
    YSmartPtr<YArray> found = scanner_->servers();
    unsigned wanted = hvNetScannerViewKeysOfOrder(sortType_) | (foldedSearch_.empty() ? 0 : kHVNetScannerViewSearch);
    std::vector<Keys>& keys = keysOf(found, wanted);
    std::erase_if(keys, [this](const Keys& key) { return !keysMatch(key); });
    servers_ = YMutableArray::array();
    sortInto(keys, servers_);
    keys.clear();
}

bool HVNetScannerView::setSortType(HVServerSortType type, bool descending)
{
    sortType_ = type;
    descending_ = descending;
    if (servers_->count() < 2) return false;
    // The keys are taken afresh: an entry may have changed since the last reload.
    std::vector<Keys>& keys = keysOf(servers_, hvNetScannerViewKeysOfOrder(type));
    bool inOrder = true;
    for (size_t i = 1; inOrder && i < keys.size(); ++i) inOrder = compareKeys(keys[i - 1], keys[i]) <= 0;
    if (!inOrder) {
        servers_->removeAllObjects();
        sortInto(keys, servers_);
    }
    keys.clear();
    return !inOrder;
}
