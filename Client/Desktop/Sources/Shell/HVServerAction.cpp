/*
 * Works out which actions the user is offered for the selected computers, as an ordered list of
 * named actions with their parameters. actionsForServers resolves the selection through the
 * dispatcher's server list, then either builds the list itself or hands a cloud computer to
 * addCloudActions. Both append through addAction, so the order of the calls is the order of the
 * result. Entries marked "isMenuOnly" come after the "_flex" entry when one computer is selected.
 * localizedTitle later turns an action's name and protocol into its visible text.
 */
#include "Client/Desktop/Sources/Shell/HVServerAction.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

#include <cstring>
#include <vector>

const YClassName HVServerAction::kClassName = "HVServerAction";

namespace {

const char* const kProtocolComment = "[Desktop] Server actions - action name; protocol name may follow";
const char* const kComment = "[Desktop] Server actions - action name";

// Makes a new dictionary on each call, so callers never share one. The extra entry is added only
// when both key and value are given.
YSmartPtr<YDictionary> menuOnly(const char* key = nullptr, YObject* value = nullptr)
{
    YSmartPtr<YMutableDictionary> extra = YMutableDictionary::dictionary();
    extra->setBoolForKey(true, YStr("isMenuOnly").get());
    if (key && value) extra->setObjectForKey(value, YStr(key).get());
    return extra;
}

// False for an entry that is not an RFBServerSettings and for one whose host system is unknown, so
// actions that depend on the system are then left out.
bool isHostOS(const HVCommonSettings* settings, const char* os)
{
    const RFBServerSettings* entry = YCastPtr<RFBServerSettings>(settings);
    YSmartPtr<YString> hostOS = entry ? entry->hostOS() : nullptr;
    return hostOS && hostOS->isEqualToString(YStr(os).get());
}

// The stored entry a found computer matches, or null.
YSmartPtr<HVCommonSettings> matchedStoredEntry(const HVCommonSettings* settings, HVServerList* list)
{
    // Null at every missing step: no scan result, no linked entry, or a link to an entry that is
    // not stored in the list.
    YSmartPtr<HVServerInfoConnection> offer = settings->scannedServerInfoConnection();
    YSmartPtr<YString> matched = offer ? offer->linkedServerUID() : nullptr;
    return matched ? list->storedServerWithUID(matched) : nullptr;
}

// The pointer is borrowed from the dispatcher, so the caller has to keep the dispatcher alive
// while using the list.
HVServerList* listOf(HVDispatcher* dispatcher)
{
    return dispatcher ? dispatcher->serverList() : nullptr;
}

YSmartPtr<YDictionary> protocolOf(const RFBServerSettings* entry)
{
    YSmartPtr<YMutableDictionary> protocol = YMutableDictionary::dictionary();
    protocol->setObjectForKey(entry->protocolName().get(), YStr("protocolName").get());
    return protocol;
}

// A cloud computer without a machine UID still gets its dictionary, only without the "machineUID"
// key.
YSmartPtr<YDictionary> machineOf(const HVCloudSettings* cloud, bool isMenuOnly = false)
{
    YSmartPtr<YMutableDictionary> machine = YMutableDictionary::dictionary();
    if (YSmartPtr<YString> uid = cloud->agentMachineUID()) machine->setObjectForKey(uid.get(), YStr("machineUID").get());
    if (isMenuOnly) machine->setBoolForKey(true, YStr("isMenuOnly").get());
    return machine;
}

// The subsettings of one kind, in the entry's order.
template <class Kind>
std::vector<YSmartPtr<RFBServerSettings>> subsettingsOf(const YArray* all)
{
    // The result has the common base type so that one loop form serves every kind. A caller that
    // needs more must cast back, as addCloudActions does for isAppleServer(). A null array gives
    // an empty result.
    std::vector<YSmartPtr<RFBServerSettings>> kind;
    for (uint64_t i = 0; all && i < all->count(); ++i)
        if (auto* entry = YCastPtr<Kind>(all->objectAtIndex(i))) kind.emplace_back(entry);
    return kind;
}

} // namespace

HVServerAction::HVServerAction(const YString* name, const YDictionary* parameters)
    : name_(const_cast<YString*>(name)), parameters_(const_cast<YDictionary*>(parameters))
{
}

HVServerAction::~HVServerAction() = default;

// Answers for this class's own name and leaves any other name to the base class.
void* HVServerAction::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVServerAction::description() const
{
    // Lists only the parameters' keys and not their values, and stays printable when the name is
    // null.
    const char* name = name_ ? name_->UTF8String() : "(null)";
    if (!parameters_) return YString::stringWithFormat("\n<HVServerAction: %s>", name);
    YSmartPtr<YString> keys = parameters_->allKeys()->description();
    return YString::stringWithFormat("\n<HVServerAction: %s; %s>", name, keys ? keys->UTF8String() : "(null)");
}

void HVServerAction::addAction(YMutableArray* list, const char* name, const YString* serverUID,
                               const YDictionary* extra)
{
    // The action always gets a dictionary, even an empty one. "serverUID" is left out when no UID
    // is given, as for actions on a whole selection.
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    if (serverUID) parameters->setObjectForKey(const_cast<YString*>(serverUID), YStr("serverUID").get());
    if (extra) parameters->addEntriesFromDictionary(extra);
    list->addObject(YMake<HVServerAction>(YStr(name).get(), parameters.get()).get());
}

YSmartPtr<YArray> HVServerAction::actionsForServers(const YArray* uids, uint32_t flags, HVDispatcher* dispatcher)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    // Holds a reference for the whole call, because servers below is a raw pointer obtained from
    // this dispatcher.
    YSmartPtr<HVDispatcher> owner = dispatcher ? YSmartPtr<HVDispatcher>(dispatcher) : HVDispatcher::instance();
    HVServerList* servers = listOf(owner);
    if (!uids || uids->count() == 0 || !servers) return list;
    // The same command has two meanings: in the list of all servers it deletes the entry, and
    // elsewhere it takes the entry out of the group.
    const char* remove = (flags & kFlagAllServers) ? "remove" : "removeFromGroup";
    // Several computers get only what works on them together. The UIDs are passed on as they are
    // and are not looked up here.
    if (uids->count() > 1) {
        YSmartPtr<YMutableDictionary> selection = YMutableDictionary::dictionary();
        selection->setObjectForKey(const_cast<YArray*>(uids), YStr("serverUIDs").get());
        addAction(list, "multiView", nullptr, selection);
        addAction(list, remove, nullptr, menuOnly("serverUIDs", const_cast<YArray*>(uids)));
        return list;
    }
    const YString* uid = YCastPtr<YString>(uids->objectAtIndex(0));
    YSmartPtr<HVCommonSettings> entry = uid ? servers->serverWithUID(uid) : nullptr;
    // A UID that the list does not know, or an object that is not a text, gives an empty list.
    if (!entry) return YMutableArray::array();
    const bool connected = owner->hasConnectionFor(uid);
    const bool stored = bool(servers->storedServerWithUID(uid));
    YSmartPtr<HVCommonSettings> foundEntry;
    // A found computer that is linked to a known entry is offered that entry's actions. entry then
    // becomes the match and foundEntry keeps the found one, but stored and connected still
    // describe the UID that was asked for. stored therefore stays false, and the match is not
    // offered for editing or removal.
    if (!stored) {
        YSmartPtr<HVServerInfoConnection> offer = entry->scannedServerInfoConnection();
        YSmartPtr<YString> matched = offer ? offer->linkedServerUID() : nullptr;
        if (YSmartPtr<HVCommonSettings> match = matched ? servers->serverWithUID(matched) : nullptr) {
            foundEntry = entry;
            entry = match;
        }
    }
    if (auto* cloud = YCastPtr<HVCloudSettings>(entry.get())) {
        const Selection selection{flags, stored, connected, foundEntry != nullptr};
        addCloudActions(list, cloud, selection);
        return list;
    }
    YSmartPtr<YMutableDictionary> protocol = YMutableDictionary::dictionary();
    // VNC can be observed, and has a curtain only on an Apple server. RDP gets neither. HVP can be
    // observed, and has a curtain only when its host system is "macosx".
    bool observe = false, curtain = false;
    const bool hvp = YCastPtr<HVPSettings>(entry.get()) != nullptr;
    if (const RFBSettings* vnc = YCastPtr<RFBSettings>(entry.get())) {
        curtain = vnc->isAppleServer();
        protocol->setObjectForKey(vnc->protocolName().get(), YStr("protocolName").get());
        observe = true;
    } else if (const RDPSettings* rdp = YCastPtr<RDPSettings>(entry.get())) {
        protocol->setObjectForKey(rdp->protocolName().get(), YStr("protocolName").get());
    } else if (hvp) {
        curtain = isHostOS(entry, "macosx");
        protocol->setObjectForKey(YCastPtr<HVPSettings>(entry.get())->protocolName().get(), YStr("protocolName").get());
        observe = true;
    }
    YSmartPtr<YString> entryUID = entry->serverUid();
    addAction(list, "control", entryUID, protocol);
    if (curtain) addAction(list, "curtain", entryUID, protocol);
    if (observe) addAction(list, "observe", entryUID, protocol);
    if (hvp) addAction(list, "fileTransfer", entryUID, nullptr);
    // A connected computer cannot be edited, duplicated or removed. Its list ends with "_flex".
    const bool editable = stored && !connected;
    if (editable) addAction(list, "edit", entryUID, nullptr);
    addAction(list, "_flex", nullptr, nullptr);
    // For a stored, unconnected HVP entry on "macosx" the full order is control, curtain, observe,
    // fileTransfer, edit, _flex, _separator, edit, duplicate, remove. The second edit is the one
    // for the menu.
    if (editable) {
        addAction(list, "_separator", nullptr, menuOnly());
        addAction(list, "edit", entryUID, menuOnly());
        addAction(list, "duplicate", entryUID, menuOnly());
        addAction(list, remove, entryUID, menuOnly("serverUIDs", const_cast<YArray*>(uids)));
    } else if (foundEntry) {
        addAction(list, "_separator", nullptr, menuOnly());
        // Uses the found computer's own UID and not the match's, because the new connection is to
        // be made for the computer that was found.
        addAction(list, "makeNewConnection", foundEntry->serverUid(), menuOnly());
    }
    return list;
}

// A cloud computer offers each of its ways in: the agent's own protocol first (only when its
// record says the agent takes remote control), then VNC, then RDP; then what goes through the
// cloud account.
void HVServerAction::addCloudActions(YMutableArray* list, HVCloudSettings* cloud, const Selection& selection)
{
    YSmartPtr<YMutableArray> all = cloud->subsettings();
    YSmartPtr<HVServerInfo> info = cloud->scannedServerInfo();
    YSmartPtr<RFBServerSettings> lastHVP;
    for (const YSmartPtr<RFBServerSettings>& hvp : subsettingsOf<HVPSettings>(all)) {
        // Remembered before the availability check, so file transfer further down can be offered
        // even when the agent does not take remote control.
        lastHVP = hvp;
        if (!info || !info->hvpAvailable()) continue;
        // No protocol is passed for the agent's own entries, so their titles stay plain, while the
        // VNC and RDP actions below carry their protocol's name.
        addAction(list, "control", hvp->serverUid(), nullptr);
        if (isHostOS(hvp, "macosx")) addAction(list, "curtain", hvp->serverUid(), nullptr);
        addAction(list, "observe", hvp->serverUid(), nullptr);
    }
    for (const YSmartPtr<RFBServerSettings>& vnc : subsettingsOf<RFBSettings>(all)) {
        YSmartPtr<YDictionary> protocol = protocolOf(vnc);
        addAction(list, "control", vnc->serverUid(), protocol);
        if (YCastPtr<RFBSettings>(vnc.get())->isAppleServer()) addAction(list, "curtain", vnc->serverUid(), protocol);
        addAction(list, "observe", vnc->serverUid(), protocol);
    }
    for (const YSmartPtr<RFBServerSettings>& rdp : subsettingsOf<RDPSettings>(all))
        addAction(list, "control", rdp->serverUid(), protocolOf(rdp));
    // Chat is the one action here that depends on the global cloud policy; the hub actions after
    // it are added regardless.
    if (HVGlobalPolicy::isCloudAllowed()) addAction(list, "chat", nullptr, machineOf(cloud));
    if (info && lastHVP && info->hvpFileTransfer()) addAction(list, "fileTransfer", lastHVP->serverUid(), nullptr);
    for (const char* hub : {"hubReports", "hubActions", "hubLaunchApps"}) addAction(list, hub, nullptr, machineOf(cloud));
    // This edit does not ask whether the entry is stored, while the menu's edit below does. Both
    // disappear while the computer is connected.
    if (!selection.found && !selection.connected) addAction(list, "edit", nullptr, machineOf(cloud));
    addAction(list, "_flex", nullptr, nullptr);
    addAction(list, "_separator", nullptr, menuOnly());
    if (selection.stored && !selection.connected) addAction(list, "edit", nullptr, machineOf(cloud, true));
    if (selection.stored) {
        // menuOnly() returns a read-only dictionary, so it is copied before the UID is added.
        YSmartPtr<YMutableDictionary> own = YMutableDictionary::dictionaryWithDictionary(menuOnly());
        own->setObjectForKey(YArray::arrayWithObject(cloud->serverUid().get()).get(), YStr("serverUIDs").get());
        // In the list of all servers the entry leaves the cloud account, hence a name other than
        // the "remove" used for ordinary entries.
        addAction(list, (selection.flags & kFlagAllServers) ? "removeFromCloud" : "removeFromGroup", nullptr, own);
    }
}

YSmartPtr<YString> HVServerAction::localizedTitle(const HVServerAction* action)
{
    // The last column says whether a protocol may follow the title. It also selects the comment
    // passed along with the text to be localized.
    static const struct {
        const char* name;
        const char* title;
        bool protocol;
    } kTitles[] = {
        {"observe", "Observe", true},
        {"control", "Control", true},
        {"curtain", "Curtain", true},
        {"multiView", "MultiView", false},
        {"chat", "Chat", false},
        {"fileTransfer", "File Transfer", false},
        {"hubReports", "Reports", false},
        {"hubActions", "Actions", false},
        {"hubLaunchApps", "Launch Apps", false},
        {"duplicate", "Duplicate", false},
        {"edit", "Edit", false},
        {"remove", "Remove", false},
        {"removeFromGroup", "Remove from Group", false},
        {"removeFromCloud", "Remove from Cloud", false},
        {"makeNewConnection", "Make new connection", false},
    };
    YString* name = action ? action->name() : nullptr;
    // No action or no name gives null. A name missing from the table, such as "_flex", is returned
    // unchanged at the end.
    if (!name) return nullptr;
    for (const auto& entry : kTitles) {
        if (!name->isEqualToString(YStr(entry.name).get())) continue;
        YSmartPtr<YString> title = YLocalizedString(entry.title, entry.protocol ? kProtocolComment : kComment);
        YSmartPtr<YString> protocol =
            entry.protocol && action->parameters() ? action->parameters()->stringForKey(YStr("protocolName").get())
                                                   : nullptr;
        // Without a protocol the title stands alone, as "Control". With the protocol name X it
        // reads "Control (X)".
        if (!protocol) return title;
        return YString::stringWithFormat("%s (%s)", title->UTF8String(), protocol->UTF8String());
    }
    return YSmartPtr<YString>(name);
}

bool HVServerAction::supportsObserve(const HVCommonSettings* settings, HVServerList* serverList)
{
    if (!settings) return false;
    // Keeps the dispatcher alive until the function returns, since list may point into it. It is
    // not needed when the caller brings its own list.
    YSmartPtr<HVDispatcher> shared = serverList ? nullptr : HVDispatcher::instance();
    HVServerList* list = serverList ? serverList : listOf(shared);
    const HVCommonSettings* tested = settings;
    YSmartPtr<HVCommonSettings> matched;
    // Only an entry that is not in the list is replaced by its stored match. Without a list or a
    // match, the given settings themselves are tested.
    if (list && list->indexOfServerWithUID(settings->serverUid()) == HVServerList::kNotFound)
        matched = matchedStoredEntry(settings, list);
    if (matched) tested = matched;
    if (auto* cloud = YCastPtr<HVCloudSettings>(tested)) {
        // One VNC or HVP way in is enough for a cloud computer. RDP alone gives false, in line
        // with the actions above, where RDP is never offered for observing.
        YSmartPtr<YMutableArray> all = const_cast<HVCloudSettings*>(cloud)->subsettings();
        return !subsettingsOf<RFBSettings>(all).empty() || !subsettingsOf<HVPSettings>(all).empty();
    }
    return YCastPtr<RFBSettings>(tested) || YCastPtr<HVPSettings>(tested);
}
