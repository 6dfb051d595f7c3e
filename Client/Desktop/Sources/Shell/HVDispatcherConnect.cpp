// Opening and reusing sessions: the connect operations, the rule that brings an open session of
// the same server forward instead of opening a second one, the session flags, scanned entries
// matched against stored ones, and the queries about open sessions.

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

// Opens, reuses, starts and ends sessions, and answers queries about them, over one shared list,
// connections_, kept in opening order. A connect request first looks for an open session with the
// same UID; failing that, the entry is copied into a new record, which goes through establish.
// There invalid settings and a missing RDP login can each park the session under an awaiting flag,
// and only then does startSession make the connection. A parked session continues through
// settingsEditorReady or startWithRDPCredentials. Any of these steps may drop the record, so code
// that uses a record after them holds its own reference.
const char* const kHVDispatcherConnectTag = "Dispatcher";

// Null equals nothing here, not even another null. Entries without a UID therefore never match
// each other, and looking up a null UID finds no session.
bool sameText(const YString* a, const YString* b)
{
    return a && b && a->isEqualToString(b);
}

// Null and zero length count the same, so a login value that was never set and one that was
// cleared both make askRDPCredentialsFirst ask.
bool isEmptyText(const YString* text)
{
    return !text || text->length() == 0;
}

// Accepts null settings and gives null for them, which sameText then treats as no match, so
// callers need no check of their own before comparing.
YSmartPtr<YString> uidOf(const HVCommonSettings* settings)
{
    return settings ? settings->serverUid() : nullptr;
}

// The entry a session works on now: the session's own copy once it has one, else the entry the
// server connection was made with.
YSmartPtr<RFBServerSettings> currentSettings(HVServerConnection* serverConnection)
{
    // The result is null until the server connection has a remote connection. reactivateConnection
    // relies on this: it then compares the UID of the server connection's entry instead.
    HVRemoteConnection* session = serverConnection ? serverConnection->remoteConnection() : nullptr;
    return session ? session->settingsCopy() : nullptr;
}

// The recent-connections item of an entry: its name, with the address it is reached at in
// brackets when it has one.
YSmartPtr<YDictionary> recentItemOf(const HVCommonSettings* entry, const YString* uid, bool live)
{
    // An entry named "Office" whose display address is "pc7" gives "Office (pc7)"; one with an
    // empty address gives just "Office", and one without a name starts from empty text.
    YSmartPtr<YString> name = entry->name();
    std::string text = name ? name->UTF8String() : "";
    const auto* address = YCastPtr<RFBServerSettings>(entry);
    // Whether there is an address is decided on the raw address, but the text shown is the display
    // form. An entry that is not an RFBServerSettings has no address to ask for and keeps the bare
    // name.
    YSmartPtr<YString> shown = address && address->address() && address->address()->length() > 0
                                   ? address->displayAddress()
                                   : nullptr;
    if (shown) text += std::string(" (") + shown->UTF8String() + ")";
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YString::stringWithUTF8String(text.c_str()).get(), YStr("name").get());
    item->setObjectForKey(const_cast<YString*>(uid), YStr("serverUID").get());
    item->setObjectForKey(YNumber::numberWithBool(live).get(), YStr("isLive").get());
    return YSmartPtr<YDictionary>(item.get());
}

} // namespace

YSmartPtr<HVCommonSettings> HVDispatcher::matchedStoredEntry(const HVCommonSettings* settings) const
{
    // An entry that is stored under its own UID gives null at once: it is to be used as it is, not
    // replaced by another one. Only a found computer gets as far as the link lookup.
    if (!settings || !serverList_ || serverList_->storedServerWithUID(uidOf(settings))) return nullptr;
    YSmartPtr<HVServerInfoConnection> offer = settings->scannedServerInfoConnection();
    // The link is held by the scanner's offer, not by the entry. It names a UID that must still be
    // looked up, since the list may hold no stored entry under it; the result is then null, as it
    // is without a link.
    YSmartPtr<YString> matched = offer ? offer->linkedServerUID() : nullptr;
    YSmartPtr<HVCommonSettings> stored = matched ? serverList_->storedServerWithUID(matched) : nullptr;
    if (stored)
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "not stored, have matched stored with UID %s.",
             matched->UTF8String());
    return stored;
}

bool HVDispatcher::supportsObserve(const HVCommonSettings* settings) const
{
    return HVServerAction::supportsObserve(settings, serverList_);
}

YSmartPtr<RFBServerSettings> HVDispatcher::createServerSettings(const YString* type, const YString* name,
                                                                const YString* address)
{
    YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(type, name, address);
    // Secrets of the new entry are read and written through the same store as those of the list's
    // entries. Without a server list the entry keeps whatever store it was made with.
    if (settings && serverList_) settings->setCredentialStore(serverList_->credentialStore());
    return settings;
}

// A cloud computer has no network address of its own here: its machine UID goes in the address
// place, and is set again as the agent's UID together with the cloud agent kind.
YSmartPtr<RFBServerSettings> HVDispatcher::createCloudServerSettings(const YString* type, const YString* name,
                                                                     const YString* machineUID)
{
    YSmartPtr<RFBServerSettings> settings = createServerSettings(type, name, machineUID);
    if (!settings) return nullptr;
    settings->setAgentMachineUID(machineUID);
    settings->setAgentKind(YStr("agent.useCloud"));
    return settings;
}

// The session works on a copy, so what it or its dialog changes, such as a login typed in, does
// not alter the caller's entry. The server connection and the dialog are given the same copy. The
// record is in connections_ from here on, before anything is started, so lookups already find it.
// Callers must have made sure that connections_ exists; null means that no copy could be made and
// nothing was added.
YSmartPtr<HVConnection> HVDispatcher::appendConnection(HVCommonSettings* settings, uint32_t flags)
{
    YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(settings));
    if (!copy) return nullptr;
    YSmartPtr<HVServerConnection> serverConnection =
        YMake<HVServerConnection>(this, this, copy.get(), serverList_.get());
    YSmartPtr<HVInitDialogController> dialog = YMake<HVInitDialogController>(copy.get(), this);
    YSmartPtr<HVConnection> record = YMake<HVConnection>(serverConnection.get(), dialog.get(), flags);
    connections_->addObject(record.get());
    return record;
}

void HVDispatcher::connectToServer(HVCommonSettings* settings, bool observe, bool curtain)
{
    if (!settings || !connections_) return;
    YSmartPtr<YString> type = settings->connectionType();
    YLog(kHVDispatcherConnectTag, this, kYLogLevelInfo, "connecting to server with settings: {%s}, shouldObserve %d, shouldCurtain %d.",
         HVPrintable(type, "NULL"), int(observe), int(curtain));
    // This comes before any flag is worked out: an open session is brought forward as it is, and
    // the observe and curtain wishes of this request do not change it. The history is left alone
    // too, as the method ends here.
    if (reactivateConnection(settings)) return;

    // The default mode adds to what the caller asked for: 0 stands for observing, 2 for curtain,
    // and other values set neither flag. The two tests are independent, so mode 0 with curtain
    // true sets both flags on an entry that supports observing.
    const int32_t mode = YAppSettings::intForKey(YAppSettings::sharedSettings(),
                                                 YStr("kHVSettingsKeyDefaultConnectionMode"));
    uint32_t flags = 0;
    // Support is asked of the entry passed in. When a found computer is replaced by its stored
    // entry below, the flags are worked out again for that entry by the nested call.
    if ((observe || mode == 0) && supportsObserve(settings)) {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "observe: %d %d, setting flag.", int(observe), int(mode == 0));
        flags |= HVConnection::kFlagObserve;
    }
    if (mode == 2 || curtain) {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "curtain: %d %d, setting flag.", int(curtain), int(mode == 2));
        flags |= HVConnection::kFlagCurtain;
    }

    // The UID is taken now and held, because it is needed after the session has been set up, when
    // the history is updated.
    YSmartPtr<YString> uid = uidOf(settings);
    // Found means that the list does not store the entry and a scanner offer is attached. An entry
    // made from a URL is not stored either, but without an offer it takes the direct path.
    const bool found = !(serverList_ && serverList_->storedServerWithUID(uid)) && settings->scannedServerInfoConnection();
    if (found) {
        if (YSmartPtr<HVCommonSettings> stored = matchedStoredEntry(settings)) {
            YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "connecting to stored server.");
            // The call goes through the whole method again with the stored entry, so an open
            // session of that entry is brought forward instead of a second one being opened. It
            // passes the original observe and curtain wishes, not the flags computed here.
            connectToServer(stored, observe, curtain);
        } else {
            YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "not stored, doesn't match with stored servers.");
            connectToScannedServer(settings, flags);
        }
    } else {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "stored or url-generated, proceed with connection.");
        // The local reference keeps the record alive through establish, which may remove it from
        // connections_ when its settings are invalid and no editor can be shown.
        if (YSmartPtr<HVConnection> record = appendConnection(settings, flags)) establish(record, flags);
    }
    if (serverList_) serverList_->addRecentServer(uid);
}

void HVDispatcher::connectToServerWithUID(const YString* uid)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "connecting to server with serverUID %s.", HVPrintable(uid, "NULL"));
    // The lookup covers more than connectToServer needs to know: it only gets an entry or nothing,
    // and an unknown UID ends here without a message to the user.
    YSmartPtr<HVCommonSettings> settings = serverList_ ? serverList_->serverWithUID(uid) : nullptr;
    if (!settings) {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "settings with this UID not found.");
        return;
    }
    connectToServer(settings, false, false);
}

void HVDispatcher::quickConnect(const YString* machineUID, bool isFileTransfer)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelInfo, "QC: connecting to server with machineUID: [%s], isFT: %d.",
         HVPrintable(machineUID, ""), int(isFileTransfer));
    if (!machineUID) return;
    // The machine UID serves as the name as well, since nothing else is known about the computer
    // at this point.
    YSmartPtr<RFBServerSettings> settings =
        createCloudServerSettings(YStr("connectionTypeHVP"), machineUID, machineUID);
    if (!settings) return;
    // This must be set before connecting: the session gets a copy of the entry, and a value set
    // afterwards would not reach that copy.
    settings->setBool(true, YStr("settings.doNotSaveSettings"));
    // File transfer leaves before the quick-connect list is updated, so only normal quick
    // connections are added to it.
    if (isFileTransfer) {
        connectFileTransfer(settings);
        return;
    }
    connectToServer(settings, false, false);
    if (serverList_) serverList_->addQuickConnectEntry(machineUID);
}

// Reuses only a session that is itself for file transfer only, and otherwise opens one beside
// whatever is open for the same server. Unlike connectToServer it does not look at the default
// mode, match found computers with stored ones or add to the recent servers.
void HVDispatcher::connectFileTransfer(HVCommonSettings* settings)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "starting FT connection.");
    if (!settings || !connections_) return;
    YSmartPtr<YString> uid = uidOf(settings);
    for (uint64_t i = 0; i < connections_->count(); ++i) {
        HVConnection* record = connectionAtIndex(i);
        YSmartPtr<RFBServerSettings> current = currentSettings(record->serverConnection());
        if (!current || !sameText(current->serverUid(), uid)) continue;
        // A normal session of the same server is never reused for file transfer.
        if (!(record->flags() & HVConnection::kFlagFileTransferOnly)) continue;
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "already connected.");
        // The file manager window may not exist yet while the session is still connecting. Nothing
        // is brought forward then, but the method still returns, so that no second session is
        // opened.
        if (HVUIWindow* window = YCastPtr<HVUIWindow>(record->serverConnection()->fileManagerWindow()))
            window->makeKeyAndOrderFront();
        return;
    }
    if (YSmartPtr<HVConnection> record = appendConnection(settings, HVConnection::kFlagFileTransferOnly))
        establish(record, HVConnection::kFlagFileTransferOnly);
}

void HVDispatcher::connectToScannedServer(HVCommonSettings* settings, uint32_t flags)
{
    YSmartPtr<YString> uid = uidOf(settings);
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "connecting to scanned server: %s.", HVPrintable(uid, "NULL"));
    // The name is changed on a copy, so the found entry keeps the name it was announced with.
    // appendConnection copies once more for the session.
    YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(settings));
    if (!copy) return;
    if (serverList_) copy->setName(serverList_->uniqueServerName(copy->name(), uid));
    // The caller, connectToServer, adds the UID to the recent servers afterwards; this method does
    // not.
    if (YSmartPtr<HVConnection> record = appendConnection(copy, flags)) establish(record, flags);
}

// Walks the sessions in opening order and acts on the first that fits. What it brings forward
// depends on how far the session has come: the main window while settings are awaited, the dialog
// until there is a viewer, then the viewer. True tells the caller not to open another, even when
// there was no window to show.
bool HVDispatcher::reactivateConnection(HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = uidOf(settings);
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "reactivating connection with serverUid %s.", HVPrintable(uid, "NULL"));
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i) {
        HVConnection* record = connectionAtIndex(i);
        HVServerConnection* serverConnection = record->serverConnection();
        YSmartPtr<RFBServerSettings> current = currentSettings(serverConnection);
        // The session's own copy is asked first, and the server connection's entry only before
        // that copy exists. Without the fallback a session still waiting for settings or a login
        // would be missed and opened twice.
        if (!sameText(current ? current->serverUid() : uidOf(serverConnection->settings()), uid)) continue;
        // A file-transfer-only session lives beside a normal one of the same server.
        if (current && (record->flags() & HVConnection::kFlagFileTransferOnly)) continue;
        // A session that waits for its settings shows nothing but the sheet on the main window.
        if (record->flags() & HVConnection::kFlagAwaitingSettings) {
            YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "waiting for settings.");
            if (YSmartPtr<MHVMainWindow> mainWindow = MHVMainWindow::shared()) mainWindow->activate();
            return true;
        }
        // Until its viewer exists the session is still connecting: its dialog is what shows.
        if (!record->viewer()) {
            YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "already connecting.");
            if (record->initDialog()) record->initDialog()->show();
            return true;
        }
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "already connected.");
        record->viewer()->bringToFront();
        return true;
    }
    return false;
}

// The entry to starting a session, used for new ones and again once the settings editor is done.
// The order matters: settings are checked before the login is asked for, so nobody types a
// password for an entry that cannot connect. After either question returns true the session is
// waiting or already dropped, and nothing more may be done with it here.
void HVDispatcher::establish(HVConnection* connection, uint32_t flags)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "establishing connection, flags: 0x%x.", flags);
    HVServerConnection* serverConnection = connection->serverConnection();
    // Checked again although connectToServer did so, since the flags can come from other callers
    // and the entry may have been edited in between.
    if (!supportsObserve(serverConnection->settings())) {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "dropping observe flag.");
        flags &= ~HVConnection::kFlagObserve;
    }
    // Both awaiting flags are cleared before the checks, which set them again if still needed. A
    // session coming back from the editor with observe and awaiting-settings thus keeps observe
    // alone when its settings are now valid and its entry supports it.
    connection->setFlags(flags & ~(HVConnection::kFlagAwaitingCredentials | HVConnection::kFlagAwaitingSettings));
    if (askSettingsFirst(connection)) return;
    if (askRDPCredentialsFirst(connection)) return;
    startSession(connection);
}

// True means that the caller must stop, whether the session waits for the editor or has been
// dropped; false means that validation reported no errors.
bool HVDispatcher::askSettingsFirst(HVConnection* connection)
{
    HVCommonSettings* entry = connection->serverConnection()->settings();
    YSmartPtr<YMutableArray> errors = entry ? entry->validate() : nullptr;
    if (!errors || errors->count() == 0) return false;
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "settings are not valid (%llu errors), opening the settings editor.",
         static_cast<unsigned long long>(errors->count()));
    // Dropping the session below takes it out of connections_, possibly with the last reference to
    // it; this one lets the method finish on a live record.
    YSmartPtr<HVConnection> hold(connection);
    // Set before the editor opens, so that a repeated connect meanwhile finds the waiting session
    // and brings the main window forward.
    connection->setFlags(connection->flags() | HVConnection::kFlagAwaitingSettings);
    YSmartPtr<MHVMainWindow> mainWindow = MHVMainWindow::shared();
    if (mainWindow && mainWindow->editSettingsForConnection(entry, connection)) return true;
    YLog(kHVDispatcherConnectTag, this, kYLogLevelInfo, "settings editor not available, dropping connection.");
    dropConnection(connection, nullptr);
    return true;
}

bool HVDispatcher::askRDPCredentialsFirst(HVConnection* connection)
{
    // Without both, the login sent with the session's first data is refused by a server that
    // logs on automatically, or the session stops at its own login screen: asked now, the
    // answer goes with the first attempt. A session under NLA would ask the same itself.
    auto* entry = YCastPtr<RDPSettings>(connection->serverConnection()->settings());
    HVInitDialogController* dialog = connection->initDialog();
    // Entries of other kinds, sessions without a dialog to ask in and file transfers go on without
    // the question.
    if (!entry || !dialog || (connection->flags() & HVConnection::kFlagFileTransferOnly)) return false;
    YSmartPtr<YString> user = entry->stringForKey(YStr("rdp.username"));
    YSmartPtr<YString> password = entry->stringForKey(YStr("rdp.password"));
    // Both values are needed to go on. With a user name but no password the dialog is still shown,
    // and it receives the name that is known.
    if (!isEmptyText(user) && !isEmptyText(password)) return false;
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "RDP login incomplete, asking before connecting.");
    // The session is left unstarted in connections_ with this flag; startWithRDPCredentials clears
    // it and carries on.
    connection->setFlags(connection->flags() | HVConnection::kFlagAwaitingCredentials);
    dialog->requestRDPAuth(user, password, entry->stringForKey(YStr("rdp.domain")), entry->needStoreAuth());
    return true;
}

// Continues with startSession rather than establish. Through establish, an answer with an empty
// password would count as an incomplete login and bring the same question up again without end.
void HVDispatcher::startWithRDPCredentials(HVConnection* connection, YString* userName, YString* password,
                                           YString* domain, bool store)
{
    YSmartPtr<HVConnection> hold(connection);
    connection->setFlags(connection->flags() & ~HVConnection::kFlagAwaitingCredentials);
    // The answer goes into the session's own copy of the entry, and must be there before the
    // session starts. Whether the user wants it kept is noted beside it.
    if (auto* entry = YCastPtr<RDPSettings>(connection->serverConnection()->settings())) {
        entry->setValueForKey(userName, YStr("rdp.username"));
        entry->setValueForKey(password, YStr("rdp.password"));
        entry->setValueForKey(domain, YStr("rdp.domain"));
        entry->setNeedStoreAuth(store);
    }
    // A password left empty is sent as it is: the server's own login screen may ask for it.
    startSession(connection);
}

// The last step for each session, with no further questions. It takes the flags from the record,
// so they must have been set there before.
void HVDispatcher::startSession(HVConnection* connection)
{
    const uint32_t flags = connection->flags();
    HVServerConnection* serverConnection = connection->serverConnection();
    YSmartPtr<HVConnection> hold(connection);
    // The curtain and file-transfer flags are handed over here; observe and reconnect are not part
    // of this call.
    serverConnection->establish(flags & HVConnection::kFlagCurtain, flags & HVConnection::kFlagFileTransferOnly);
    // A session that could not even be made already shows its error.
    const bool failed = serverConnection->state() == HVServerConnection::kHVServerConnectionError;
    // After a failure the dialog is treated as absent, so that a connecting message does not
    // replace the error.
    if (HVInitDialogController* dialog = failed ? nullptr : connection->initDialog()) {
        if (flags & HVConnection::kFlagReconnect)
            dialog->showReconnectingMessage();
        else
            dialog->showConnectingMessage();
    }
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "informing about connection state change (%d).", serverConnection->state());
    // Reported after a failure as well, so that the main window can show the entry's state either
    // way.
    connectionStateChanged(serverConnection->settings());
}

void HVDispatcher::settingsEditorReady(HVConnection* connection)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "settings editor: valid settings ready.");
    // The editor can outlast its session: a disconnect may have dropped it while the sheet was up.
    // Only a record that is still listed is started.
    if (!connection || !connections_ || !connections_->containsObject(connection)) return;
    // establish may drop the session again, and the checks after it still read the record.
    YSmartPtr<HVConnection> hold(connection);
    establish(connection, connection->flags());
    // Settings still not valid: the sheet is up again (or the session went) instead.
    if (!connections_->containsObject(connection) || (connection->flags() & HVConnection::kFlagAwaitingSettings)) return;
    if (HVInitDialogController* dialog = connection->initDialog()) dialog->show();
}

void HVDispatcher::settingsEditorCancelled(HVConnection* connection)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "settings editor: cancelled connection.");
    if (!connection || !connections_ || !connections_->containsObject(connection)) return;
    dropConnection(connection, nullptr);
}

void HVDispatcher::disconnect(HVCommonSettings* settings)
{
    YLog(kHVDispatcherConnectTag, this, kYLogLevelDebug, "disconnecting from server with serverSettings {%p}.",
         static_cast<void*>(settings));
    YSmartPtr<YString> uid = uidOf(settings);
    // The UID finds the first session opened for the server, be it a normal one or a file
    // transfer; one call ends one session.
    HVConnection* record = connectionForServerUid(uid);
    if (!record) {
        YLog(kHVDispatcherConnectTag, this, kYLogLevelInfo, "connection %s not found!", HVPrintable(uid, "NULL"));
        return;
    }
    // A session with a program of its own has no viewer of ours to close.
    if (record->serverConnection()->remoteConnection() && !record->serverConnection()->msrdpConnection() &&
        record->viewer())
        record->viewer()->close();
    else
        dropConnection(record, nullptr);
}

// The main window is given only the UID, not the session, and looks up what it needs by it.
// Without a main window nothing happens.
void HVDispatcher::connectionStateChanged(const HVCommonSettings* settings)
{
    if (YSmartPtr<MHVMainWindow> mainWindow = MHVMainWindow::shared())
        mainWindow->connectionStateChanged(uidOf(settings));
}

// Gives null for an index past the end, and also for an object in the list that is no
// HVConnection, which addConnection's parameter type would allow.
HVConnection* HVDispatcher::connectionAtIndex(uint64_t index) const
{
    return connections_ && index < connections_->count() ? YCastPtr<HVConnection>(connections_->objectAtIndex(index))
                                                         : nullptr;
}

HVConnection* HVDispatcher::connectionForServerConnection(const HVServerConnection* serverConnection) const
{
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i)
        if (HVConnection* record = connectionAtIndex(i); record && record->serverConnection() == serverConnection)
            return record;
    return nullptr;
}

// Compares objects, not UIDs. The entry passed to connectToServer is not found this way, because
// the session was made from a copy; connectionForServerUid is the lookup for such entries.
HVConnection* HVDispatcher::connectionForSettings(const HVCommonSettings* settings) const
{
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i)
        if (HVConnection* record = connectionAtIndex(i);
            record && record->serverConnection()->settings() == settings)
            return record;
    return nullptr;
}

// A null dialog must find nothing: a record can be without one, and comparing null with null would
// pick that record.
HVConnection* HVDispatcher::connectionForInitDialog(const HVInitDialogController* dialog) const
{
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i)
        if (HVConnection* record = connectionAtIndex(i); record && dialog && record->initDialog() == dialog)
            return record;
    return nullptr;
}

// The same null check as for dialogs matters more here, since a session has no viewer while it is
// connecting.
HVConnection* HVDispatcher::connectionForViewer(const HVViewerWithActions* viewer) const
{
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i)
        if (HVConnection* record = connectionAtIndex(i); record && viewer && record->viewer() == viewer)
            return record;
    return nullptr;
}

// Goes by the server connection's entry, not the session's later copy, so sessions that have not
// started are found too. When several share the UID, the one opened first is returned.
HVConnection* HVDispatcher::connectionForServerUid(const YString* uid) const
{
    for (uint64_t i = 0; connections_ && i < connections_->count(); ++i)
        if (HVConnection* record = connectionAtIndex(i);
            record && sameText(uidOf(record->serverConnection()->settings()), uid))
            return record;
    return nullptr;
}

int32_t HVDispatcher::connectionStateForServerUid(const YString* uid) const
{
    HVConnection* record = connectionForServerUid(uid);
    if (!record) return 0;
    const int32_t state = record->serverConnection()->state();
    // hasConnectionFor takes 0 to mean that there is no session. A session just created whose
    // dialog exists, for example one waiting for a login, is reported as 1 so that it counts as
    // open.
    if (state == HVServerConnection::kHVServerConnectionCreated && record->initDialog()) return 1;
    return state;
}

// Keeps the order of the history within each group. With the history A, B, C and only B open, the
// result is B, the separator, A, C.
YSmartPtr<YArray> HVDispatcher::recentConnectionsMenuItems() const
{
    YSmartPtr<YMutableArray> live = YMutableArray::array();
    YSmartPtr<YMutableArray> others = YMutableArray::array();
    YArray* history = serverList_ ? serverList_->recentServers() : nullptr;
    for (uint64_t i = 0; history && i < history->count(); ++i) {
        const YString* uid = YCastPtr<YString>(history->objectAtIndex(i));
        if (!uid) continue;
        YSmartPtr<HVCommonSettings> entry = serverList_->serverWithUID(uid);
        // A UID in the history can belong to a subsetting instead of an entry of its own, so that
        // is tried second. A UID found in neither place, such as that of a deleted entry, gets no
        // menu item.
        if (!entry) entry = YSmartPtr<HVCommonSettings>(serverList_->subsettingWithUID(uid).get());
        if (!entry) continue;
        const bool isLive = hasConnectionFor(uid);
        (isLive ? live : others)->addObject(recentItemOf(entry, uid, isLive).get());
    }
    // The separator is always there, also when one side is empty.
    YSmartPtr<YMutableDictionary> separator = YMutableDictionary::dictionary();
    separator->setObjectForKey(YStr("%%__SEPARATOR__%%").get(), YStr("name").get());
    separator->setObjectForKey(YNumber::numberWithBool(false).get(), YStr("isLive").get());
    live->addObject(separator.get());
    for (uint64_t i = 0; i < others->count(); ++i) live->addObject(others->objectAtIndex(i));
    return YSmartPtr<YArray>(live.get());
}
