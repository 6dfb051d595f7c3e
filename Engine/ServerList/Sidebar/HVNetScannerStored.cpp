#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/NetScanner/HVNetScannerInet.h"

#include "Engine/ServerList/Sidebar/HVNetScannerText.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"

const YClassName HVNetScannerStored::kClassName = "HVNetScannerStored";

namespace {

bool hvNetScannerStoredScreenType(const YString* type)
{
    return netScannerTextIs(type, "connectionTypeVNC") || netScannerTextIs(type, "connectionTypeRDP") ||
           netScannerTextIs(type, "connectionTypeHVP");
}

// The entry is reached directly at its own address, so probing that address says whether it
// answers.
bool hvNetScannerStoredIsProbed(const RFBServerSettings* entry)
{
    return netScannerTextIs(entry->agentKind(), "agent.useAgentNone") && entry->address() &&
           hvNetScannerStoredScreenType(entry->connectionType()) && !entry->sshTunnelUID() &&
           !entry->valueForKey(netScannerText("rdpTsg.UID"));
}

} // namespace

YSmartPtr<HVNetScannerStored> HVNetScannerStored::create(HVServerList* owner, const YString* categoryUID,
                                                         const YString* categoryName)
{
    return YMake<HVNetScannerStored>(owner, categoryUID, categoryName);
}

HVNetScannerStored::HVNetScannerStored(HVServerList* owner, const YString* categoryUID, const YString* categoryName)
    : HVNetScanner(owner, categoryUID),
      categoryName_(categoryName ? const_cast<YString*>(categoryName) : netScannerText("").get())
{
    if (!categoryUID) {
        YSmartPtr<YGUID> guid = YGUID::guid();
        setUid(guid ? guid->string() : nullptr);
    }
}

void* HVNetScannerStored::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVNetScanner::cast(name);
}

YSmartPtr<YObject> HVNetScannerStored::copy() const
{
    return YMake<HVNetScannerStored>(owner(), uid(), categoryName_);
}

bool HVNetScannerStored::isAllServers() const
{
    return netScannerTextIs(uid(), kAllServersUID);
}

YSmartPtr<YString> HVNetScannerStored::type() const
{
    return netScannerText(kTypeStored);
}

YSmartPtr<YDictionary> HVNetScannerStored::scannerDictionary() const
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(netScannerText(kTypeStored), netScannerText(kType));
    if (uid()) dictionary->setObjectForKey(uid(), netScannerText(kStoredCategoryUID));
    if (categoryName_) dictionary->setObjectForKey(categoryName_, netScannerText(kStoredCategoryName));
    return dictionary;
}

YSmartPtr<YArray> HVNetScannerStored::servers()
{
    return owner() ? owner()->serversInCategory(uid()) : YArray::array();
}

bool HVNetScannerStored::canRefresh() const
{
    YSmartPtr<YArray> entries = const_cast<HVNetScannerStored*>(this)->servers();
    for (uint64_t i = 0; i < entries->count(); ++i) {
        auto* entry = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i));
        if (entry && hvNetScannerStoredScreenType(entry->connectionType())) return true;
    }
    return false;
}

bool HVNetScannerStored::hasServers() const
{
    if (!owner()) return false;
    return isAllServers() ? owner()->serverCount() > 0 : owner()->hasServersInCategory(uid());
}

bool HVNetScannerStored::isEditable() const
{
    return !isAllServers();
}

YSmartPtr<YArray> HVNetScannerStored::probeList() const
{
    YSmartPtr<YMutableArray> probes = YMutableArray::array();
    YSmartPtr<YArray> entries = const_cast<HVNetScannerStored*>(this)->servers();
    for (uint64_t i = 0; i < entries->count(); ++i) {
        auto* entry = YCastPtr<RFBServerSettings>(entries->objectAtIndex(i));
        if (!entry || !hvNetScannerStoredIsProbed(entry)) continue;
        YSmartPtr<YString> address = entry->address();
        YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(address);
        server->setName(address);
        YSmartPtr<YString> type = entry->connectionType();
        if (netScannerTextIs(type, "connectionTypeVNC"))
            server->addService(YNetScannerService::create(YNetScannerService::kRFB, entry->port(), false));
        else if (netScannerTextIs(type, "connectionTypeRDP"))
            server->addService(YNetScannerService::create(YNetScannerService::kPlainPort, entry->port(), false));
        probes->addObject(server);
    }
    return probes;
}

void HVNetScannerStored::configureScanner()
{
    dropLibraryScanner();
    adoptLibraryScanner(
        YNetScannerSubnet::initWithServers(probeList(), owner() ? owner()->resolvedHostAddresses() : nullptr));
}

YSmartPtr<HVNetScannerForm> HVNetScannerStored::emptyListForm(const YString* filter, int64_t shownCount)
{
    if (filter && filter->length() > 0)
        return HVNetScannerForm::messageForm(
            YLocalizedString("No computers matching '%1' have been found", nullptr)
                ->stringByReplacingOccurrencesOfString(netScannerText("%1"), filter));
    if (shownCount != 0) return nullptr;
    // A user group exists beside the built-in one, so with no entries at all only the built-in
    // group shows the main form, which tells a signed-in user where the cloud computers are.
    if (!isAllServers()) return HVNetScannerForm::messageForm(YLocalizedString("No computers in this group yet", nullptr));
    HVNetScannerInet* cloud = owner() ? owner()->cloudScanner() : nullptr;
    return HVNetScannerForm::formWithKey(netScannerText(cloud && cloud->isLoggedIn()
                                                            ? HVNetScannerForm::kStoredMainLoggedNoComputers
                                                            : HVNetScannerForm::kStoredMainNoComputers));
}

YSmartPtr<YObject> HVNetScannerStored::valueForKey(const YString* key) const
{
    return netScannerTextIs(key, kStoredCategoryName) ? categoryName_.get() : nullptr;
}

YResult HVNetScannerStored::setValueForKey(YObject* value, const YString* key)
{
    if (!netScannerTextIs(key, kStoredCategoryName)) return -1;
    categoryName_ = YCastPtr<YString>(value);
    return kYResultOK;
}

YSmartPtr<YMutableArray> HVNetScannerStored::formItems(const YString* kind, const YObject*)
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    if (isAllServers() || !netScannerTextIs(kind, kModel)) return items;
    addSectionHeader(items, YLocalizedString("Group Name", nullptr), 0, nullptr, nullptr);
    addString(items, netScannerText(kStoredCategoryName), nullptr, YLocalizedString("enter name", nullptr), true, false);
    return items;
}

YSmartPtr<YMutableArray> HVNetScannerStored::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    if (!categoryName_ || categoryName_->length() == 0)
        addValidateError(errors, this, netScannerText(kStoredCategoryName),
                         netScannerText("kNetScannerErrorCategoryName"));
    return errors;
}
