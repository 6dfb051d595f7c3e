// What the dispatcher does with a session's events: errors and ends, initialisation with the
// viewer, progress and the first complete framebuffer, the viewer window's closing; and dropping
// a session, saving its thumbnail, window state and entry when the session got that far (of a
// link's unsaved copy, only the certificates accepted in it).

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RDP/client/RDPConnection.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Image/YImageEncoder.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/SSH/YSSHSession.h"

namespace {

const char* const kHVDispatcherEventsTag = "Dispatcher";
// Agent too old, and an expired one-time connection token: reconnecting cannot help.
constexpr YResult kErrorAgentTooOld = -10117;
constexpr YResult kErrorTokenExpired = -10014;
constexpr YIntSize kThumbnailSize{290, 290};

HVDispatcher::ViewerCreator& viewerCreator()
{
    static HVDispatcher::ViewerCreator creator;
    return creator;
}

HVDispatcher::ViewerCreator& fallbackViewerCreator()
{
    static HVDispatcher::ViewerCreator creator;
    return creator;
}

} // namespace

void HVDispatcher::setViewerCreator(ViewerCreator creator)
{
    viewerCreator() = std::move(creator);
}

void HVDispatcher::setFallbackViewerCreator(ViewerCreator creator)
{
    fallbackViewerCreator() = std::move(creator);
}

YSmartPtr<HVViewerWithActions> HVDispatcher::createViewer(HVServerConnection* connection)
{
    const bool multiWindow = wantsMultiWindowViewer(connection);
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug,
         multiWindow ? "creating MultiWindow viewer." : "creating normal viewer.");
    if (viewerCreator()) return viewerCreator()(connection, multiWindow);
    if (fallbackViewerCreator()) return fallbackViewerCreator()(connection, multiWindow);
    return nullptr;
}

bool HVDispatcher::wantsMultiWindowViewer(HVServerConnection* connection)
{
    // The RDP session answers no to the multi-window question.
    HVCommonSettings* entry = connection->settings();
    if (entry && entry->boolForKey(YStr("rdp.disableRAILMultiwindow").get())) return false;
    HVRemoteConnection* session = connection->remoteConnection();
    MHVWindowOperations* windows = session ? YCastPtr<MHVWindowOperations>(session) : nullptr;
    return windows && windows->supportsMultipleWindows();
}

YSmartPtr<YString> HVDispatcher::failedHopDescription(HVRemoteConnection* session, YResult code)
{
    HVRemoteConnector* connector = session ? session->connector() : nullptr;
    YSmartPtr<YSocketConnector> socket = connector ? connector->socketConnector() : nullptr;
    if (YSmartPtr<YProxyInfo> proxy = socket ? socket->proxy() : nullptr) {
        YSmartPtr<YString> reason = socket->proxyRefusalReason();
        if (YSmartPtr<YString> text = HVKeyStrings::proxyFailureDescription(code, proxy->type().get(),
                                                                            proxy->host().get(), proxy->port(),
                                                                            reason.get()))
            return text;
    }
    RDPConnection* rdp = YCastPtr<RDPConnection>(session);
    YSmartPtr<YString> gateway = rdp ? rdp->unreachedGateway() : nullptr;
    return gateway ? HVKeyStrings::gatewayFailureDescription(code, gateway.get()) : nullptr;
}

void HVDispatcher::connectionError(HVServerConnection* serverConnection, YResult code)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelInfo, "connection {%p} error %s (%d).",
         static_cast<void*>(serverConnection), YResultMessage(code), code);
    YSmartPtr<HVConnection> record(connectionForServerConnection(serverConnection));
    if (!record) return;
    if (record->viewer()) {
        unfocusFocused();
        record->viewer()->close();
    }
    if (code == 0) {
        dropConnection(record, nullptr);
        return;
    }
    connectionStateChanged(serverConnection->settings());
    HVRemoteConnection* session = serverConnection->remoteConnection();
    YSmartPtr<YString> detail = session ? session->errorMessage() : nullptr;
    YSmartPtr<YString> text = HVKeyStrings::errorDescription(code, detail);
    // An agent that did not answer is named with the address it was looked for at, which says
    // more than the socket's "Connection refused".
    if (YCastPtr<HVRemoteConnectionHVP>(session) && HVRemoteConnectionHVP::nothingAnswered(code) && detail &&
        detail->length() > 0)
        text = detail;
    // A refused SSH host key is told with the host and its fingerprints, a host that offers only
    // outdated algorithms with their names.
    HVRemoteConnector* connector = session ? session->connector() : nullptr;
    const bool hostKey = code == kYResultSSHHostKeyChanged || code == kYResultSSHHostKeyNotAccepted ||
                         code == kYResultSSHKeyExchangeFailed;
    if (YSmartPtr<YString> refusal = hostKey && connector ? connector->sshHostKeyRefusal() : nullptr)
        text = refusal;
    // A proxy or an RD gateway on the way is named, so that the user knows whom to ask.
    if (YSmartPtr<YString> hop = failedHopDescription(session, code)) text = hop;
    // The code alone tells nothing of a file: a recording that is missing, cut short or damaged
    // says so first.
    if (serverConnection->isPlayback())
        text = YString::stringWithFormat(
            YLocalizedString("The recording can't be played (%@).", "Recording playback error").get(),
            text.get());
    const bool reconnect =
        code != kErrorAgentTooOld && code != kErrorTokenExpired && !serverConnection->isPlayback();
    if (record->initDialog()) record->initDialog()->showError(text, reconnect);
}

void HVDispatcher::connectionSequenceStarted(HVServerConnection* serverConnection)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection {%p} sequence started.",
         static_cast<void*>(serverConnection));
    if (!connectionForServerConnection(serverConnection)) return;
    HVRemoteConnection* session = serverConnection->remoteConnection();
    if (YSmartPtr<RFBServerSettings> current = session ? session->settingsCopy() : nullptr)
        connectionStateChanged(current);
}

void HVDispatcher::connectionInitialized(HVServerConnection* serverConnection)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection {%p} finished initialization.",
         static_cast<void*>(serverConnection));
    HVConnection* record = connectionForServerConnection(serverConnection);
    if (!record) return;
    if (record->flags() & HVConnection::kFlagSaveCredentials) keepSavedCredentials(record);
    if (HVInitDialogController* dialog = record->initDialog()) {
        const char* label = serverConnection->isPlayback() ? "Loading..." : "Receiving screen...";
        dialog->showProgressBar(YLocalizedString(label, "[Desktop] Init Dialog - label"));
    }
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "creating viewer.");
    YSmartPtr<HVViewerWithActions> viewer = createViewer(serverConnection);
    record->setViewer(viewer);
    if (viewer) viewer->initViewer(record->flags() & HVConnection::kFlagObserve);
}

void HVDispatcher::connectionFramebufferProgress(HVServerConnection* serverConnection, int32_t percent)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection {%p} fetching framebuffer: %d %%.",
         static_cast<void*>(serverConnection), percent);
    HVConnection* record = connectionForServerConnection(serverConnection);
    if (record && record->initDialog()) record->initDialog()->changeProgressBarValue(percent);
}

void HVDispatcher::connectionFramebufferFetched(HVServerConnection* serverConnection)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection {%p} fetched framebuffer.",
         static_cast<void*>(serverConnection));
    HVConnection* record = connectionForServerConnection(serverConnection);
    HVRemoteConnection* session = serverConnection->remoteConnection();
    if (!record || !session || !session->settingsCopy()) return;
    if ((record->flags() & HVConnection::kFlagSaveGateways) && serverList_) {
        YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "saving gateway credentials.");
        if (SSHServerSettings* host = serverConnection->sshServer()) serverList_->saveSSHServer(host);
        if (RDGServerSettings* gateway = serverConnection->rdGateway()) serverList_->saveRDGateway(gateway);
    }
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "closing initDialog.");
    if (record->initDialog()) record->initDialog()->closeWindow();
    serverConnection->framebufferFetched();
    session->continueWithInit();
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "informing about connection state change.");
    connectionStateChanged(serverConnection->settings());
}

void HVDispatcher::connectionFileManagerReady(HVServerConnection* serverConnection, YObject*)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection {%p} file manager ready.",
         static_cast<void*>(serverConnection));
    HVConnection* record = connectionForServerConnection(serverConnection);
    HVRemoteConnection* session = serverConnection->remoteConnection();
    YSmartPtr<RFBServerSettings> current = session ? session->settingsCopy() : nullptr;
    if (!record || !current) return;
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "closing initDialog.");
    if (record->initDialog()) record->initDialog()->closeWindow();
    connectionStateChanged(current);
}

void HVDispatcher::connectionFirstWindowLoaded(HVServerConnection*) {}

namespace {

// RDP's accepted certificates; VNC's pinned identities and the strongest security each server
// used, without which a weaker server would pass unasked.
constexpr const char* kServerIdentityKeys[] = {"rdp.certStore", "vnc.pinnedServerIdentities",
                                               "vnc.strongestSecurity"};

// Whether `to` (or, when null, a copy of `known` made into it) takes a value of `from` it lacked.
bool takeServerIdentity(RFBServerSettings* from, RFBServerSettings* known, YSmartPtr<RFBServerSettings>* to)
{
    bool changed = false;
    for (const char* name : kServerIdentityKeys) {
        const YSmartPtr<YString> key = YStr(name);
        YSmartPtr<YObject> accepted = from->valueForKey(key.get());
        if (!accepted) continue;
        YSmartPtr<YObject> kept = known->valueForKey(key.get());
        if (kept && kept->isEqual(accepted.get())) continue;
        if (!*to) *to = RFBServerSettings::copyOf(known);
        (*to)->setValueForKey(accepted.get(), key.get());
        changed = true;
    }
    return changed;
}

} // namespace

// Credentials the user typed and chose to save are kept as soon as the server has taken them,
// not when the session ends well: an error or a quit would lose them otherwise.
void HVDispatcher::keepSavedCredentials(HVConnection* record)
{
    record->setFlags(record->flags() & ~HVConnection::kFlagSaveCredentials);
    HVRemoteConnection* session = record->serverConnection()->remoteConnection();
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : nullptr;
    YSmartPtr<HVCommonSettings> entry =
        settings && serverList_ ? serverList_->storedServerWithUID(settings->serverUid()) : nullptr;
    auto* typed = YCastPtr<RFBSettings>(settings.get());
    auto* stored = YCastPtr<RFBSettings>(entry.get());
    if (!typed || !stored) return;
    YSmartPtr<RFBServerSettings> updated = RFBServerSettings::copyOf(stored);
    YCastPtr<RFBSettings>(updated.get())->takeCredentialsOf(typed);
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "saving the credentials the user chose to keep.");
    serverList_->saveServer(updated);
    if (auto* own = YCastPtr<RFBSettings>(record->serverConnection()->settings())) own->takeCredentialsOf(typed);
}

// As an SSH client writes known_hosts: at once, so that neither an error, a quit nor a killed
// program loses what tells a replaced server from the one the user knows.
void HVDispatcher::connectionLearnedServerIdentity(HVServerConnection* serverConnection)
{
    HVRemoteConnection* session = serverConnection->remoteConnection();
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : nullptr;
    if (!connectionForServerConnection(serverConnection) || !settings) return;
    keepAcceptedCertificates(settings);
    // Reconnect in the dialog starts the next session from the connection's own settings.
    if (YSmartPtr<RFBServerSettings> own = YCastPtr<RFBServerSettings>(serverConnection->settings()))
        takeServerIdentity(settings, own, &own);
}

void HVDispatcher::viewerWindowClosed(HVServerConnection* serverConnection, YDictionary* windowState)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "viewer window closed.");
    unlockKeyboardFor(serverConnection);
    unfocusFocused();
    YSmartPtr<HVConnection> record(connectionForServerConnection(serverConnection));
    if (!record) return;
    if (serverConnection->state() != HVServerConnection::kHVServerConnectionError || terminating_) {
        YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "dropping connection now.");
        dropConnection(record, windowState);
        return;
    }
    // The dialog shows the error and stays with the record until the user answers it.
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "connection was in error state, do nothing.");
    if (record->viewer()) record->viewer()->cleanup();
    record->setViewer(nullptr);
}

YSmartPtr<YBitmap> HVDispatcher::thumbnailOnDrop(HVConnection* record, RFBServerSettings* settings)
{
    if (!record->viewer() || !settings->storeThumbnail() || !serverList_) return nullptr;
    return record->viewer()->captureScreenshot(kThumbnailSize);
}

void HVDispatcher::saveOnDrop(RFBServerSettings* settings, YBitmap* thumbnail, YDictionary* windowState)
{
    if (thumbnail && serverList_) {
        YSmartPtr<YMutableData> png = YMutableData::data();
        if (YResult r = YImageEncoder::encodeBitmap(thumbnail, png, kYImageTypePNG); r < 0) {
            YLog(kHVDispatcherEventsTag, this, kYLogLevelWarn, "can't encode thumbnail (%d).", r);
        } else {
            YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "saving thumbnail.");
            if (YResult w = serverList_->saveThumbnail(png, settings); w < 0)
                YLog(kHVDispatcherEventsTag, this, kYLogLevelWarn, "can't save thumbnail (%d).", w);
        }
    }
    if (windowState) {
        YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "adding window state.");
        YSmartPtr<YDictionary> stored = settings->appSpecificSettings();
        YSmartPtr<YMutableDictionary> app =
            stored ? YMutableDictionary::dictionaryWithDictionary(stored) : YMutableDictionary::dictionary();
        app->setObjectForKey(windowState, YStr("windowState").get());
        settings->setAppSpecificSettings(app);
    }
    if (serverList_) serverList_->saveServer(settings);
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "kept what the session of %s left.",
         YUTF8OrEmpty(settings->serverUid()));
}

// On the main loop's next turn, when the closed window has gone from the screen; at once while
// the program ends, whose loop runs no further turn.
void HVDispatcher::saveAfterDrop(RFBServerSettings* settings, YBitmap* thumbnail, YDictionary* windowState)
{
    YSmartPtr<YRunLoop> loop = terminating_ ? nullptr : YRunLoop::mainRunLoop();
    if (!loop || loop->isStopped()) return saveOnDrop(settings, thumbnail, windowState);
    pendingDropSaves_.push_back({settings, thumbnail, windowState});
    if (pendingDropSaves_.size() == 1)
        loop->performSelector(YMakeSelector(this, &HVDispatcher::savePendingDrops).get(), false);
}

void HVDispatcher::savePendingDrops()
{
    std::vector<PendingDropSave> pending;
    pending.swap(pendingDropSaves_);
    for (const PendingDropSave& save : pending)
        saveOnDrop(save.settings, save.thumbnail, save.windowState);
}

// What the user accepted of a server and the strongest security it used are the stored entry's,
// kept without the rest of the session's settings: a link opens a copy that is never saved, so
// that its parameters cannot rewrite the entry. Without them the next session would ask again,
// and could no longer tell a changed certificate from a new one.
void HVDispatcher::keepAcceptedCertificates(RFBServerSettings* settings)
{
    YSmartPtr<HVCommonSettings> entry =
        serverList_ ? serverList_->storedServerWithUID(settings->serverUid()) : nullptr;
    auto* stored = YCastPtr<RFBServerSettings>(entry.get());
    if (!stored) return;
    YSmartPtr<RFBServerSettings> updated;
    if (!takeServerIdentity(settings, stored, &updated)) return;
    YLog(kHVDispatcherEventsTag, this, kYLogLevelDebug, "saving accepted certificates.");
    serverList_->saveServer(updated);
}

void HVDispatcher::dropConnection(HVConnection* connection, YDictionary* windowState)
{
    YLog(kHVDispatcherEventsTag, this, kYLogLevelInfo, "dropping {%p}.", static_cast<void*>(connection));
    if (!connection || !connections_) return;
    YSmartPtr<HVConnection> record(connection);
    HVServerConnection* serverConnection = record->serverConnection();
    HVRemoteConnection* session = serverConnection->remoteConnection();
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : nullptr;
    bool saves = false;
    YSmartPtr<YBitmap> thumbnail;
    if (settings && serverConnection->hasFetchedFramebuffer()) {
        saves = !settings->boolForKey(YStr("settings.doNotSaveSettings"));
        if (saves)
            thumbnail = thumbnailOnDrop(record, settings);
        else
            keepAcceptedCertificates(settings);
    }
    serverConnection->setDeactivated();
    forgetFocus(record.get());
    YSmartPtr<HVServerConnection> keep(serverConnection);
    connections_->removeObject(record.get());
    record = nullptr;
    connectionStateChanged(keep->settings());
    rebuildStatusMenu();
    if (saves) saveAfterDrop(settings, thumbnail, windowState);
    if (settings && serverList_) serverList_->addRecentServer(settings->serverUid());
    YLog(kHVDispatcherEventsTag, this, kYLogLevelInfo, "dropped {%p}, %d connections now active.",
         static_cast<void*>(connection), int(connections_->count()));
}
