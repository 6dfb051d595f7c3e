/*
 * Builds the entry of a cloud computer and looks after its subsettings, one server entry for each
 * connection offered. Two things are kept: the array of offers, and a dictionary where a
 * subsetting lies under a key made from its connection's label. Subsettings are made on demand in
 * subsettingForConnection, and validate, subsettings and defaultSubsetting all go through it, so
 * even these calls may add to the dictionary and rename what they return. Copying and lookup by
 * key use only what is already kept.
 */
#include "Engine/ServerList/HVCloudSettings.h"

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVCloudSettings::kClassName = "HVCloudSettings";

YSmartPtr<HVCloudSettings> HVCloudSettings::createFromServerInfo(HVServerInfo* info, HVServerList* list)
{
    if (!info) return nullptr;
    YSmartPtr<HVCloudSettings> entry = YMake<HVCloudSettings>(info, list);
    YSmartPtr<YString> machine = info->cloudMachineUID();
    // Without a machine UID the server UID is null, not a bare "uid" that all such entries would
    // share.
    entry->setServerUid(machine ? YStr("uid")->stringByAppendingString(machine).get() : nullptr);
    entry->setName(info->name());
    entry->setAgentMachineUID(machine);
    entry->setScannedServerInfo(info);
    if (YSmartPtr<YArray> groups = info->groups(); groups && groups->count() > 0) entry->setCategories(groups);
    return entry;
}

HVCloudSettings::HVCloudSettings(const HVServerInfo* info, HVServerList* list)
    : list_(list), connections_(YMutableArray::array())
{
    if (info) connections_->addObjectsFromArray(info->connectionsForEntries());
}

HVCloudSettings::HVCloudSettings(const YDictionary* dictionary, const YArray* connections, HVServerList* list)
    : list_(list),
      connections_(connections ? YMutableArray::arrayWithArray(connections) : YMutableArray::array())
{
    // The copy keeps later changes to this entry out of the caller's dictionary, but the values in
    // it are still the same objects.
    setDictionary(dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary).get() : nullptr);
}

HVCloudSettings::~HVCloudSettings() = default;

void* HVCloudSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonSettings::cast(name);
}

YSmartPtr<YObject> HVCloudSettings::copy() const
{
    // The new entry starts with this one's subsettings, so the loop replaces each by a copy;
    // otherwise an edit in one entry would show in the other. Subsettings not made yet are
    // skipped, not created.
    YSmartPtr<HVCloudSettings> result = YMake<HVCloudSettings>(dictionary(), connections_, list_);
    for (YSmartPtr<HVServerInfoConnection> connection : YForEach<HVServerInfoConnection>(connections_)) {
        YSmartPtr<YString> key = subsettingsKey(connection);
        if (YSmartPtr<RFBServerSettings> subsetting = key ? subsettingForKey(key) : nullptr)
            result->setValueForKey(RFBServerSettings::copyOf(subsetting), key);
    }
    return result;
}

// Subsettings

YSmartPtr<YString> HVCloudSettings::subsettingsKey(const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> label = HVServerList::connectionLabel(connection);
    // A connection without a label has no key, and callers then treat it as having no subsetting.
    return label ? YStr("subsettings")->stringByAppendingString(label) : nullptr;
}

YSmartPtr<RFBServerSettings> HVCloudSettings::subsettingForKey(const YString* key) const
{
    return key ? YCast<RFBServerSettings>(valueForKey(key).get()) : nullptr;
}

YSmartPtr<RFBServerSettings> HVCloudSettings::subsettingForConnection(const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> key = subsettingsKey(connection);
    if (!key) return nullptr;
    YSmartPtr<RFBServerSettings> subsetting = subsettingForKey(key);
    if (!subsetting) {
        // Without a list only subsettings already kept can be returned.
        if (!list_) return nullptr;
        subsetting = list_->subsettingForConnection(agentMachineUID(), connection);
        if (!subsetting) return nullptr;
        // Kept at once, so that the next request gives the same object with any edits made to it.
        setValueForKey(subsetting, key);
    }
    // The computer's name is the cloud account's; the subsetting shows it whatever its file says.
    subsetting->setName(name());
    return subsetting;
}

void HVCloudSettings::removeSubsetting(const HVServerInfoConnection* connection)
{
    if (YSmartPtr<YString> key = subsettingsKey(connection)) setValueForKey(nullptr, key);
}

YSmartPtr<YMutableArray> HVCloudSettings::subsettings()
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    // Offers that yield no subsetting are left out, so positions in the result need not match
    // those in the connections.
    for (YSmartPtr<HVServerInfoConnection> connection : YForEach<HVServerInfoConnection>(connections_))
        if (YSmartPtr<RFBServerSettings> subsetting = subsettingForConnection(connection))
            result->addObject(subsetting);
    return result;
}

YSmartPtr<RFBServerSettings> HVCloudSettings::defaultSubsetting()
{
    // The type is the outer loop, so HVP wins wherever it stands: for offers VNC, RDP, HVP the
    // third is chosen. Only the chosen offer's subsetting is made, and the search ends there even
    // if that is null.
    for (const char* type : {"connectionTypeHVP", "connectionTypeVNC"})
        for (YSmartPtr<HVServerInfoConnection> connection : YForEach<HVServerInfoConnection>(connections_))
            if (connection && rfb_settings::sameText(connection->connectionType(), type))
                return subsettingForConnection(connection);
    return nullptr;
}

// Operations of every entry

YSmartPtr<YMutableArray> HVCloudSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    if (rfb_settings::isEmpty(name())) addValidateError(errors, this, YStr("name"), YStr("errorServerName"));
    for (YSmartPtr<RFBServerSettings> subsetting : YForEach<RFBServerSettings>(subsettings()))
        if (YSmartPtr<YMutableArray> found = subsetting->validate()) errors->addObjectsFromArray(found);
    return errors;
}

YSmartPtr<YString> HVCloudSettings::displayAddress() const
{
    return agentMachineUID();
}

YSmartPtr<YArray> HVCloudSettings::shortTypeLabels() const
{
    YSmartPtr<YMutableArray> labels = YMutableArray::array();
    YSmartPtr<HVServerInfo> info = scannedServerInfo();
    // An entry without a scanned record gives an empty array, not null.
    if (!info) return labels;
    if (info->hvpAvailable()) labels->addObject(YStr("VESK"));
    if (info->hvpFileTransfer()) labels->addObject(YStr("FT"));
    // Reads the record's full list of offers, not the narrower one this entry was built with.
    for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(info->connections())) {
        // HVP offers are skipped because the labels above already speak for them.
        if (!offer || rfb_settings::sameText(offer->connectionType(), "connectionTypeHVP")) continue;
        if (YSmartPtr<YString> label = HVServerList::connectionLabel(offer)) labels->addObject(label);
    }
    return labels;
}

YSmartPtr<YString> HVCloudSettings::effectiveHostOS() const
{
    YSmartPtr<HVServerInfo> info = scannedServerInfo();
    // A missing record and an unknown system word both end as "other", so the result is not null.
    YSmartPtr<YString> system = info ? rfb_settings::hostOSOfWord(info->os()) : nullptr;
    return system ? system : YStr("other");
}
