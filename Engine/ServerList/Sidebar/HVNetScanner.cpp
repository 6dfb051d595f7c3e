#include "Engine/ServerList/Sidebar/HVNetScanner.h"

#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/HVNetScannerText.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"

const YClassName HVNetScanner::kClassName = "HVNetScanner";

namespace {

const char* const kHVNetScannerTag = "HVNetScanner";

struct HVNetScannerTypeName {
    const char* type;
    const char* displayName;
};

const HVNetScannerTypeName kHVNetScannerTypeNames[] = {
    {HVNetScanner::kTypeStored, "Stored"},
    {HVNetScanner::kTypeUnified, "Nearby Computers"},
    {HVNetScanner::kTypeBonjour, "Bonjour"},
    {HVNetScanner::kTypeLocalNetwork, "Local Network"},
    {HVNetScanner::kTypeNetBIOS, "NetBIOS"},
    {HVNetScanner::kTypeNetworkRange, "Network Range"},
    {HVNetScanner::kTypeNetworkNetmask, "Network Netmask"},
    {HVNetScanner::kTypeNetworkAddress, "Network Address"},
    {HVNetScanner::kTypeQC, "Quick Connect"},
};

// A host name's first label ("mac-mini.local" gives "mac-mini"); a numeric address, or a text
// whose only "." comes first, stays whole.
YSmartPtr<YString> hvNetScannerShortName(const YString* name)
{
    if (!name || YSocketAddress::addressWithString(name)) return const_cast<YString*>(name);
    const YRange dot = name->rangeOfString(netScannerText("."));
    if (dot.length == 0 || dot.location == 0) return const_cast<YString*>(name);
    return name->substringToIndex(dot.location);
}

void hvNetScannerAddService(HVServerInfo* info, YNetScannerService* service)
{
    switch (service->kind()) {
    case YNetScannerService::kRFB: {
        int32_t major = 0, minor = 0;
        if (auto* rfb = YCastPtr<YNetScannerServiceRFB>(service)) {
            major = rfb->majorVersion();
            minor = rfb->minorVersion();
        }
        info->addRFBConnection(service->port(), major, minor);
        break;
    }
    case YNetScannerService::kSSH:
        info->addConnection(netScannerText("connectionTypeSSH"), service->port());
        break;
    case YNetScannerService::kPlainPort:
        info->addConnection(netScannerText("connectionTypeRDP"), service->port());
        break;
    case YNetScannerService::kAgent:
        if (YSmartPtr<YDictionary> txt = service->txtRecord()) {
            info->setOs(txt->stringForKey(netScannerText("os")));
            info->setHvpAvailable(netScannerTextIs(txt->stringForKey(netScannerText("hvp")), "1"));
            info->setHvpFileTransfer(netScannerTextIs(txt->stringForKey(netScannerText("hvp_ft")), "1"));
        }
        info->addConnection(netScannerText("connectionTypeHVP"), service->port());
        break;
    default:
        // Apple Remote Desktop, Intel AMT and kinds this version does not know offer no connection.
        break;
    }
}

} // namespace

HVNetScanner::HVNetScanner(HVServerList* owner, const YString* uid)
    : owner_(owner), uid_(const_cast<YString*>(uid))
{
}

HVNetScanner::~HVNetScanner()
{
    invalidateDeliveryTimer();
    if (libraryScanner_) {
        libraryScanner_->stop();
        dropLibraryScanner();
    }
}

void* HVNetScanner::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModel::cast(name);
}

bool HVNetScanner::isEqual(const YObject* other) const
{
    const HVNetScanner* scanner = YCastPtr<HVNetScanner>(other);
    return scanner && YEqualObjects(uid_, scanner->uid_);
}

YSmartPtr<YString> HVNetScanner::description() const
{
    YSmartPtr<YString> type = this->type();
    const char* typeText = type ? type->UTF8String() : "(null)";
    const char* uidText = uid_ ? uid_->UTF8String() : "(null)";
    if (netScannerTextIs(type, kTypeLocalNetwork) || netScannerTextIs(type, kTypeNetBIOS)) {
        YSmartPtr<YString> iface = YCast<YString>(valueForKey(netScannerText("kNetScannerSubnetIface")).get());
        return YString::stringWithFormat("HVNetScanner: %s iface %s UID %s", typeText,
                                         iface ? iface->UTF8String() : "(null)", uidText);
    }
    return YString::stringWithFormat("HVNetScanner: %s UUID %s", typeText, uidText);
}

YSmartPtr<HVNetScanner> HVNetScanner::createWithType(const YString* type, HVServerList* owner)
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    if (type) dictionary->setObjectForKey(const_cast<YString*>(type), netScannerText(kType));
    return createWithDictionary(dictionary, owner);
}

YSmartPtr<HVNetScanner> HVNetScanner::createWithDictionary(const YDictionary* dictionary, HVServerList* owner)
{
    YSmartPtr<YString> type = dictionary ? dictionary->stringForKey(netScannerText(kType)) : nullptr;
    if (netScannerTextIs(type, kTypeStored))
        return HVNetScannerStored::create(owner, dictionary->stringForKey(netScannerText(kStoredCategoryUID)),
                                          dictionary->stringForKey(netScannerText(kStoredCategoryName)));
    return HVNetScannerLocal::create(dictionary, owner, nullptr);
}

YSmartPtr<HVNetScanner> HVNetScanner::createBonjour(HVServerList* owner)
{
    return createWithType(netScannerText(kTypeBonjour), owner);
}

YSmartPtr<HVNetScanner> HVNetScanner::createStored(HVServerList* owner, const YString* categoryUID,
                                                   const YString* categoryName)
{
    return HVNetScannerStored::create(owner, categoryUID, categoryName);
}

YSmartPtr<YString> HVNetScanner::displayNameForType(const YString* type)
{
    if (netScannerTextIs(type, kTypeInet)) return netScannerText("Halvane Cloud");
    for (const HVNetScannerTypeName& entry : kHVNetScannerTypeNames)
        if (netScannerTextIs(type, entry.type)) return YLocalizedString(entry.displayName, nullptr);
    return const_cast<YString*>(type);
}

void HVNetScanner::configureScanner() {}

void HVNetScanner::start()
{
    if (libraryScanner_ && libraryScanner_->isScanning()) return;
    configureScanner();
    if (libraryScanner_) libraryScanner_->start();
}

void HVNetScanner::stop()
{
    if (libraryScanner_) libraryScanner_->stop();
    pendingServers_ = nullptr;
}

void HVNetScanner::refresh()
{
    if (netScannerTextIs(type(), kTypeBonjour)) return;
    configureScanner();
    if (libraryScanner_) {
        libraryScanner_->rescan();
        return;
    }
    onStarted.call(this);
    onUpdated.call(this, YMutableArray::array());
    onFinished.call(this);
}

YSmartPtr<YString> HVNetScanner::detailText() const
{
    return netScannerText("");
}

bool HVNetScanner::isScanning() const
{
    return libraryScanner_ && libraryScanner_->isScanning();
}

YSmartPtr<YString> HVNetScanner::typeDisplayName() const
{
    return displayNameForType(type());
}

YSmartPtr<YString> HVNetScanner::name() const
{
    return typeDisplayName();
}

bool HVNetScanner::isEditable() const
{
    return true;
}

YSmartPtr<YObject> HVNetScanner::valueForKey(const YString*) const
{
    return nullptr;
}

YResult HVNetScanner::setValueForKey(YObject*, const YString*)
{
    return -1;
}

YSmartPtr<YMutableArray> HVNetScanner::validate()
{
    return YMutableArray::array();
}

void HVNetScanner::detach()
{
    invalidateDeliveryTimer();
    if (libraryScanner_) libraryScanner_->stop();
    dropLibraryScanner();
    onStarted.clear();
    onUpdated.clear();
    onFinished.clear();
}

void HVNetScanner::dropLibraryScanner()
{
    lastDelivery_ = 0;
    pendingServers_ = nullptr;
    if (!libraryScanner_) return;
    libraryScanner_->onStarted.removeTarget(this);
    libraryScanner_->onUpdated.removeTarget(this);
    libraryScanner_->onFinished.removeTarget(this);
    libraryScanner_ = nullptr;
}

void HVNetScanner::adoptLibraryScanner(YNetScanner* scanner)
{
    libraryScanner_ = scanner;
    if (!scanner) return;
    scanner->onStarted.add(this, &HVNetScanner::handleStarted);
    scanner->onUpdated.add(this, &HVNetScanner::handleUpdated);
    scanner->onFinished.add(this, &HVNetScanner::handleFinished);
}

// Events posted by a library scanner that has since been replaced are late news of a scan that
// no longer counts: they are dropped.
void HVNetScanner::handleStarted(YNetScanner* scanner)
{
    if (scanner != libraryScanner_) return;
    onStarted.call(this);
    lastDelivery_ = YNetScannerNow();
}

void HVNetScanner::handleUpdated(YNetScanner* scanner, YArray* servers)
{
    if (scanner != libraryScanner_ || onUpdated.count() == 0) return;
    YSmartPtr<YMutableArray> records = YMutableArray::array();
    for (uint64_t i = 0; servers && i < servers->count(); ++i) {
        YSmartPtr<YNetScannerServer> server = servers->objectAtIndexAs<YNetScannerServer>(i);
        YSmartPtr<HVServerInfo> info = server ? serverInfoForServer(server) : nullptr;
        if (info)
            records->addObject(info);
        else
            YLog(kHVNetScannerTag, this, kYLogLevelDebug, "skipped a result without name or address");
    }
    const double now = YNetScannerNow();
    if (now - lastDelivery_ > kDeliveryInterval) {
        lastDelivery_ = now;
        pendingServers_ = nullptr;
        onUpdated.call(this, records);
        return;
    }
    invalidateDeliveryTimer();
    deliveryTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVNetScanner::deliverDelayedTimerFired).get(),
                                            false, nullptr, kDeliveryInterval);
    pendingServers_ = records;
}

void HVNetScanner::handleFinished(YNetScanner* scanner)
{
    if (scanner != libraryScanner_) return;
    deliverPending();
    invalidateDeliveryTimer();
    onFinished.call(this);
}

void HVNetScanner::deliverPending()
{
    if (onUpdated.count() == 0 || !pendingServers_) return;
    YSmartPtr<YArray> servers = pendingServers_;
    lastDelivery_ = YNetScannerNow();
    pendingServers_ = nullptr;
    onUpdated.call(this, servers);
}

void HVNetScanner::deliverDelayedTimerFired(YTimer*)
{
    deliverPending();
}

void HVNetScanner::invalidateDeliveryTimer()
{
    if (deliveryTimer_) deliveryTimer_->invalidate();
    deliveryTimer_ = nullptr;
}

YSmartPtr<HVServerInfo> HVNetScanner::serverInfoForServer(YNetScannerServer* server)
{
    YSmartPtr<YString> name = server->bonjourServiceName();
    const bool fromService = name != nullptr;
    if (!name) name = server->netbiosName();
    if (!name) name = hvNetScannerShortName(server->displayName());
    YSmartPtr<YSocketAddress> address = server->firstAddress();
    YSmartPtr<YString> host = server->name();
    if (!host && address) host = address->stringValue();
    if (!name || !host) return nullptr;

    YSmartPtr<HVServerInfo> info = HVServerInfo::create(name, host);
    info->setAddress(address);
    info->setNameFromService(fromService);
    info->setResponded(server->answeredPing());
    YSmartPtr<YMutableArray> services = server->services();
    for (uint64_t i = 0; i < services->count(); ++i) {
        YSmartPtr<YNetScannerService> service = services->objectAtIndexAs<YNetScannerService>(i);
        if (service && service->isValid()) hvNetScannerAddService(info, service);
    }
    return info;
}
