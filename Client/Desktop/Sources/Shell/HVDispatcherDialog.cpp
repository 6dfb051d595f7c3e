// Between a session and its connection dialog: the session's requests are shown in the dialog,
// and the dialog's answers are handed to the part of the session that asked. No line logged here
// carries a credential.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

const char* const kHVDispatcherDialogTag = "Dispatcher";

// Accepts a null record, so callers can pass a lookup result straight in and test one pointer.
// Null comes back both when no record matches and when the record has no dialog, as after
// dialogClose or dialogCancel has cleared it.
HVInitDialogController* dialogOf(HVConnection* record)
{
    return record ? record->initDialog() : nullptr;
}

// Gives null when the settings are missing or of another type, so callers test the result before
// reading from it. The connection itself must not be null, because it is dereferenced without a
// test.
RFBServerSettings* entryOf(HVServerConnection* serverConnection)
{
    return YCastPtr<RFBServerSettings>(serverConnection->settings());
}

// Walks from the session to its connector and on to the SSH connector, giving null as soon as one
// step is missing. The result is a plain pointer that carries no reference: use it at once, as
// both password handlers do, and do not keep it.
HVConnectorSSH* sshConnectorOf(HVServerConnection* serverConnection)
{
    HVRemoteConnection* session = serverConnection->remoteConnection();
    HVRemoteConnector* connector = session ? session->connector() : nullptr;
    YSmartPtr<YObject> ssh = connector ? connector->sshConnector() : nullptr;
    return YCastPtr<HVConnectorSSH>(ssh.get());
}

// The array must not be null; requestSecurityType has ruled that out before it calls. Elements
// that are not numbers are skipped and do not end the search.
bool dialogOffersAppleAuthentication(YArray* types)
{
    for (uint64_t i = 0; i < types->count(); ++i) {
        const auto* type = YCastPtr<YNumber>(types->objectAtIndex(i));
        if (type && type->intValue() == RFBSettings::kSecurityTypeApple) return true;
    }
    return false;
}

// The system's screen-sharing password of a host that was never stored fills the Apple log-in, so
// that the dialog offers it.
void dialogFillOldKeychainCredentials(HVServerList* serverList, HVServerConnection* connection)
{
    auto* entry = YCastPtr<RFBSettings>(entryOf(connection));
    YSmartPtr<YString> user;
    YSmartPtr<YString> password;
    // The tests run left to right, so the list is asked only when there is an entry to ask about.
    // A negative result means nothing was found, and the entry then keeps the log-in it had.
    if (!entry || !serverList || serverList->oldKeychainCredentials(entry, &user, &password) < 0) return;
    entry->setAppleUsername(user, password);
}

// "host:port" of the entry, as the session pins it.
YSmartPtr<YString> dialogServerText(HVServerConnection* connection)
{
    RFBServerSettings* entry = entryOf(connection);
    YSmartPtr<YString> host = entry ? entry->address() : nullptr;
    // A missing entry or address still gives a well-formed text. Address "mac.local" with port
    // 5900 becomes "mac.local:5900", an entry without an address keeps its port as ":5900", and no
    // entry at all gives ":0".
    const std::string text = std::string(host ? host->UTF8String() : "") + ":" + std::to_string(entry ? entry->port() : 0);
    return YStr(text.c_str());
}

} // namespace

// Only puts the question; the user's choice comes back later through dialogSecurityDataReady. The
// result is 0 on each path, even without a dialog or with an empty list, so the caller cannot tell
// from it whether the user was asked.
YResult HVDispatcher::requestSecurityType(HVServerConnection* connection, YArray* types)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests security type.", static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    if (!dialog) return 0;
    // This test has to stay ahead of the Apple check below, which reads the array's count without
    // a null test. An empty list ends in an error in the dialog, since there would be nothing to
    // choose from.
    if (!types || types->count() == 0) {
        dialog->showError(YLocalizedString("Server does not support known security types",
                                           "[Desktop] Init Dialog - Failing if we do not support server offered "
                                           "security"),
                          true);
        return 0;
    }
    // The entry is filled before the dialog is asked for the security type; the other way round,
    // the dialog could be set up without the stored log-in. Servers that do not offer Apple
    // authentication never trigger the keychain lookup.
    if (dialogOffersAppleAuthentication(types)) dialogFillOldKeychainCredentials(serverList_.get(), connection);
    dialog->requestSecurityType(types);
    return 0;
}

// The passphrase returns through dialogSSHKeyPassphraseReady, which looks the connector up again,
// so nothing has to be kept here while the user types.
YResult HVDispatcher::requestSSHKeyPassphrase(HVServerConnection* connection)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests SSH key passphrase.", static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestSSHKeyPassphrase();
    return 0;
}

YResult HVDispatcher::requestSSHPassword(HVServerConnection* connection)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests SSH password.", static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestSSHPassword();
    return 0;
}

// Unlike the SSH password and passphrase, this answer does not come back through a method of the
// dispatcher. It goes straight to the connector that asked, through the callback handed to the
// dialog.
YResult HVDispatcher::requestSSHHostKey(HVServerConnection* connection, HVConnectorSSH* connector, YString* question)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests SSH host key acceptance.",
         static_cast<void*>(connection));
    // The callback captures this smart pointer by value, so the connector stays alive until the
    // dialog lets go of the callback, even if the user answers long after this method has
    // returned.
    YSmartPtr<HVConnectorSSH> ssh(connector);
    auto answered = [ssh](bool accepted) {
        if (ssh) ssh->setHostKeyAccepted(accepted);
    };
    // Without a dialog nobody can be asked, so the key is refused at once. Leaving the branch out
    // would leave the connector without any answer.
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestSSHHostKey(question, answered);
    else
        answered(false);
    return 0;
}

YResult HVDispatcher::requestAMTPassword(HVServerConnection* connection)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests AMT password.", static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestAMTPassword();
    return 0;
}

// The answer arrives through one of dialogSessionSelectGuest, dialogSessionSelectVirtual or
// dialogSessionSelectRetry.
YResult HVDispatcher::requestSessionSelect(HVServerConnection* connection, YString* consoleUser, bool wouldAsk,
                                           bool wouldLogin)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests Session Select phase.",
         static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    if (!dialog) return 0;
    // The Apple user name is read from a copy of the running session's settings, not from the
    // entry that entryOf gives. Each step may be missing, and the dialog must then cope with a
    // null user.
    HVRemoteConnection* session = connection->remoteConnection();
    YSmartPtr<RFBServerSettings> current = session ? session->settingsCopy() : nullptr;
    YSmartPtr<YString> user = current ? current->stringForKey(YStr("apple.username")) : nullptr;
    dialog->requestSessionSelect(consoleUser, user, wouldAsk, wouldLogin);
    return 0;
}

YResult HVDispatcher::requestRDPAuth(HVServerConnection* connection, YString* userName, YString* password,
                                     YString* domain)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests RDP Auth.", static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    RFBServerSettings* entry = entryOf(connection);
    // The last argument tells the dialog whether the entry wants its log-in stored; without an
    // entry it is false. What the user finally decides comes back as the store argument of
    // dialogRDPAuthDataReady.
    if (dialog) dialog->requestRDPAuth(userName, password, domain, entry && entry->needStoreAuth());
    return 0;
}

// In this file only acceptance has its own way back, dialogRDPCertificateAccepted. Closing or
// cancelling the dialog drops the whole connection instead.
YResult HVDispatcher::requestRDPCertificateAcceptance(HVServerConnection* connection, YString* host,
                                                      YObject* certificate, bool changed)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests RDP certificate acceptance.",
         static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestRDPCertificateAcceptance(host, certificate, changed);
    return 0;
}

// The VNC questions answer the session itself, held by the answer: Cancel and the window's close
// refuse, Accept Once lets this session go on, Always Accept pins the server's identity too.
YResult HVDispatcher::requestVNCServerApproval(HVServerConnection* connection, MHVRemoteConnectionRFB*, YData* certificate)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests VNC server identity acceptance.",
         static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    // Here a missing dialog is reported as a failure, where most other requests return 0. The
    // caller learns that the question was never put and that no answer will follow.
    if (!dialog) return kYResultFail;
    YSmartPtr<HVRemoteConnection> session(connection->remoteConnection());
    // The three outcomes become two flags, accepted and pinned. Cancel gives false and false,
    // acceptAlways gives true and true, and any other value gives true and false, which lets the
    // session go on without pinning.
    auto answered = [session](HVInitDialogWindowController::ServerApproval approval) {
        using Approval = HVInitDialogWindowController::ServerApproval;
        // The cast is made when the answer arrives, on the session captured above, so a session
        // that is absent or of another kind is passed over.
        if (MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session.get()))
            rfb->setServerApproval(approval != Approval::cancel, approval == Approval::acceptAlways);
    };
    // The text is a temporary that lives until this call has returned. A dialog that shows it
    // later needs its own reference or copy.
    dialog->requestVNCServerIdentity(dialogServerText(connection).get(), certificate, answered);
    return 0;
}

YResult HVDispatcher::requestVNCSecurityLowering(HVServerConnection* connection, MHVRemoteConnectionRFB*,
                                                 int32_t strongest, int32_t now)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests acceptance of weaker security.",
         static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    if (!dialog) return kYResultFail;
    YSmartPtr<HVRemoteConnection> session(connection->remoteConnection());
    auto answered = [session](bool accepted) {
        // The second flag is always false here, so accepting weaker security is never pinned, in
        // contrast to acceptAlways in requestVNCServerApproval.
        if (MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session.get()))
            rfb->setServerApproval(accepted, false);
    };
    // The two security values serve only to word the question; the callback does not see them. The
    // cast gives null for an entry that is not an RFBSettings, and that null is passed on.
    YSmartPtr<YString> question =
        RFBConnection::securityLoweringQuestion(YCastPtr<RFBSettings>(entryOf(connection)), strongest, now);
    dialog->requestSecurityLowering(question.get(), answered);
    return 0;
}

// Works like requestRDPAuth but for the gateway's log-in, which returns separately through
// dialogRDPGatewayAuthDataReady, so the two sets of credentials do not mix.
YResult HVDispatcher::requestRDPGatewayAuth(HVServerConnection* connection, YString* userName, YString* password,
                                            YString* domain)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests RDP Auth.", static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    RFBServerSettings* entry = entryOf(connection);
    if (dialog) dialog->requestRDPGatewayAuth(userName, password, domain, entry && entry->needStoreAuth());
    return 0;
}

YResult HVDispatcher::requestHVPAuth(HVServerConnection* connection, YObject* offer)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests HVP Auth.", static_cast<void*>(connection));
    // The offer arrives as a general object. If it is not an array the cast gives null, and the
    // dialog is still asked, with that null.
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestHVPAuth(YCastPtr<YArray>(offer));
    return 0;
}

// The chosen session comes back as a string identifier through dialogHVPSessionSelected.
YResult HVDispatcher::requestHVPSessionSelect(HVServerConnection* connection, YArray* sessions)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} requests HVP session select.", static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->requestHVPSessionSelect(sessions);
    return 0;
}

// Does nothing when the dialog is already gone, so an error that arrives after the user closed it
// is not shown from here.
void HVDispatcher::showAuthError(HVServerConnection* connection, YResult code, YString* message)
{
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->showAuthError(code, message);
}

void HVDispatcher::sessionSelectFailed(HVServerConnection* connection)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} Session Select failed", static_cast<void*>(connection));
    if (HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection)))
        dialog->showSessionSelectError();
}

YResult HVDispatcher::msrdpDialogVisibilityChanged(HVServerConnection* connection, bool visible)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "connection {%p} did change msrdp dialog visibility.",
         static_cast<void*>(connection));
    HVInitDialogController* dialog = dialogOf(connectionForServerConnection(connection));
    // Only the change to visible has an effect: our dialog makes way for the other one. When that
    // one disappears again, this method does not bring ours back.
    if (dialog && visible) dialog->hide();
    return 0;
}

void HVDispatcher::dialogClose(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "close.");
    // The smart pointer keeps the record alive to the end of the method, even if dropConnection
    // gives up the last other reference to it.
    YSmartPtr<HVConnection> record(connectionForInitDialog(dialog));
    if (!record) return;
    // The dialog is detached before the connection is dropped. Anything the session still asks or
    // reports while it is being dropped then finds no dialog in dialogOf and cannot reach the one
    // that is closing.
    record->setInitDialog(nullptr);
    dropConnection(record, nullptr);
}

void HVDispatcher::dialogCancel(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "cancel.");
    YSmartPtr<HVConnection> record(connectionForInitDialog(dialog));
    if (!record) return;
    // Same order as in dialogClose, for the same reason: detach first, then drop.
    record->setInitDialog(nullptr);
    dropConnection(record, nullptr);
}

// Unlike closing and cancelling, this leaves the dialog attached to the record, so the new attempt
// can ask its questions in the same window.
void HVDispatcher::dialogReconnect(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "reconnect.");
    YSmartPtr<HVConnection> record(connectionForInitDialog(dialog));
    if (!record) return;
    HVServerConnection* serverConnection = record->serverConnection();
    // A server the user refused (its identity, its weaker security) said nothing about the
    // credentials, which were never sent: they stay.
    const int32_t failure = serverConnection->authFailure();
    const bool serverRefused = failure == RFBConnection::kResultIdentityRefused ||
                               failure == RFBConnection::kResultSecurityLowered;
    // Both conditions must hold before credentials are cleared. A failed log-in with
    // kResultIdentityRefused sets serverRefused, so they are kept; a failed log-in with any code
    // other than the two refusals clears them, and the user is not stuck repeating a rejected
    // password.
    if (serverConnection->state() == HVServerConnection::kHVServerConnectionAuthFailed && !serverRefused) {
        YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "reconnecting after auth fail, clearing auth info.");
        if (RFBServerSettings* entry = entryOf(serverConnection)) {
            // Loading comes first so that the clearing acts on an entry whose credentials are
            // already in place.
            entry->loadCredentialsIfNeeded();
            entry->clearCredentials();
        }
    }
    // The flag is added to those already set, so earlier choices such as kFlagSaveCredentials
    // survive the reconnect.
    establish(record, record->flags() | HVConnection::kFlagReconnect);
}

void HVDispatcher::dialogSecurityDataReady(HVInitDialogController* dialog, int32_t securityType, YString* userName,
                                           YString* password, bool store)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug,
         "connect, securityType %d, username <REDACTED>, password <REDACTED>, storeAuth %d.", securityType,
         int(store));
    HVConnection* record = connectionForInitDialog(dialog);
    MHVRemoteConnectionRFB* rfb = record ? record->serverConnection()->rfbConnection() : nullptr;
    if (!rfb) return;
    // Keeps the server connection alive while the session acts on the choice, in case that leads
    // to the record releasing it.
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    // Set before the choice is handed over, so the flag is already on the record if the session
    // moves on within the call. A false store does not clear a flag set by an earlier answer.
    if (store) record->setFlags(record->flags() | HVConnection::kFlagSaveCredentials);
    rfb->setSecurityChoice(securityType, userName, password, store);
}

void HVDispatcher::dialogSSHKeyPassphraseReady(HVInitDialogController* dialog, YString* passphrase, bool store)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "SSH key passphrase ready");
    HVConnection* record = connectionForInitDialog(dialog);
    if (!record) return;
    // SSH secrets fall under the gateway flag, not under kFlagSaveCredentials, which belongs to
    // the log-in on the server itself. The flag is set even when no SSH connector is found
    // afterwards.
    if (store) record->setFlags(record->flags() | HVConnection::kFlagSaveGateways);
    if (HVConnectorSSH* ssh = sshConnectorOf(record->serverConnection())) ssh->setPassphrase(passphrase);
}

void HVDispatcher::dialogSSHPasswordReady(HVInitDialogController* dialog, YString* password, bool store)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "SSH password ready");
    HVConnection* record = connectionForInitDialog(dialog);
    if (!record) return;
    if (store) record->setFlags(record->flags() | HVConnection::kFlagSaveGateways);
    // The connector is looked up at the moment of the answer, so the password goes to the one the
    // session has now. If there is none, the password is dropped.
    if (HVConnectorSSH* ssh = sshConnectorOf(record->serverConnection())) ssh->setPassword(password);
}

// The two plain choices differ only in the number given to the session: 0 for guest here, 1 in
// dialogSessionSelectVirtual.
void HVDispatcher::dialogSessionSelectGuest(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "Session Select: guest.");
    HVConnection* record = connectionForInitDialog(dialog);
    if (MHVRemoteConnectionRFB* rfb = record ? record->serverConnection()->rfbConnection() : nullptr)
        rfb->selectSession(0);
}

void HVDispatcher::dialogSessionSelectVirtual(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "Session Select: virtual.");
    HVConnection* record = connectionForInitDialog(dialog);
    if (MHVRemoteConnectionRFB* rfb = record ? record->serverConnection()->rfbConnection() : nullptr)
        rfb->selectSession(1);
}

void HVDispatcher::dialogSessionSelectRetry(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "Session Select: retry.");
    HVConnection* record = connectionForInitDialog(dialog);
    // Retry selects nothing. It tells the session to carry on with its start, through the general
    // session interface and not the RFB one used by the other two choices.
    if (HVRemoteConnection* session = record ? record->serverConnection()->remoteConnection() : nullptr)
        session->continueWithInit();
}

// The RDP session takes its answers through its own interface, held for the call; a session that
// waits for its login to start takes it into its entry.
void HVDispatcher::dialogRDPAuthDataReady(HVInitDialogController* dialog, YString* userName, YString* password,
                                          YString* domain, bool store)
{
    HVConnection* record = connectionForInitDialog(dialog);
    // This case must be tested first and must return. The login is needed to start the session, so
    // there may be no RDP session yet, and the path below would then silently discard what the
    // user typed.
    if (record && (record->flags() & HVConnection::kFlagAwaitingCredentials)) {
        startWithRDPCredentials(record, userName, password, domain, store);
        return;
    }
    MHVRemoteConnectionRDP* rdp = record ? record->serverConnection()->rdpConnection() : nullptr;
    if (!rdp) return;
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    // The wish to store goes to the session itself; no save flag is set on the record here, in
    // contrast to dialogSecurityDataReady.
    rdp->setCredentials(userName, password, domain, store);
}

void HVDispatcher::dialogRDPCertificateAccepted(HVInitDialogController* dialog)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "RDP Auth: certificate accepted.");
    HVConnection* record = connectionForInitDialog(dialog);
    MHVRemoteConnectionRDP* rdp = record ? record->serverConnection()->rdpConnection() : nullptr;
    if (!rdp) return;
    // Held because accepting lets the session continue inside the call, and the server connection
    // must last until it returns.
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    rdp->acceptCertificate();
}

void HVDispatcher::dialogRDPGatewayAuthDataReady(HVInitDialogController* dialog, YString* userName, YString* password,
                                                 YString* domain, bool store)
{
    HVConnection* record = connectionForInitDialog(dialog);
    if (!record) return;
    // setGatewayCredentials takes no store argument, so this flag is the only trace of the user's
    // wish. It is set before the RDP session is looked up and so remains even when there is none.
    if (store) record->setFlags(record->flags() | HVConnection::kFlagSaveGateways);
    MHVRemoteConnectionRDP* rdp = record->serverConnection()->rdpConnection();
    if (!rdp) return;
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    rdp->setGatewayCredentials(userName, password, domain);
}

// The HVP session keeps what the settings keep of the credentials and gives its client a copy.
void HVDispatcher::dialogHVPAuthDataReady(HVInitDialogController* dialog, int32_t authType, YString* userName,
                                          YString* password, bool store)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "HVP Auth: data ready.");
    HVConnection* record = connectionForInitDialog(dialog);
    MHVRemoteConnectionHVP* hvp = record ? record->serverConnection()->hvpConnection() : nullptr;
    if (!hvp) return;
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    // The object is filled completely before authenticate sees it, and this method's own reference
    // ends on return. A session that needs the credentials later has to hold them itself.
    YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
    credentials->type = authType;
    credentials->login = userName;
    credentials->secret = password;
    credentials->needStoreAuth = store;
    hvp->authenticate(credentials.get());
}

void HVDispatcher::dialogHVPSessionSelected(HVInitDialogController* dialog, YString* sessionID)
{
    YLog(kHVDispatcherDialogTag, this, kYLogLevelDebug, "HVP Auth: session selected.");
    HVConnection* record = connectionForInitDialog(dialog);
    MHVRemoteConnectionHVP* hvp = record ? record->serverConnection()->hvpConnection() : nullptr;
    if (!hvp) return;
    YSmartPtr<HVServerConnection> hold(record->serverConnection());
    // This session is picked by its string identifier, whereas the RFB session's selectSession
    // takes a number.
    hvp->selectSession(sessionID);
}
