#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"

#include "Engine/ServerList/Sidebar/HVNetScannerText.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"
#include "ZoduDideruz/NetScanner/YNetScannerUnion.h"

#include <bit>

const YClassName HVNetScannerLocal::kClassName = "HVNetScannerLocal";

namespace {

struct HVNetScannerLocalDefault {
    const char* key;
    int32_t kind; // 0 text, 1 bool, 2 integer
    const char* text;
    int32_t number;
};

const HVNetScannerLocalDefault kHVNetScannerLocalProbeDefaults[] = {
    {HVNetScannerLocal::kSubnetScanRFB, 1, nullptr, 1}, {HVNetScannerLocal::kSubnetRFBPort, 2, nullptr, 5900},
    {HVNetScannerLocal::kSubnetScanRDP, 1, nullptr, 1}, {HVNetScannerLocal::kSubnetRDPPort, 2, nullptr, 3389},
    {HVNetScannerLocal::kSubnetScanSSH, 1, nullptr, 1}, {HVNetScannerLocal::kSubnetSSHPort, 2, nullptr, 22},
};

const char* const kHVNetScannerLocalProbeKeys[] = {
    HVNetScannerLocal::kSubnetScanRFB, HVNetScannerLocal::kSubnetRFBPort, HVNetScannerLocal::kSubnetScanRDP,
    HVNetScannerLocal::kSubnetRDPPort, HVNetScannerLocal::kSubnetScanSSH, HVNetScannerLocal::kSubnetSSHPort,
};

YSmartPtr<YObject> hvNetScannerLocalDefaultValue(const HVNetScannerLocalDefault& entry)
{
    if (entry.kind == 0) return netScannerText(entry.text);
    if (entry.kind == 1) return YNumber::numberWithBool(entry.number != 0);
    return YNumber::numberWithInt(entry.number);
}

bool hvNetScannerLocalNonEmpty(const YString* text)
{
    return text && text->length() > 0;
}

// The message form of a localised text with every "%1" replaced by the filter.
YSmartPtr<HVNetScannerForm> hvNetScannerLocalMessage(const char* text, const YString* filter = nullptr)
{
    YSmartPtr<YString> message = YLocalizedString(text, nullptr);
    if (filter) message = message->stringByReplacingOccurrencesOfString(netScannerText("%1"), filter);
    return HVNetScannerForm::messageForm(message);
}

} // namespace

YSmartPtr<HVNetScannerLocal> HVNetScannerLocal::create(const YDictionary* dictionary, HVServerList* owner,
                                                       const YString* uid)
{
    YSmartPtr<HVNetScannerLocal> scanner = YMake<HVNetScannerLocal>(dictionary, owner, uid);
    if (netScannerTextIs(scanner->type(), kTypeUnified)) {
        scanner->setUid(netScannerText(kUnifiedUID));
        YSmartPtr<YNumber> stored =
            YAppSettings::numberForKey(YAppSettings::sharedSettings(), netScannerText(kUnifiedUseLAN));
        scanner->dictionary_->setObjectForKey(YNumber::numberWithBool(stored ? stored->boolValue() : true),
                                              netScannerText(kUnifiedUseLAN));
    } else if (!uid) {
        YSmartPtr<YGUID> guid = YGUID::guid();
        scanner->setUid(guid ? guid->string() : nullptr);
    }
    scanner->fillDefaults();
    return scanner;
}

HVNetScannerLocal::HVNetScannerLocal(const YDictionary* dictionary, HVServerList* owner, const YString* uid)
    : HVNetScanner(owner, uid),
      dictionary_(dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary)
                             : YMutableDictionary::dictionary())
{
}

void* HVNetScannerLocal::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVNetScanner::cast(name);
}

YSmartPtr<YObject> HVNetScannerLocal::copy() const
{
    return YMake<HVNetScannerLocal>(dictionary_, owner(), uid());
}

YSmartPtr<YString> HVNetScannerLocal::type() const
{
    return stringForKey(netScannerText(kType));
}

YSmartPtr<YObject> HVNetScannerLocal::valueForKey(const YString* key) const
{
    return key ? dictionary_->objectForKey(key) : nullptr;
}

YSmartPtr<YString> HVNetScannerLocal::stringValue(const char* key) const
{
    return stringForKey(netScannerText(key));
}

bool HVNetScannerLocal::isInterfaceType() const
{
    YSmartPtr<YString> type = this->type();
    return netScannerTextIs(type, kTypeLocalNetwork) || netScannerTextIs(type, kTypeNetBIOS);
}

void HVNetScannerLocal::fillDefaults()
{
    YSmartPtr<YString> type = this->type();
    auto fill = [&](const char* key, YObject* value) {
        if (!dictionary_->objectForKey(netScannerText(key))) dictionary_->setObjectForKey(value, netScannerText(key));
    };
    if (netScannerTextIs(type, kTypeNetworkRange)) {
        fill(kSubnetIPStart, netScannerText(""));
        fill(kSubnetIPEnd, netScannerText(""));
    } else if (netScannerTextIs(type, kTypeNetworkNetmask)) {
        fill(kSubnetIPMask, netScannerText(""));
        fill(kSubnetMaskBits, YNumber::numberWithInt(24));
    } else if (netScannerTextIs(type, kTypeNetworkAddress)) {
        fill(kSubnetIP, netScannerText(""));
    }
    if (netScannerTextIs(type, kTypeBonjour)) return;
    for (const HVNetScannerLocalDefault& entry : kHVNetScannerLocalProbeDefaults)
        fill(entry.key, hvNetScannerLocalDefaultValue(entry));
}

// ---- the library scanner

void HVNetScannerLocal::configureScanner()
{
    dropLibraryScanner();
    YSmartPtr<YString> type = this->type();
    YSmartPtr<YNetScanner> scanner;
    if (netScannerTextIs(type, kTypeBonjour)) {
        scanner = createBonjourScanner();
    } else if (netScannerTextIs(type, kTypeUnified)) {
        scanner = createUnifiedScanner();
    } else {
        YSmartPtr<YNetScannerSubnet> subnet =
            isInterfaceType() ? createInterfaceScanner(type, nullptr) : createTypedScanner(type);
        if (subnet) configureProbes(subnet);
        scanner = subnet;
    }
    adoptLibraryScanner(scanner);
}

YSmartPtr<YNetScannerSubnet> HVNetScannerLocal::createTypedScanner(const YString* type)
{
    if (netScannerTextIs(type, kTypeNetworkRange)) {
        YSmartPtr<YString> start = stringValue(kSubnetIPStart), end = stringValue(kSubnetIPEnd);
        return start && end ? YNetScannerSubnet::initWithRange(start, end) : nullptr;
    }
    if (netScannerTextIs(type, kTypeNetworkNetmask)) {
        YSmartPtr<YString> mask = stringValue(kSubnetIPMask);
        YSmartPtr<YNumber> bits = numberForKey(netScannerText(kSubnetMaskBits));
        return mask && bits ? YNetScannerSubnet::initWithSubnet(mask, bits->intValue()) : nullptr;
    }
    if (netScannerTextIs(type, kTypeNetworkAddress)) {
        YSmartPtr<YString> address = stringValue(kSubnetIP);
        return address ? YNetScannerSubnet::initWithHost(address) : nullptr;
    }
    return nullptr;
}

YSmartPtr<YNetScanner> HVNetScannerLocal::createBonjourScanner() const
{
    YSmartPtr<YNetScannerBonjour> scanner = YNetScannerBonjour::create();
    if (!scanner) return nullptr;
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    types->addObject(netScannerText("_rfb._tcp"));
    if (HVGlobalPolicy::isCloudAllowed()) types->addObject(netScannerText(kAgentServiceType));
    scanner->setServiceTypes(types);
    return scanner;
}

YSmartPtr<YDictionary> HVNetScannerLocal::ownerInterface(const YString* interfaceName) const
{
    return owner() && interfaceName ? owner()->networkInterfaceWithName(interfaceName) : nullptr;
}

bool HVNetScannerLocal::updateInterfaceAvailability()
{
    if (!isInterfaceType()) return false;
    YSmartPtr<YString> markKey = netScannerText(kSubnetIfaceUnavailable);
    if (ownerInterface(stringValue(kSubnetIface))) {
        if (!boolForKey(markKey)) return false;
        dictionary_->removeObjectForKey(markKey);
        return true;
    }
    dictionary_->setObjectForKey(YNumber::numberTrue(), markKey);
    return true;
}

int32_t HVNetScannerLocal::prefixLength(const YSocketAddress* netmask)
{
    if (!netmask || netmask->family() != kYSocketFamilyIPv4) return 0;
    return std::countl_one(netmask->ipv4HostOrder());
}

YSmartPtr<YNetScannerSubnet> HVNetScannerLocal::createInterfaceScanner(const YString* type,
                                                                       const YDictionary* description)
{
    updateInterfaceAvailability();
    YSmartPtr<YDictionary> found = description ? const_cast<YDictionary*>(description)
                                               : ownerInterface(stringValue(kSubnetIface)).get();
    if (!found) return nullptr;
    YSmartPtr<YSocketAddress> address =
        found->objectForKeyAs<YSocketAddress>(YNetIfaceList::key(YNetIfaceList::kAddress));
    if (!address || address->family() != kYSocketFamilyIPv4) return nullptr;
    const int32_t prefix =
        prefixLength(found->objectForKeyAs<YSocketAddress>(YNetIfaceList::key(YNetIfaceList::kNetmask)));
    YSmartPtr<YNetScannerSubnet> scanner = YNetScannerSubnet::initWithSubnet(address->stringValue(), prefix);
    const bool pings = netScannerTextIs(type, kTypeLocalNetwork);
    scanner->setUseICMP(pings);
    scanner->setUseNetBIOS(!pings);
    scanner->setUsePortScan(true, !pings);
    scanner->setResolveHostNames(pings);
    return scanner;
}

void HVNetScannerLocal::configureProbes(YNetScannerSubnet* scanner) const
{
    scanner->setProbeRFB(false, 0);
    scanner->setProbeSSH(false, 0);
    scanner->setProbeRDP(false, 0);
    scanner->setProbeAMT(false, 0);
    scanner->setProbeRFB(boolForKey(netScannerText(kSubnetScanRFB)), intForKey(netScannerText(kSubnetRFBPort)));
    scanner->setProbeRDP(boolForKey(netScannerText(kSubnetScanRDP)), intForKey(netScannerText(kSubnetRDPPort)));
}

YSmartPtr<YNetScanner> HVNetScannerLocal::createUnifiedScanner()
{
    if (!bonjourScanner_) bonjourScanner_ = createBonjourScanner();
    YSmartPtr<YMutableArray> members = YMutableArray::array();
    if (bonjourScanner_) members->addObject(bonjourScanner_);
    bool scansInterface = false;
    YSmartPtr<YNetIfaceList> list = boolForKey(netScannerText(kUnifiedUseLAN)) ? YNetIfaceList::create() : nullptr;
    YSmartPtr<YMutableArray> interfaces = list ? list->interfaces(false) : YMutableArray::array();
    for (uint64_t i = 0; i < interfaces->count(); ++i) {
        YSmartPtr<YDictionary> description = interfaces->objectAtIndexAs<YDictionary>(i);
        YSmartPtr<YSocketAddress> address =
            description ? description->objectForKeyAs<YSocketAddress>(YNetIfaceList::key(YNetIfaceList::kAddress))
                        : nullptr;
        if (!address) continue;
        if (list->exclusionForInterfaceName(description->stringForKey(YNetIfaceList::key(YNetIfaceList::kName))))
            continue;
        if (!address->isPrivate()) continue;
        YSmartPtr<YNetScannerSubnet> scanner = createInterfaceScanner(netScannerText(kTypeNetBIOS), description);
        if (!scanner) continue;
        configureProbes(scanner);
        members->addObject(scanner);
        scansInterface = true;
    }
    // Without a private network the union still holds a subnet scanner, so its events come as
    // with one.
    if (!scansInterface && boolForKey(netScannerText(kUnifiedUseLAN)))
        members->addObject(YNetScannerSubnet::initWithServers(YArray::array(), nullptr));
    return YMake<YNetScannerUnion>(members);
}

// ---- what the sidebar shows

bool HVNetScannerLocal::isAvailable()
{
    if (!libraryScanner()) configureScanner();
    YSmartPtr<YNetScanner> scanner = libraryScanner();
    if (isInterfaceType() && !ownerInterface(stringValue(kSubnetIface))) return false;
    return scanner && scanner->isAvailable();
}

bool HVNetScannerLocal::canRefresh() const
{
    YSmartPtr<YString> type = this->type();
    if (netScannerTextIs(type, kTypeBonjour)) return false;
    if (netScannerTextIs(type, kTypeUnified)) return boolForKey(netScannerText(kUnifiedUseLAN));
    return true;
}

YSmartPtr<YString> HVNetScannerLocal::interfaceDisplayName(const YString* interfaceName) const
{
    if (!interfaceName || !owner()) return const_cast<YString*>(interfaceName);
    YSmartPtr<YDictionary> description = ownerInterface(interfaceName);
    YSmartPtr<YString> friendly =
        description ? description->stringForKey(YNetIfaceList::key(YNetIfaceList::kFriendlyName)) : nullptr;
    if (friendly) return friendly;
    return const_cast<YString*>(interfaceName);
}

YSmartPtr<YString> HVNetScannerLocal::shownInterfaceName() const
{
    YSmartPtr<YString> friendly = stringValue(kSubnetIfaceFriendlyName);
    return friendly ? friendly : interfaceDisplayName(stringValue(kSubnetIface));
}

YSmartPtr<YString> HVNetScannerLocal::name() const
{
    if (!isInterfaceType()) return typeDisplayName();
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendString(typeDisplayName());
    text->appendString(netScannerText(" - "));
    text->appendString(shownInterfaceName());
    return text;
}

YSmartPtr<YString> HVNetScannerLocal::detailText() const
{
    YSmartPtr<YString> type = this->type();
    YSmartPtr<YMutableString> text = YMutableString::string();
    if (isInterfaceType()) {
        text->appendString(shownInterfaceName());
        YSmartPtr<YDictionary> description = ownerInterface(stringValue(kSubnetIface));
        if (!description) {
            text->appendString(netScannerText(" ("));
            text->appendString(YLocalizedString("unavailable", nullptr));
            text->appendString(netScannerText(")"));
            return text;
        }
        YSmartPtr<YSocketAddress> address =
            description->objectForKeyAs<YSocketAddress>(YNetIfaceList::key(YNetIfaceList::kAddress));
        YSmartPtr<YSocketAddress> netmask =
            description->objectForKeyAs<YSocketAddress>(YNetIfaceList::key(YNetIfaceList::kNetmask));
        if (address && netmask) text->appendFormat(" %s/%d", address->stringValue()->UTF8String(), prefixLength(netmask));
    } else if (netScannerTextIs(type, kTypeNetworkRange)) {
        YSmartPtr<YString> start = stringValue(kSubnetIPStart), end = stringValue(kSubnetIPEnd);
        if (hvNetScannerLocalNonEmpty(start) && hvNetScannerLocalNonEmpty(end)) {
            text->appendString(start);
            text->appendString(netScannerText(" - "));
            text->appendString(end);
        }
    } else if (netScannerTextIs(type, kTypeNetworkNetmask)) {
        YSmartPtr<YString> mask = stringValue(kSubnetIPMask);
        if (hvNetScannerLocalNonEmpty(mask) && numberForKey(netScannerText(kSubnetMaskBits))) {
            text->appendString(mask);
            text->appendFormat("/%d", intForKey(netScannerText(kSubnetMaskBits)));
        }
    } else if (netScannerTextIs(type, kTypeNetworkAddress)) {
        text->appendString(stringValue(kSubnetIP));
    }
    return text;
}

YSmartPtr<HVNetScannerForm> HVNetScannerLocal::emptyListForm(const YString* filter, int64_t)
{
    if (netScannerTextIs(type(), kTypeBonjour)) return hvNetScannerLocalMessage("No bonjour computers have been found");
    if (isInterfaceType() && boolForKey(netScannerText(kSubnetIfaceUnavailable)))
        return hvNetScannerLocalMessage("Network interface is unavailable");
    if (hvNetScannerLocalNonEmpty(filter))
        return hvNetScannerLocalMessage("No computers matching '%1' have been found", filter);
    if (isScanning()) return hvNetScannerLocalMessage("Scanning...");
    return hvNetScannerLocalMessage("No computers have been found");
}

YSmartPtr<YArray> HVNetScannerLocal::servers()
{
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    auto append = [&](HVServerInfo* info, HVServerInfoConnection* offer, bool several) {
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsFromScan(info, offer, several);
        if (!entry) return;
        if (owner()) entry->setCredentialStore(owner()->credentialStore());
        entries->addObject(entry);
    };
    for (uint64_t i = 0; i < foundServers_->count(); ++i) {
        YSmartPtr<HVServerInfo> info = foundServers_->objectAtIndexAs<HVServerInfo>(i);
        if (!info) continue;
        YSmartPtr<YArray> offers = info->connectionsForEntries();
        for (uint64_t j = 0; j < offers->count(); ++j)
            append(info, offers->objectAtIndexAs<HVServerInfoConnection>(j), offers->count() > 1);
        if (offers->count() == 0) append(info, nullptr, false);
    }
    for (uint64_t i = 0; previousEntries_ && i < entries->count(); ++i) {
        auto* entry = static_cast<HVCommonSettings*>(entries->objectAtIndex(i));
        for (uint64_t j = 0; j < previousEntries_->count(); ++j) {
            auto* old = static_cast<HVCommonSettings*>(previousEntries_->objectAtIndex(j));
            if (YEqualObjects(old->scannedServerInfo(), entry->scannedServerInfo()) &&
                YEqualObjects(old->scannedServerInfoConnection(), entry->scannedServerInfoConnection()))
                entry->setServerUid(old->serverUid());
        }
    }
    previousEntries_ = entries;
    return entries;
}

// ---- the settings model

void HVNetScannerLocal::setOrRemove(YObject* value, const char* key)
{
    if (value)
        dictionary_->setObjectForKey(value, netScannerText(key));
    else
        dictionary_->removeObjectForKey(netScannerText(key));
}

void HVNetScannerLocal::setInterface(YObject* value)
{
    if (!value) {
        setOrRemove(nullptr, kSubnetIface);
        setOrRemove(nullptr, kSubnetIfaceFriendlyName);
        return;
    }
    if (YEqualObjects(value, valueForKey(netScannerText(kSubnetIface)))) return;
    setOrRemove(value, kSubnetIface);
    auto* name = YCastPtr<YString>(value);
    setOrRemove(name ? interfaceDisplayName(name).get() : nullptr, kSubnetIfaceFriendlyName);
    setOrRemove(nullptr, kSubnetIfaceUnavailable);
}

YResult HVNetScannerLocal::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    if (YSmartPtr<YNetScanner> scanner = libraryScanner(); scanner && scanner->isScanning()) {
        scanner->stop();
        handleFinished(scanner);
    }
    if (netScannerTextIs(key, kSubnetIface)) {
        setInterface(value);
    } else {
        setOrRemove(value, key->UTF8String());
        if (netScannerTextIs(key, kUnifiedUseLAN)) {
            if (YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings()) {
                settings->setOrRemoveObjectForKey(value, key);
                settings->synchronize();
            }
        }
    }
    fillDefaults();
    return kYResultOK;
}

void HVNetScannerLocal::addMainKeys(YMutableArray* items) const
{
    YSmartPtr<YString> type = this->type();
    items->addObject(netScannerText(kType));
    if (isInterfaceType()) {
        items->addObject(netScannerText(kSubnetIface));
    } else if (netScannerTextIs(type, kTypeNetworkRange)) {
        items->addObject(netScannerText(kSubnetIPStart));
        items->addObject(netScannerText(kSubnetIPEnd));
    } else if (netScannerTextIs(type, kTypeNetworkNetmask)) {
        items->addObject(netScannerText(kSubnetIPMask));
        items->addObject(netScannerText(kSubnetMaskBits));
    } else if (netScannerTextIs(type, kTypeNetworkAddress)) {
        items->addObject(netScannerText(kSubnetIP));
    }
}

void HVNetScannerLocal::addProbeKeys(YMutableArray* items) const
{
    for (const char* key : kHVNetScannerLocalProbeKeys)
        items->addObject(netScannerText(key));
}

YSmartPtr<YMutableArray> HVNetScannerLocal::formItems(const YString* kind, const YObject*)
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    const bool bonjour = netScannerTextIs(type(), kTypeBonjour);
    if (netScannerTextIs(type(), kTypeUnified)) {
        addSectionHeader(items, YLocalizedString("Settings", nullptr), 0, nullptr, nullptr);
        addBool(items, netScannerText(kUnifiedUseLAN), YLocalizedString("Use LAN scanner", nullptr), false);
    } else if (netScannerTextIs(kind, kModel)) {
        addSectionHeader(items, YLocalizedString("Scanner Settings", nullptr), 0, nullptr, nullptr);
        addMainKeys(items);
        if (!bonjour) {
            addSectionHeader(items, YLocalizedString("Scan Parameters", nullptr), 0, nullptr, nullptr);
            addProbeKeys(items);
        }
    } else if (netScannerTextIs(kind, kModelMainParams)) {
        addMainKeys(items);
    } else if (netScannerTextIs(kind, kModelAdditionalParams) && !bonjour) {
        addProbeKeys(items);
    }
    return items;
}

YSmartPtr<YMutableArray> HVNetScannerLocal::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    YSmartPtr<YString> type = this->type();
    auto requireText = [&](const char* key, const char* error) {
        if (!hvNetScannerLocalNonEmpty(stringValue(key)))
            addValidateError(errors, this, netScannerText(key), netScannerText(error));
    };
    if (netScannerTextIs(type, kTypeNetworkRange)) {
        requireText(kSubnetIPStart, "kNetScannerErrorIPStart");
        requireText(kSubnetIPEnd, "kNetScannerErrorIPEnd");
    } else if (netScannerTextIs(type, kTypeNetworkNetmask)) {
        requireText(kSubnetIPMask, "kNetScannerErrorIPMask");
        YSmartPtr<YNumber> bits = numberForKey(netScannerText(kSubnetMaskBits));
        if (!bits || bits->intValue() < 8 || bits->intValue() > 32)
            addValidateError(errors, this, netScannerText(kSubnetMaskBits), netScannerText("kNetScannerErrorMaskBits"));
    } else if (netScannerTextIs(type, kTypeNetworkAddress)) {
        requireText(kSubnetIP, "kNetScannerErrorIP");
    }
    return errors;
}
