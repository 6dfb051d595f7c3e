// The computers of the user's cloud account: their entries, made anew from every machine list
// the cloud scanner delivers, and the subsettings of their connection offers, each read from
// and written to a ".hvsubsettings" pair of its own.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/HVServerListUnits.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

#include <unordered_map>

namespace {

const char* const kHVServerListCloudTag = "HVServerList";
// Added to a subsetting UID, this gives the key for both halves of a pair: the shared half in the
// entry file store and the device half in device storage. Pairs saved under one suffix are not
// found under another.
const char* const kHVServerListCloudSuffix = ".hvsubsettings";

// Ties the type text that connections carry to the short text used in labels and UIDs. A new row
// changes labels, UID parsing and file names together.
struct HVServerListCloudType {
    const char* type;
    // Becomes the second word of a UID, which is split at spaces, so it must not contain a space.
    const char* shortName;
    // This port is left out of labels and UIDs; a negative value means no port is written at all.
    int64_t defaultPort;
};

// The kinds of offer a label or a subsetting UID names; VESK shows no port.
constexpr HVServerListCloudType kHVServerListCloudTypes[] = {
    {"connectionTypeVNC", "VNC", 5900},
    {"connectionTypeRDP", "RDP", 3389},
    {"connectionTypeSSH", "SSH", 22},
    {"connectionTypeHVP", "VESK", -1},
};

// The result points into the constant table, so callers need not own it. A null connection or a
// type outside the table gives null, which callers treat as an offer without label or UID.
const HVServerListCloudType* hvServerListCloudTypeOf(const HVServerInfoConnection* connection)
{
    if (!connection) return nullptr;
    for (const HVServerListCloudType& kind : kHVServerListCloudTypes)
        if (rfb_settings::sameText(connection->connectionType(), kind.type)) return &kind;
    return nullptr;
}

// For VNC, 5900 gives false and 5901 gives true; VESK's -1 gives false whatever the port.
bool hvServerListCloudHasPort(const HVServerListCloudType& kind, int64_t port)
{
    return kind.defaultPort >= 0 && port != kind.defaultPort;
}

// A decimal port from 1 to 65535, digits only.
bool hvServerListCloudParsePort(const YString* text, int64_t* port)
{
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
    // The output port is left untouched on failure.
    if (!text || text->length() == 0 || text->length() > 5) return false;
    int64_t value = 0;
    for (uint64_t i = 0; i < text->length(); ++i) {
        YUniChar unit = text->characterAtIndex(i);
        if (unit < '0' || unit > '9') return false;
        value = value * 10 + (unit - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

YSmartPtr<YDictionary> hvServerListCloudDictionary(const YData* data)
{
    return data ? YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get()) : nullptr;
}

// Collects an entry's groups in a set shared by several calls, so that a group used by many
// entries is refreshed once at the end.
void hvServerListCloudAddGroups(YMutableSet* set, const HVCommonSettings* entry)
{
    for (YSmartPtr<YObject> group : YForEach<YObject>(entry->categories()))
        if (group) set->addObject(group);
}

// The offer a subsetting stands for: its type on its port.
YSmartPtr<HVServerInfoConnection> hvServerListCloudOfferOf(const RFBServerSettings* subsetting)
{
    return YMake<HVServerInfoConnection>(subsetting->connectionType(), subsetting->port(), 0, 0);
}

} // namespace

// Subsetting UIDs and labels

YSmartPtr<YString> HVServerList::connectionLabel(const HVServerInfoConnection* connection)
{
    const HVServerListCloudType* kind = hvServerListCloudTypeOf(connection);
    if (!kind) return nullptr;
    // VNC on 5900 reads "VNC", VNC on 5901 reads "VNC:5901", and VESK reads "VESK" on whatever
    // port.
    if (!hvServerListCloudHasPort(*kind, connection->port())) return YStr(kind->shortName);
    return YString::stringWithFormat("%s:%lld", kind->shortName, static_cast<long long>(connection->port()));
}

// Joins machine UID, short name and, where needed, port with single spaces: machine M gives "M
// RDP" for port 3389 and "M RDP 3390" for port 3390. Leaving out the default port keeps one
// spelling per offer, and so one file name.
YSmartPtr<YString> HVServerList::makeSubsettingUID(const YString* machineUid, const HVServerInfoConnection* connection)
{
    const HVServerListCloudType* kind = hvServerListCloudTypeOf(connection);
    if (!kind || rfb_settings::isEmpty(machineUid)) return nullptr;
    // SSH offers have no subsettings; their UID carries no port, like VESK's.
    bool withPort = kind->defaultPort >= 0 && !rfb_settings::sameText(connection->connectionType(), "connectionTypeSSH") &&
                    hvServerListCloudHasPort(*kind, connection->port());
    if (!withPort) return YString::stringWithFormat("%s %s", machineUid->UTF8String(), kind->shortName);
    return YString::stringWithFormat("%s %s %lld", machineUid->UTF8String(), kind->shortName,
                                     static_cast<long long>(connection->port()));
}

// The inverse of makeSubsettingUID: 0 on success, -1 on failure. Both outputs are optional and are
// written only after every check has passed, so a failed call leaves them as they were.
int HVServerList::parseSubsettingUID(const YString* uid, YSmartPtr<YString>* machineUid,
                                     YSmartPtr<HVServerInfoConnection>* connection)
{
    YSmartPtr<YArray> parts = uid ? uid->componentsSeparatedByString(YStr(" ")) : nullptr;
    // A machine UID containing a space cannot pass: "a b VNC" has three parts, but its second,
    // "b", names no kind.
    if (!parts || parts->count() < 2 || parts->count() > 3) return -1;
    YSmartPtr<YString> machine = parts->stringAtIndex(0);
    YSmartPtr<YString> name = parts->stringAtIndex(1);
    if (!isUsableUID(machine) || !name) return -1;
    const HVServerListCloudType* kind = nullptr;
    for (const HVServerListCloudType& candidate : kHVServerListCloudTypes)
        if (rfb_settings::sameText(name, candidate.shortName)) kind = &candidate;
    // SSH is in the table for its label, yet it is refused here. This is what makes
    // isSubsettingUID reject the SSH UIDs that makeSubsettingUID still builds.
    if (!kind || rfb_settings::sameText(name, "SSH")) return -1;
    // Starts from the port that the UID left out: "M VNC" yields 5900, while "M VESK" yields 0 as
    // a placeholder. A third part, as in "M VNC 5901", overwrites it.
    int64_t port = kind->defaultPort >= 0 ? kind->defaultPort : 0;
    if (parts->count() == 3 && !hvServerListCloudParsePort(parts->stringAtIndex(2), &port)) return -1;
    if (machineUid) *machineUid = machine;
    if (connection) *connection = YMake<HVServerInfoConnection>(YStr(kind->type), port, 0, 0);
    return 0;
}

bool HVServerList::isSubsettingUID(const YString* uid)
{
    return parseSubsettingUID(uid, nullptr, nullptr) == 0;
}

YSmartPtr<YString> HVServerList::subsettingFileName(const YString* machineUid, const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> uid = makeSubsettingUID(machineUid, connection);
    // Only a UID that parses back names a file: no SSH offer, no machine UID that reaches elsewhere.
    if (!uid || !isSubsettingUID(uid)) return nullptr;
    // For machine M and VNC on 5901 the name is "M VNC 5901.hvsubsettings".
    return uid->stringByAppendingString(YStr(kHVServerListCloudSuffix));
}

// Look-ups

bool HVServerList::isCloudEntry(const HVCommonSettings* settings) const
{
    return YCastPtr<HVCloudSettings>(settings) != nullptr;
}

// Returns the first entry whose machine UID matches exactly, or null. One match is enough because
// cloudMachinesReceived makes a single entry per machine.
YSmartPtr<HVCloudSettings> HVServerList::cloudServerWithMachineUID(const YString* machineUid) const
{
    if (!machineUid) return nullptr;
    for (YSmartPtr<HVCloudSettings> entry : YForEach<HVCloudSettings>(entries_)) {
        YSmartPtr<YString> machine = entry ? entry->agentMachineUID() : nullptr;
        if (machine && machine->isEqualToString(machineUid)) return entry;
    }
    return nullptr;
}

// Only the machine part of the UID decides; whether that computer still has the named offer is not
// checked here.
YSmartPtr<HVCloudSettings> HVServerList::cloudServerForSubsettingUID(const YString* uid) const
{
    YSmartPtr<YString> machine;
    if (parseSubsettingUID(uid, &machine, nullptr) != 0) return nullptr;
    return cloudServerWithMachineUID(machine);
}

YSmartPtr<RFBServerSettings> HVServerList::subsettingWithUID(const YString* uid, YSmartPtr<HVCloudSettings>* cloudEntry)
{
    YSmartPtr<YString> machine;
    YSmartPtr<HVServerInfoConnection> connection;
    if (parseSubsettingUID(uid, &machine, &connection) != 0) return nullptr;
    YSmartPtr<HVCloudSettings> entry = cloudServerWithMachineUID(machine);
    if (!entry) return nullptr;
    // Set as soon as the computer is found, before its offers are searched, so the caller can have
    // the entry even when no subsetting comes back.
    if (cloudEntry) *cloudEntry = entry;
    // A VESK UID carries no port: the computer's own offer under the same label gives it.
    YSmartPtr<YString> key = HVCloudSettings::subsettingsKey(connection);
    // Labels are compared rather than ports, so "M VESK", parsed with port 0, still finds the
    // computer's VESK offer and passes on its real port.
    for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(entry->connections()))
        if (offer && YEqualObjects(HVCloudSettings::subsettingsKey(offer), key)) return entry->subsettingForConnection(offer);
    // Reached when the computer has no offer under that label; the parsed connection then stands
    // in, with port 0 for a bare VESK UID.
    return entry->subsettingForConnection(connection);
}

// Subsetting files

YSmartPtr<RFBServerSettings> HVServerList::loadSubsetting(const YString* machineUid,
                                                          const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> name = subsettingFileName(machineUid, connection);
    if (!name || !entryFileStore()) return nullptr;
    // The shared half decides whether a subsetting exists: without it the device half is not even
    // read. The device half may be missing.
    YSmartPtr<YDictionary> shared = hvServerListCloudDictionary(entryFileStore()->contentsOfFile(name));
    if (!shared) return nullptr;
    // A file of another kind than its name says would hand out an entry of the wrong protocol.
    if (!YEqualObjects(shared->stringForKey(YStr("connectionType")), connection->connectionType())) {
        YLog(kHVServerListCloudTag, this, kYLogLevelWarn, "subsetting %s holds another connection type",
             name->UTF8String());
        return nullptr;
    }
    YSmartPtr<YDictionary> device =
        deviceStorage() ? hvServerListCloudDictionary(deviceStorage()->dataForKey(name)) : nullptr;
    YSmartPtr<RFBServerSettings> subsetting = RFBServerSettings::settingsWithDictionary(shared, device, false);
    if (!subsetting) return nullptr;
    subsetting->setCredentialStore(cloudKeychain());
    subsetting->setBool(true, YStr("settings.isSubsetting"));
    // The UID is derived from the arguments, as the file name was, so identity does not depend on
    // what the file holds.
    subsetting->setServerUid(makeSubsettingUID(machineUid, connection));
    // The file's name says which machine and offer it belongs to; a copied file that says
    // otherwise inside would be saved under another name.
    if (!YEqualObjects(subsetting->agentMachineUID(), machineUid)) subsetting->setAgentMachineUID(machineUid);
    // A VESK file name carries no port, so the number stored inside can differ from the current
    // offer's; the offer wins.
    if (subsetting->port() != connection->port()) subsetting->setPort(static_cast<int32_t>(connection->port()));
    return subsetting;
}

// Falls back to a fresh subsetting with default contents when loadSubsetting finds no usable file.
// Null is returned only for an offer that cannot have a subsetting, such as SSH. Nothing is
// written here; that is left to saveSubsetting.
YSmartPtr<RFBServerSettings> HVServerList::subsettingForConnection(const YString* machineUid,
                                                                   const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> uid = makeSubsettingUID(machineUid, connection);
    if (!uid || !isSubsettingUID(uid)) return nullptr;
    if (YSmartPtr<RFBServerSettings> loaded = loadSubsetting(machineUid, connection)) return loaded;
    YSmartPtr<RFBServerSettings> made =
        RFBServerSettings::cloudSettingsWithType(connection->connectionType(), YStr("subsetting"), machineUid);
    // The credential store, port, flag and UID are set as loadSubsetting sets them, so callers
    // need not know which path produced the object.
    made->setCredentialStore(cloudKeychain());
    made->setPort(static_cast<int32_t>(connection->port()));
    made->setBool(true, YStr("settings.isSubsetting"));
    made->setServerUid(uid);
    return made;
}

// Affects only a computer in the current list; a malformed UID or an unknown machine is silently
// ignored.
void HVServerList::dropCachedSubsetting(const YString* uid)
{
    YSmartPtr<YString> machine;
    YSmartPtr<HVServerInfoConnection> connection;
    if (parseSubsettingUID(uid, &machine, &connection) != 0) return;
    if (YSmartPtr<HVCloudSettings> entry = cloudServerWithMachineUID(machine)) entry->removeSubsetting(connection);
}

// The machine list

void HVServerList::cloudScannerDeliveredMachines(HVNetScannerInet*, bool listValid, YArray* machines)
{
    cloudMachinesReceived(listValid, machines);
}

void HVServerList::removeCloudEntries(YMutableSet* touchedGroups)
{
    // Runs from the end because removing an element moves the later ones down; an upward loop
    // would skip the next entry. The test precedes the decrement, so the unsigned index stops at 0
    // without wrapping.
    for (uint64_t i = entries_->count(); i-- > 0;) {
        auto* entry = YCastPtr<HVCloudSettings>(entries_->objectAtIndex(i));
        if (!entry) continue;
        // The groups and the index need the entry alive, so both steps come before the removal,
        // which may release the last reference to it.
        hvServerListCloudAddGroups(touchedGroups, entry);
        unindexEntry(entry);
        entries_->removeObjectAtIndex(i);
    }
}

// Replaces all cloud entries whatever listValid says; the flag is just stored and passed on. An
// empty list therefore leaves no cloud computers. Groups are gathered throughout and refreshed
// once, after the new entries are in.
void HVServerList::cloudMachinesReceived(bool listValid, const YArray* machines)
{
    cloudListValid_ = listValid;
    YSmartPtr<YMutableSet> touched = YMutableSet::set();
    // Collecting the old entries' groups first means that a group a computer has just left is
    // refreshed too.
    removeCloudEntries(touched);
    markEntriesFoundBy(true, machines, touched);
    touched->addObject(YStr(HVNetScannerStored::kAllServersUID));
    // One entry per machine: a later record of the same machine replaces the earlier one, so no
    // two entries share a UID.
    YSmartPtr<YMutableArray> made = YMutableArray::array();
    // Maps a machine UID to its index in the new array. The keys are copies of the text, so they
    // outlive each pass of the loop.
    std::unordered_map<std::u16string, uint64_t> places;
    for (YSmartPtr<HVServerInfo> machine : YForEach<HVServerInfo>(machines)) {
        YSmartPtr<YString> machineUid = machine ? machine->cloudMachineUID() : nullptr;
        if (!isUsableUID(machineUid)) {
            YLog(kHVServerListCloudTag, this, kYLogLevelDebug, "skipping a cloud record without a machine UID");
            continue;
        }
        YSmartPtr<HVCloudSettings> entry = HVCloudSettings::createFromServerInfo(machine, this);
        // The count is taken before the entry is added, so it equals the index the entry will get.
        // For records A, B, A the second A finds index 0 and replaces the first, leaving two
        // entries in the order A, B.
        if (auto [place, added] = places.try_emplace(std::u16string(hvServerListUnits(machineUid)), made->count());
            !added)
            made->replaceObjectAtIndex(place->second, entry);
        else
            made->addObject(entry);
    }
    touched->unionSet(addServers(made, false));
    refreshGroups(touched, true);
    refreshNearbyMatches();
    // Listeners are told after entries, groups and nearby matches are up to date, so they can
    // query the list from the callback.
    onCloudMachinesChanged.call(this, listValid);
    importOldSettingsIfNeeded();
}

// Saving

void HVServerList::saveCloudEntry(HVCloudSettings* entry)
{
    YSmartPtr<YString> uid = entry->serverUid();
    YLog(kHVServerListCloudTag, this, kYLogLevelDebug, "saveServer %s", uid ? uid->UTF8String() : "(null)");
    // The entry passed in may be an edited copy or the stored object itself, so the stored one is
    // looked up by UID and serves as the basis for comparison.
    auto* stored = YCastPtr<HVCloudSettings>(entryWithUID(uid));
    if (!stored) {
        YLog(kHVServerListCloudTag, this, kYLogLevelInfo, "cloud computer %s is gone, not saving",
             uid ? uid->UTF8String() : "(null)");
        return;
    }
    // Keeps the stored entry alive through the calls below, even if it leaves the list meanwhile.
    YSmartPtr<HVCloudSettings> held(stored);
    YSmartPtr<YString> name = entry->name();
    // Null stands for "unchanged" here and for the groups. If only the name was edited, the
    // scanner gets the new name and null groups; an entry edited in place compares equal to itself
    // and sends neither.
    YSmartPtr<YString> newName = YEqualObjects(name, stored->name()) ? nullptr : name;
    YSmartPtr<YArray> groups = entry->categories();
    YSmartPtr<YArray> newGroups = groups->isEqual(stored->categories()) ? nullptr : groups;
    // The cloud account renames and regroups the computer; its entry follows with the next list.
    if ((newName || newGroups) && cloudScanner())
        cloudScanner()->updateMachine(stored->agentMachineUID(), newName, newGroups);
    for (YSmartPtr<HVServerInfoConnection> connection : YForEach<HVServerInfoConnection>(entry->connections())) {
        YSmartPtr<RFBServerSettings> mine = entry->subsettingForConnection(connection);
        // The stored entry itself, edited in place, is compared with what its files hold.
        YSmartPtr<RFBServerSettings> theirs = stored == entry
                                                  ? subsettingForConnection(stored->agentMachineUID(), connection)
                                                  : stored->subsettingForConnection(connection);
        // An offer without a subsetting has nothing to save.
        if (!mine) continue;
        // Subsettings carry their computer's name, which the cloud keeps: a new name alone
        // leaves them as they were.
        YSmartPtr<RFBServerSettings> compared = theirs ? RFBServerSettings::copyOf(theirs) : nullptr;
        // The name is changed on a copy, since setting it on the original would alter the stored
        // entry's own subsetting.
        if (compared) compared->setName(mine->name());
        // With nothing to compare against, the subsetting counts as changed and is saved.
        if (!compared || !mine->isEqual(compared)) saveSubsetting(mine);
    }
}

// Files the subsetting under its own machine UID, type and port, and returns the result of storing
// the shared half. Without a usable name or a file store it stops before touching credentials or
// the cached copy.
YResult HVServerList::saveSubsetting(RFBServerSettings* subsetting)
{
    YSmartPtr<YString> machine = subsetting->agentMachineUID();
    YSmartPtr<HVServerInfoConnection> connection = hvServerListCloudOfferOf(subsetting);
    YSmartPtr<YString> name = subsettingFileName(machine, connection);
    YLog(kHVServerListCloudTag, this, kYLogLevelDebug, "saveSubsetting %s", name ? name->UTF8String() : "(null)");
    if (!name || !entryFileStore()) {
        YLog(kHVServerListCloudTag, this, kYLogLevelWarn, "not saving a subsetting without a usable UID");
        return kYResultInvalidArguments;
    }
    YSmartPtr<HVCloudSettings> entry = cloudServerWithMachineUID(machine);
    // Drops the copy the entry holds, so that it does not go on handing out the state from before
    // the save.
    if (entry) entry->removeSubsetting(connection);
    if (!subsetting->credentialStore()) subsetting->setCredentialStore(cloudKeychain());
    // Credentials are prepared and saved before either half is serialised, so any change this
    // makes to the subsetting reaches the stored data.
    subsetting->prepareCredentialsForSave();
    subsetting->saveCredentials();
    const YResult stored = entryFileStore()->storeData(subsetting->sharedKeysData(), name);
    if (stored != kYResultOK)
        YLog(kHVServerListCloudTag, this, kYLogLevelWarn, "failed to save subsetting %s", name->UTF8String());
    // The device half goes under the same name as the shared half, which is how loadSubsetting
    // pairs them again.
    if (deviceStorage()) deviceStorage()->setDataForKey(subsetting->deviceKeysData(), name);
    YSmartPtr<YMutableSet> touched = YMutableSet::setWithObject(YStr(HVNetScannerStored::kAllServersUID));
    // If the computer has left the list, its groups are unknown and only the group of all servers
    // is refreshed.
    if (entry) hvServerListCloudAddGroups(touched, entry);
    refreshGroups(touched, true);
    return stored;
}
