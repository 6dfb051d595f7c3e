// The handlers of a session's events: each turns an event into a state and a call on one of the
// two delegates. They are bound without an executor, so they run on the main thread in the order
// the session fired the events; those that need the session do nothing once it is dropped.

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVRecordingControl.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionMSRDP.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <mutex>
#include <string>

namespace {

// Shared by the YLog calls of these handlers, so one tag finds them all in the log.
const char* const kHVServerConnectionEventsTag = "ServerConnection";

// Lists security types for the log, each number with a space in front: an array of 2 and 30 gives
// " 2 30", which the caller's "available:%s" turns into "available: 2 30". A null array gives an
// empty string.
std::string typeList(const YArray* types)
{
    std::string text;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        const YNumber* type = YCastPtr<YNumber>(types->objectAtIndex(i));
        // An element that is not a YNumber is left out of the text; the rest keep their order.
        if (type) text += " " + std::to_string(type->intValue());
    }
    return text;
}

} // namespace

// Called by bindConnection() with the session already in place, as remoteConnection() is used here
// without a test. A session with no connector, or whose connector has no SSH part, gets no SSH
// handlers.
void HVServerConnection::bindSSHConnector()
{
    HVRemoteConnector* connector = remoteConnection()->connector();
    // Keeps the SSH connector alive to the end of the function. The lock below is declared later
    // and so is destroyed first, which means the mutex is released before this reference is let
    // go.
    YSmartPtr<YObject> object = connector ? connector->sshConnector() : nullptr;
    HVConnectorSSH* ssh = YCastPtr<HVConnectorSSH>(object.get());
    if (!ssh) return;
    // Held while all four handlers are added, so code that takes the same mutex finds either none
    // of them or the full set from this call.
    std::lock_guard<YMutexInline> lock(ssh->callbackMutex());
    ssh->establishing.add(this, &HVServerConnection::onSSHTunnelEstablishing);
    ssh->passphraseRequest.add(this, &HVServerConnection::onSSHPassphraseRequest);
    ssh->passwordRequest.add(this, &HVServerConnection::onSSHPasswordRequest);
    ssh->hostKeyRequest.add(this, &HVServerConnection::onSSHHostKeyRequest);
}

// Hooks this object up to a session: the SSH connector first, then the events common to all
// sessions, then those of the optional interfaces the session offers. It needs a session to exist.
// Each call adds the handlers again, so it belongs once to each new session.
void HVServerConnection::bindConnection()
{
    // Done before the session's mutex is taken below: the SSH connector's callback mutex is
    // already released on return, so this function does not hold the two together.
    bindSSHConnector();
    HVRemoteConnection* session = remoteConnection();
    // Must come before the getters below, which give out the interfaces taken here. Handlers such
    // as onDesktopSizeRequest() read the same stored interfaces later, when their events arrive.
    session_.interfaces().take(session);
    MHVRemoteConnectionRFB* rfbConnection = session_.interfaces().rfbConnection();
    MHVRemoteConnectionRDP* rdpConnection = session_.interfaces().rdpConnection();
    MHVDesktopSize* desktopSize = session_.interfaces().desktopSize();
    MHVRemoteConnectionMSRDP* msrdpConnection = session_.interfaces().msrdpConnection();
    MHVRemoteConnectionHVP* hvpConnection = session_.interfaces().hvpConnection();
    MHVAppleRFBFeatures* appleRFBFeatures = session_.interfaces().appleRFBFeatures();
    MHVClipboardOperations* clipboardOperations = session_.interfaces().clipboardOperations();

    // Stays locked until the function returns, so the common handlers and those of every optional
    // interface are added in one step as seen by code that takes this mutex.
    std::lock_guard<YMutexInline> lock(session->sessionMutex());
    session->onError.add(this, &HVServerConnection::onError);
    session->onAuthResult.add(this, &HVServerConnection::onAuthResult);
    session->onFramebufferProgress.add(this, &HVServerConnection::onFramebufferProgress);
    session->onFramebufferValidated.add(this, &HVServerConnection::onFramebufferValidated);
    session->onSettingsChanged.add(this, &HVServerConnection::onSettingsChanged);
    session->onBell.add(this, &HVServerConnection::onBell);
    session->onFileClientReady.add(this, &HVServerConnection::onFileClientReady);
    session->onServerIdentityLearned.add(this, &HVServerConnection::onServerIdentityLearned);
    // Each optional interface is null when the session does not have it, so an RDP session, for
    // example, passes over the RFB block and gets its credential and certificate handlers from the
    // next one.
    if (rfbConnection) {
        rfbConnection->needsAuthentication.add(this, &HVServerConnection::onSecurityTypeRequest);
        rfbConnection->sessionSelectRequested.add(this, &HVServerConnection::onSessionSelectRequest);
        rfbConnection->sessionSelectFailed.add(this, &HVServerConnection::onSessionSelectFailed);
        rfbConnection->needsServerApproval.add(this, &HVServerConnection::onVNCServerApprovalRequest);
        rfbConnection->needsSecurityLoweringApproval.add(this, &HVServerConnection::onVNCSecurityLoweringRequest);
    }
    if (rdpConnection) {
        rdpConnection->onCredentialsRequest.add(this, &HVServerConnection::onRDPCredentialsRequest);
        rdpConnection->onCertificateCheck.add(this, &HVServerConnection::onRDPCertificateRequest);
        rdpConnection->onGatewayCredentialsRequest.add(this, &HVServerConnection::onRDPGatewayCredentialsRequest);
    }
    if (desktopSize) {
        desktopSize->onCurrentSizeRequest.add(this, &HVServerConnection::onDesktopSizeRequest);
        desktopSize->onFullscreenSizeRequest.add(this, &HVServerConnection::onFullscreenSizeRequest);
        desktopSize->onWorkAreaRequest.add(this, &HVServerConnection::onWorkAreaRequest);
    }
    if (msrdpConnection)
        msrdpConnection->onDialogVisibilityChanged.add(this, &HVServerConnection::onMSRDPDialogVisibilityChanged);
    if (hvpConnection) {
        hvpConnection->onAuthTypesRequested.add(this, &HVServerConnection::onHVPAuthTypesRequested);
        hvpConnection->onSessionsAvailable.add(this, &HVServerConnection::onHVPSessionsAvailable);
    }
    if (appleRFBFeatures) appleRFBFeatures->userInfoReceived.add(this, &HVServerConnection::onAppleUserInfo);
    if (clipboardOperations) {
        clipboardOperations->onDataRequested.add(this, &HVServerConnection::onClipboardDataRequested);
        clipboardOperations->onDataSent.add(this, &HVServerConnection::onClipboardDataSent);
        clipboardOperations->onPromisesReceived.add(this, &HVServerConnection::onClipboardPromisesReceived);
        clipboardOperations->onWaitingForData.add(this, &HVServerConnection::onClipboardDataReceiving);
        clipboardOperations->onDataReceived.add(this, &HVServerConnection::onClipboardDataReceived);
    }
    // Playback and recording are looked up on the session itself instead of through interfaces(),
    // as the pointers are needed only for adding these handlers.
    if (MHVPlaybackControl* player = YCastPtr<MHVPlaybackControl>(session))
        player->onPlaybackEnded.add(this, &HVServerConnection::onEndOfRecording);
    if (MHVRecordingControl* recorder = YCastPtr<MHVRecordingControl>(session))
        recorder->onRecordingChanged.add(this, &HVServerConnection::onRecordingChanged);
}

void HVServerConnection::onSSHTunnelEstablishing(HVConnectorSSH*)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "RFBThreadStateEstablishingSSHTunnel -> kHVServerConnectionEstablishingSSH.");
    setState(kHVServerConnectionEstablishingSSH);
}

// Unlike the session's own handlers, the SSH ones do not test remoteConnection(); they use only
// the state and the delegate. The state changes before the delegate is asked, so it is already the
// new one when the request arrives.
void HVServerConnection::onSSHPassphraseRequest(HVConnectorSSH*)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request SSH private key passphrase.");
    setState(kHVServerConnectionSSHPassphraseRequested);
    if (delegates_.init()) delegates_.init()->requestSSHKeyPassphrase(this);
}

void HVServerConnection::onSSHPasswordRequest(HVConnectorSSH*)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request SSH password.");
    setState(kHVServerConnectionSSHPasswordRequested);
    if (delegates_.init()) delegates_.init()->requestSSHPassword(this);
}

// Puts host, port, key type and fingerprint into one question, and passes the connector along with
// it so that the answer can be given there. No state is set for this request.
void HVServerConnection::onSSHHostKeyRequest(HVConnectorSSH* connector, YString* host, int32_t port,
                                             YString* keyType, YString* fingerprint)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request SSH host key acceptance.");
    YSmartPtr<YString> question = HVConnectorSSH::hostKeyQuestion(host, port, keyType, fingerprint);
    // With nobody to ask, the key is refused here, so an unknown host is not accepted by default.
    // The connector is tested only on this path, as the other one merely passes it on.
    if (delegates_.init())
        delegates_.init()->requestSSHHostKey(this, connector, question.get());
    else if (connector)
        connector->setHostKeyAccepted(false);
}

// Marks the connection as failed and drops the fetched-framebuffer flag before the delegate hears
// of it, so a delegate that looks at this object during the call sees the failed state. The code
// goes on to it unchanged.
void HVServerConnection::onError(HVRemoteConnection*, int32_t code)
{
    // An error that arrives after the session was dropped belongs to a finished connection and
    // must not change its state.
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelInfo, "CALLBACK: error %s (%d).", YResultMessage(code), code);
    setState(kHVServerConnectionError);
    hasFetchedFramebuffer_ = false;
    if (delegates_.connection()) delegates_.connection()->connectionError(this, code);
}

// Zero is success and any other code a failure. The two go to different delegates: a failure to
// the init delegate, which shows it, a success to the connection delegate, after which the session
// is told to go on.
void HVServerConnection::onAuthResult(HVRemoteConnection* session, int32_t code)
{
    if (!remoteConnection()) return;
    if (code != 0) {
        YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: auth failed with code %d.", code);
        setState(kHVServerConnectionAuthFailed);
        authFailure_ = code;
        // The smart pointer keeps the text alive while the delegate uses the bare pointer. A null
        // session gives a null message, and the code alone then describes the failure.
        YSmartPtr<YString> message = session ? session->errorMessage() : nullptr;
        if (delegates_.init()) delegates_.init()->showAuthError(this, code, message.get());
        // continueWithInit() is not reached after a failure, so the session is not told to go on
        // with its setup.
        return;
    }
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "RFBThreadStateAuthenticated -> kHVServerConnectionAuthenticated.");
    setState(kHVServerConnectionAuthenticated);
    // Support for gestures is asked about only after authentication has succeeded. An interface
    // that turns out to be unsupported is forgotten before the delegate is told that the
    // connection is ready.
    MHVAppleGestures* gestures = session_.interfaces().appleGestures();
    if (gestures && !gestures->appleGesturesSupported()) {
        YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "gestures are unavailable, disabling");
        session_.interfaces().forgetAppleGestures();
    }
    // The flags and the keyboard profile are set before connectionInitialized(), so the delegate
    // starts from a connection that is already configured. onSettingsChanged() repeats the flags
    // later, but not the profile.
    updateDesktopFlags();
    setUpKeyboardProfile();
    // The delegate may let go of the last other reference to this object. Without this one, the
    // remoteConnection() call after it would read a destroyed object.
    YSmartPtr<HVServerConnection> hold(this);
    if (delegates_.connection()) delegates_.connection()->connectionInitialized(this);
    // The session's thread waits for this after authenticating; the delegate may have dropped it.
    if (remoteConnection()) remoteConnection()->continueWithInit();
}

// Passes the percentage on as it came, with no state change, so the state stays what it was while
// the framebuffer is being fetched.
void HVServerConnection::onFramebufferProgress(HVRemoteConnection*, int32_t percent)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: framebuffer fetching progress %d %%.", percent);
    if (delegates_.connection()) delegates_.connection()->connectionFramebufferProgress(this, percent);
}

// Records the start of the session, tells the delegate, and only then sets the fetched flag and
// gives the viewer the cursor.
void HVServerConnection::onFramebufferValidated(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "RFBThreadStateFramebufferValidated -> kHVServerConnectionFramebufferFetched.");
    setState(kHVServerConnectionFramebufferFetched);
    if (HVRemoteConnectionInfo* info = connectionInfo()) info->markStarted();
    // Needed for the same reason as in onAuthResult(): a member is written and others are read
    // after the delegate returns, and the delegate may have released this object.
    YSmartPtr<HVServerConnection> hold(this);
    if (delegates_.connection()) delegates_.connection()->connectionFramebufferFetched(this);
    // Set after the delegate returns, so during connectionFramebufferFetched() the flag still has
    // its earlier value. onError() clears it again.
    hasFetchedFramebuffer_ = true;
    // Both are tested after the delegate call, because that call can change either: a viewer made
    // during it gets the cursor here, and a session dropped during it ends the function.
    if (!viewer_ || !remoteConnection()) return;
    // Holds the image for the length of the update, as the viewer is handed only the bare pointer.
    // Hotspot, scale and position are read from the same session in the same call.
    YSmartPtr<YBitmap> cursor = remoteConnection()->cursorImage();
    viewer_->updateCursor(cursor.get(), remoteConnection()->cursorHotspot(), remoteConnection()->cursorScale(),
                          remoteConnection()->pointerPosition());
}

// Brings the desktop flags up to date with the session's new settings. No delegate is told and the
// state stays as it is.
void HVServerConnection::onSettingsChanged(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: settings changed.");
    updateDesktopFlags();
}

void HVServerConnection::onServerIdentityLearned(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: server identity learned.");
    if (delegates_.connection()) delegates_.connection()->connectionLearnedServerIdentity(this);
}

void HVServerConnection::onBell(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: bell received.");
    // The platform helper can be null, in which case the bell is silent; the smart pointer keeps
    // it alive through the beep.
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->beep();
}

// Makes a file transfer controller for the session and gives its window to the delegate. The event
// may come more than once; each time the controller is replaced, so there is one at a time.
void HVServerConnection::onFileClientReady(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: file client ready.");
    setState(kHVServerConnectionFileClientReady);
    if (session_.fileTransfer().controller()) {
        YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "cleaning up old fxController.");
        // The old controller goes before make() builds the next, so the two do not exist side by
        // side.
        session_.fileTransfer().release();
    }
    session_.fileTransfer().make(this, remoteConnection());
    // Comes after make(), so that fileManagerWindow() is asked for once the new controller is in
    // place.
    if (MHVServerConnectionDelegate* told = delegates_.connection())
        told->connectionFileManagerReady(this, fileManagerWindow());
}

void HVServerConnection::onSecurityTypeRequest(HVRemoteConnection*, YArray* types)
{
    if (!remoteConnection()) return;
    // The string from typeList() is a temporary that lives until the whole call ends, so its
    // c_str() is valid for the logging but must not be kept.
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request security type, available:%s", typeList(types).c_str());
    setState(kHVServerConnectionSecurityTypeRequested);
    // The offered types are stored in the entry before the delegate is asked, so a dialog built
    // from the entry can already list them. An entry that is not an RFBSettings is left alone.
    if (RFBSettings* entry = YCastPtr<RFBSettings>(settings())) entry->setSupportedSecurityTypes(types);
    if (delegates_.init()) delegates_.init()->requestSecurityType(this, types);
}

// Passes on what the server said about its console: who is using it, and whether asking or logging
// in would be possible. The user may be null, which the log shows as NULL.
void HVServerConnection::onSessionSelectRequest(HVRemoteConnection*, YString* consoleUser, bool wouldAsk,
                                                bool wouldLogin)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug,
         "CALLBACK: request Session Select phase, userOnConsole %s, wouldAsk %d, wouldLogin %d.",
         HVPrintable(consoleUser, "NULL"), int(wouldAsk), int(wouldLogin));
    setState(kHVServerConnectionSessionSelectRequested);
    if (delegates_.init()) delegates_.init()->requestSessionSelect(this, consoleUser, wouldAsk, wouldLogin);
}

void HVServerConnection::onSessionSelectFailed(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: Session Select failed");
    setState(kHVServerConnectionSessionSelectFailed);
    if (delegates_.init()) delegates_.init()->sessionSelectFailed(this);
}

void HVServerConnection::onSessionSelectConfirmed(HVRemoteConnection*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "WaitingSessionSelectConfirm -> kHVServerConnectionAuthenticated.");
    setState(kHVServerConnectionSessionSelectConfirmed);
}

// Returns the delegate's own result, or kYResultFail when there is no delegate to ask. No state is
// set here, so the request shows only in the log and at the delegate.
YResult HVServerConnection::onRDPAuthRequest(YString* userName, YString* password, YString* domain)
{
    // The password never reaches the log.
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request RDP auth, username %s, password %s, domain %s.",
         HVPrintable(userName, "NULL"), "***", HVPrintable(domain, "NULL"));
    MHVServerConnectionInitDelegate* asked = delegates_.init();
    return asked ? asked->requestRDPAuth(this, userName, password, domain) : kYResultFail;
}

// The gateway's counterpart of onRDPAuthRequest(), with its own delegate method so that the
// credentials of the gateway and of the desktop are not mixed up. The password is masked in the
// log here too.
YResult HVServerConnection::onRDPGatewayAuthRequest(YString* userName, YString* password, YString* domain)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request RDP gateway auth, username %s, password %s, domain %s.",
         HVPrintable(userName, "NULL"), "***", HVPrintable(domain, "NULL"));
    MHVServerConnectionInitDelegate* asked = delegates_.init();
    return asked ? asked->requestRDPGatewayAuth(this, userName, password, domain) : kYResultFail;
}

// Fits the event, which takes no result, to onRDPAuthRequest(), which has one; the result is
// dropped.
void HVServerConnection::onRDPCredentialsRequest(HVRemoteConnection*, YString* userName, YString* password,
                                                 YString* domain)
{
    onRDPAuthRequest(userName, password, domain);
}

void HVServerConnection::onRDPCertificateRequest(HVRemoteConnection*, YString* host, YObject* certificate, bool changed)
{
    if (MHVServerConnectionInitDelegate* asked = delegates_.init())
        asked->requestRDPCertificateAcceptance(this, host, certificate, changed);
}

// Without a dialog to ask in, the session is refused at once: it never waits for an answer that
// cannot come.
void HVServerConnection::onVNCServerApprovalRequest(HVRemoteConnection*, YString*, int32_t reason, YData* certificate)
{
    // The interface is needed for the answer, so without it, or without a session, there is
    // nothing to approve or refuse.
    MHVRemoteConnectionRFB* rfb = session_.interfaces().rfbConnection();
    if (!remoteConnection() || !rfb) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: VNC server identity not established (%d).",
         reason);
    // A missing delegate or a negative result counts as a refusal: a result of -1 calls
    // setServerApproval() here, while 0 makes no call and leaves the answer to the delegate, which
    // was given rfb for it. The null test must stay first, as the second half uses the delegate.
    if (!delegates_.init() || delegates_.init()->requestVNCServerApproval(this, rfb, certificate) < 0)
        rfb->setServerApproval(false, false);
}

// Asks whether to go on with a server whose security is now lower than the strongest recorded,
// passing both values. It is logged at info level, where the approval request above uses debug.
void HVServerConnection::onVNCSecurityLoweringRequest(HVRemoteConnection*, int32_t strongest, int32_t now)
{
    MHVRemoteConnectionRFB* rfb = session_.interfaces().rfbConnection();
    if (!remoteConnection() || !rfb) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelInfo, "CALLBACK: VNC server security lowered (%d to %d).",
         strongest, now);
    // Same rule as in onVNCServerApprovalRequest(): no delegate or a negative result refuses at
    // once, and zero or more leaves the answer to the delegate.
    if (!delegates_.init() || delegates_.init()->requestVNCSecurityLowering(this, rfb, strongest, now) < 0)
        rfb->setServerApproval(false, false);
}

void HVServerConnection::onRDPGatewayCredentialsRequest(HVRemoteConnection*, YString* userName, YString* password,
                                                        YString* domain)
{
    onRDPGatewayAuthRequest(userName, password, domain);
}

// Answers the session directly through setDesktopSize(), without going through a delegate.
void HVServerConnection::onDesktopSizeRequest(HVRemoteConnection*)
{
    MHVDesktopSize* desktopSize = session_.interfaces().desktopSize();
    if (!remoteConnection() || !desktopSize) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: desktopSize: current desktop size request.");
    // The viewer's first content size for the entry, in points, and the scale of the screen the
    // window will open on.
    const YIntSize size = HVViewerWithActions::initialSize(YCastPtr<RFBServerSettings>(settings()));
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // Without a platform helper the screen is taken as unscaled.
    const double scale = helper ? helper->mouseScreenScale() : 1.0;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "returning size: %dx%d, scale: %f.", int(size.width),
         int(size.height), scale);
    // The size stays in points and the scale travels beside it, not multiplied in: 1280 by 800 on
    // a screen of scale 2 is passed as 1280, 800, 1.0, 2.0.
    desktopSize->setDesktopSize(int32_t(size.width), int32_t(size.height), 1.0, scale);
}

void HVServerConnection::onFullscreenSizeRequest(HVRemoteConnection*, bool isLandscape)
{
    MHVDesktopSize* desktopSize = session_.interfaces().desktopSize();
    if (!remoteConnection() || !desktopSize) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug,
         "CALLBACK: desktopSize: fullscreen size request (isLandscape: %d).", int(isLandscape));
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // Without a helper a default-constructed size is sent, so the session still gets a reply to
    // its request.
    const HVIntegerSize size = helper ? helper->mainScreenSize() : HVIntegerSize{};
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "returning size: %dx%d.", int(size.width),
         int(size.height));
    // Both scales are 1.0 here, unlike in onDesktopSizeRequest(), where the last one is the
    // screen's.
    desktopSize->setDesktopSize(int32_t(size.width), int32_t(size.height), 1.0, 1.0);
}

// Answers with a rectangle, not just a size: the visible frame of the main screen with its origin.
void HVServerConnection::onWorkAreaRequest(HVRemoteConnection*)
{
    MHVDesktopSize* desktopSize = session_.interfaces().desktopSize();
    if (!remoteConnection() || !desktopSize) return;
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: desktopSize: work area size request.");
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    const HVIntegerRect area = helper ? helper->mainScreenVisibleFrame() : HVIntegerRect{};
    // The origin is printed first and the size second, so a frame at 0, 25 of 1440 by 875 reads
    // "0x25 1440x875".
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "returning workarea: %dx%d %dx%d.", int(area.x),
         int(area.y), int(area.width), int(area.height));
    desktopSize->setWorkArea(YIntRect{area.x, area.y, area.width, area.height});
}

// Reports the dialog being shown or hidden and returns the delegate's result, or kYResultFail
// without a delegate. onMSRDPDialogVisibilityChanged() is the bound handler that calls it and
// drops the result.
YResult HVServerConnection::onMSRDPDialogVisibility(bool visible)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: msrdp did change dialog visibility to %d.", int(visible));
    return delegates_.init() ? delegates_.init()->msrdpDialogVisibilityChanged(this, visible) : kYResultFail;
}

// Takes the offer as a plain YObject; onHVPAuthTypesRequested() passes the array from the event.
// The result is the delegate's, or kYResultFail when nobody can be asked.
YResult HVServerConnection::onHVPAuthTypeRequest(YObject* offer)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request HVP auth type.");
    return delegates_.init() ? delegates_.init()->requestHVPAuth(this, offer) : kYResultFail;
}

// Works as onHVPAuthTypeRequest() does, but for the list of sessions to choose from;
// onHVPSessionsAvailable() is its caller for the event.
YResult HVServerConnection::onHVPSessionSelectRequest(YArray* sessions)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: request HVP session select.");
    return delegates_.init() ? delegates_.init()->requestHVPSessionSelect(this, sessions) : kYResultFail;
}

void HVServerConnection::onMSRDPDialogVisibilityChanged(HVRemoteConnection*, bool visible)
{
    onMSRDPDialogVisibility(visible);
}

void HVServerConnection::onHVPAuthTypesRequested(HVRemoteConnection*, YArray* offer)
{
    onHVPAuthTypeRequest(offer);
}

void HVServerConnection::onHVPSessionsAvailable(HVRemoteConnection*, YArray* sessions)
{
    onHVPSessionSelectRequest(sessions);
}

// Needs no session, as it touches only the connection info and the viewer, each tested for itself.
void HVServerConnection::onAppleUserInfo(HVRemoteConnection*, YString* userName, YBitmap* picture)
{
    YLog(kHVServerConnectionEventsTag, this, kYLogLevelDebug, "CALLBACK: Apple: user info received.");
    // Stored before the viewer is told to update, so the update can show the new user. Mind the
    // order of arguments: the event gives the name first, setUserInfo() takes the picture first.
    if (HVRemoteConnectionInfo* info = connectionInfo()) info->setUserInfo(picture, userName);
    if (viewer_) viewer_->updateConnectionInfo();
}
