/*
 * Runs one remote session for a grid item, from a private copy of the entry's settings to the
 * answers to its credential requests. establish() builds the session from that copy, binds the
 * handlers, hands over the renderer and only then starts it. Quality changes reach the session at
 * once after authentication and wait in userInfo_ before it. The session pointer, its protocol
 * interfaces and the SSH connector are set while establishing and may stay null, in which case
 * calls such as setServerScale() have no effect. drop() cancels but leaves the handlers bound; the
 * destructor unbinds them first and then cancels.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerConnectionDelegate.h"
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <cstdarg>
#include <mutex>
#include <string>

const YClassName HVMultiViewerConnection::kClassName = "HVMultiViewerConnection";
// The HVP branch of applyQualityLevel writes the last key by name; the VNC branches go through
// setters of RFBSettings instead, so a change to a key has to be matched here.
const char* const HVMultiViewerConnection::kQualityKeys[3] = {"apple.qualityLevel", "generic.preferredBpp",
                                                              "hvp.qualityLevel"};

namespace {

const char* const kHVMultiViewerConnectionTag = "MVConnection";

YSmartPtr<YString> connectionText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// The attribute lets the compiler check the arguments against the format string, which a plain
// variadic function would not get.
void connectionLog(const HVMultiViewerConnection* connection, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Every line carries the connection's address and no context object.
void connectionLog(const HVMultiViewerConnection* connection, const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminator. The finished text is then logged
    // through %s, so a percent sign in it is not read as a format again.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, "{%p} %s", static_cast<const void*>(connection),
         buffer);
}

// Returns void so that a setter can log and leave in one statement, as in "return cancelledLog()".
void cancelledLog()
{
    YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, "connection is in canceled state, ignore.");
}

} // namespace

// The delegate is held as a plain pointer and is not kept alive from here, while the server list
// is retained. Null settings are allowed: settings_ stays null and establish() then returns before
// making a session.
HVMultiViewerConnection::HVMultiViewerConnection(MHVMultiViewerConnectionDelegate* delegate,
                                                 RFBServerSettings* settings, HVServerList* serverList,
                                                 int32_t qualityLevel)
    : userInfo_(YMutableDictionary::dictionary()), delegate_(delegate), serverList_(serverList),
      settings_(settings ? RFBServerSettings::copyOf(settings) : nullptr)
{
    connectionLog(this, "ctor.");
    applyQualityLevel(settings_, qualityLevel);
}

HVMultiViewerConnection::~HVMultiViewerConnection()
{
    connectionLog(this, "dtor.");
    // Without a session nothing was bound, and unbindSession() relies on remoteConnection_ being
    // set.
    if (!remoteConnection_) return;
    // Unbinding comes before the cancel below, so events the cancel may raise no longer find this
    // object as a target.
    unbindSession();
    // A session left waiting for an answer would otherwise keep its thread.
    if (!remoteConnection_->isCancelled()) remoteConnection_->cancel();
}

void* HVMultiViewerConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMultiViewerConnection::applyQualityLevel(RFBServerSettings* settings, int32_t level)
{
    // Any level other than 0 counts as high. For a VNC server that is not Apple's, level 0 gives 8
    // bits per pixel, and 1 or 2 both give 32.
    const bool high = level != 0;
    if (auto* vnc = YCastPtr<RFBSettings>(settings)) {
        // An Apple server gets a named quality level and every other VNC server a pixel depth;
        // only one of the two is written, the other keeps its value.
        if (vnc->isAppleServer()) {
            YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, high ? "quality 1: apple adaptive." : "quality 0: apple bw.");
            vnc->setAppleQualityLevel(connectionText(high ? "apple.qualityLevelHigh" : "apple.qualityLevelBlackAndWhite"));
        } else {
            YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, high ? "quality 1: bpp 32." : "quality 0: bpp 8.");
            vnc->setPreferredBpp(YNumber::numberWithInt(high ? 32 : 8));
        }
        return;
    }
    if (YCastPtr<HVPSettings>(settings)) {
        YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, high ? "quality 1: balanced." : "quality 0: smooth.");
        // The value comes first and the key second. Both are strings, so swapping them would still
        // compile.
        settings->setValueForKey(connectionText(high ? "hvp.qualityLevel.balanced" : "hvp.qualityLevel.smooth"),
                                 connectionText("hvp.qualityLevel"));
    }
}

// Collects what the session needs into the init arguments, creates it, and starts it as the last
// step. The steps before the start must stay there: a handler or renderer added later could miss
// the first events or the first picture.
void HVMultiViewerConnection::establish()
{
    connectionLog(this, "establishing.");
    if (!settings_) return;
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = settings_;
    // A named SSH host that is gone leaves the session without one; an entry without a named
    // host keeps its own tunnel keys, as a regular session does.
    if (YSmartPtr<YString> uid = settings_->sshTunnelUID())
        args->sshServer = serverList_ ? serverList_->sshServerWithUID(uid) : nullptr;
    else
        args->sshServer = settings_->sshTunnelSettings();
    // The gateway is filled in only when the settings name one and there is a server list to look
    // it up in; otherwise rdGateway keeps its default.
    if (YSmartPtr<YString> uid = settings_->stringForKey(connectionText("rdpTsg.UID")))
        if (serverList_) args->rdGateway = serverList_->rdGatewayWithUID(uid).get();
    if (serverList_) args->hostsTable = serverList_->resolvedHostAddresses();
    args->flags = kEngineFlags;
    remoteConnection_ = HVRemoteConnection::create(args);
    // The object stays usable without a session: setQualityLevel() then defers the level, and
    // drop() only sets the flag.
    if (!remoteConnection_) {
        connectionLog(this, "no session for these settings.");
        return;
    }
    bindSession();
    if (renderer_) remoteConnection_->setRenderer(renderer_);
    remoteConnection_->start();
}

// The connector is stored as a plain YObject, so it is cast back on each use. The result is null
// when the session has no SSH connector, and callers test for that.
HVConnectorSSH* HVMultiViewerConnection::sshConnector() const
{
    return YCastPtr<HVConnectorSSH>(sshConnector_.get());
}

// Finds out which protocol interfaces the session offers and subscribes to their events. Each add
// here needs its removeTarget in unbindSession(), or the session would keep a target that has been
// destroyed.
void HVMultiViewerConnection::bindSession()
{
    HVRemoteConnection* session = remoteConnection_;
    // A session without the interface leaves the pointer null, which is what later tests of rfb_
    // and hvp_ rely on.
    rfb_ = YCastPtr<MHVRemoteConnectionRFB>(session);
    hvp_ = YCastPtr<MHVRemoteConnectionHVP>(session);
    // The reference is kept so that unbindSession() removes the handlers from the very connector
    // they were added to.
    if (HVRemoteConnector* connector = session->connector()) sshConnector_ = connector->sshConnector();
    if (HVConnectorSSH* ssh = sshConnector()) {
        // This lock ends with the block, before the session's mutex is taken, so the two are never
        // held together here and no lock order arises between them.
        std::lock_guard<YMutexInline> lock(ssh->callbackMutex());
        ssh->establishing.add(this, &HVMultiViewerConnection::onSSHEstablishing);
        ssh->passphraseRequest.add(this, &HVMultiViewerConnection::onSSHRequestKeyPassphrase);
        ssh->passwordRequest.add(this, &HVMultiViewerConnection::onSSHRequestPassword);
    }
    // Held to the end of the method, so the handlers of the session and of its protocol interfaces
    // go in as one step for code that takes the same mutex.
    std::lock_guard<YMutexInline> lock(session->sessionMutex());
    session->onError.add(this, &HVMultiViewerConnection::onError);
    session->onAuthResult.add(this, &HVMultiViewerConnection::onAuthResult);
    session->onFramebufferProgress.add(this, &HVMultiViewerConnection::onFramebufferProgress);
    session->onFramebufferValidated.add(this, &HVMultiViewerConnection::onFramebufferValidated);
    session->onAutoreconnectStarting.add(this, &HVMultiViewerConnection::onAutoreconnectStarting);
    session->onAutoreconnectFinished.add(this, &HVMultiViewerConnection::onAutoreconnectFinished);
    session->onSizeChanged.add(this, &HVMultiViewerConnection::onSizeChanged);
    if (rfb_) {
        rfb_->needsAuthentication.add(this, &HVMultiViewerConnection::onRequestSecurityType);
        rfb_->waitingForAccept.add(this, &HVMultiViewerConnection::onSessionSelectWaiting);
        rfb_->sessionSelectRequested.add(this, &HVMultiViewerConnection::onRequestSessionSelect);
        rfb_->sessionSelectFailed.add(this, &HVMultiViewerConnection::onSessionSelectFailed);
    }
    if (hvp_) {
        hvp_->onAuthTypesRequested.add(this, &HVMultiViewerConnection::onRequestHVPAuthType);
        hvp_->onSessionsAvailable.add(this, &HVMultiViewerConnection::onRequestHVPSessionSelect);
    }
    if (auto* apple = YCastPtr<MHVAppleRFBFeatures>(session))
        apple->userInfoReceived.add(this, &HVMultiViewerConnection::onAppleUserInfo);
}

// Mirrors bindSession() event by event, with the same two mutexes in the same order. It must run
// while remoteConnection_ is still set, because rfb_ and hvp_ point into that object.
void HVMultiViewerConnection::unbindSession()
{
    HVRemoteConnection* session = remoteConnection_;
    if (HVConnectorSSH* ssh = sshConnector()) {
        std::lock_guard<YMutexInline> lock(ssh->callbackMutex());
        ssh->establishing.removeTarget(this);
        ssh->passphraseRequest.removeTarget(this);
        ssh->passwordRequest.removeTarget(this);
    }
    std::lock_guard<YMutexInline> lock(session->sessionMutex());
    session->onError.removeTarget(this);
    session->onAuthResult.removeTarget(this);
    session->onFramebufferProgress.removeTarget(this);
    session->onFramebufferValidated.removeTarget(this);
    session->onAutoreconnectStarting.removeTarget(this);
    session->onAutoreconnectFinished.removeTarget(this);
    session->onSizeChanged.removeTarget(this);
    if (rfb_) {
        rfb_->needsAuthentication.removeTarget(this);
        rfb_->waitingForAccept.removeTarget(this);
        rfb_->sessionSelectRequested.removeTarget(this);
        rfb_->sessionSelectFailed.removeTarget(this);
    }
    if (hvp_) {
        hvp_->onAuthTypesRequested.removeTarget(this);
        hvp_->onSessionsAvailable.removeTarget(this);
    }
    if (auto* apple = YCastPtr<MHVAppleRFBFeatures>(session)) apple->userInfoReceived.removeTarget(this);
}

void HVMultiViewerConnection::setRenderer(MHVPRenderer* renderer)
{
    // rendererObject_ holds the reference that keeps the plain renderer_ pointer valid, so the two
    // must change together. Null clears both.
    rendererObject_ = renderer ? renderer->object() : nullptr;
    renderer_ = renderer;
    if (remoteConnection_) remoteConnection_->setRenderer(renderer);
}

void HVMultiViewerConnection::drop()
{
    connectionLog(this, "dropping.");
    // The flag is set before the cancel, so whatever the cancel sets off already sees a cancelled
    // connection. From then on the quality, scale and wake calls only log.
    cancelled_ = true;
    if (remoteConnection_) remoteConnection_->cancel();
}

// After authentication the level goes into a fresh copy of the session's current settings, which
// is handed back to the session; settings_ is not rewritten. Before that the level is only
// remembered.
void HVMultiViewerConnection::setQualityLevel(int32_t level)
{
    connectionLog(this, "setting quality level to %d.", level);
    if (cancelled_) return cancelledLog();
    if (authenticated_ && remoteConnection_) {
        YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, "applying now.");
        YSmartPtr<RFBServerSettings> live = remoteConnection_->settingsCopy();
        applyQualityLevel(live, level);
        remoteConnection_->applyLiveSettings(live);
        return;
    }
    YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, "deferring.");
    // One key holds one level, so the last call wins: 0 followed by 1 before authentication leaves
    // 1.
    userInfo_->setObjectForKey(YNumber::numberWithInt(level), connectionText("deferredQuality"));
}

// Takes the same copy, change and apply path as setQualityLevel(), with the remembered level. It
// does nothing when no level was deferred or there is no session.
void HVMultiViewerConnection::applyDeferredQuality()
{
    auto* deferred = YCastPtr<YNumber>(userInfo_->objectForKey(connectionText("deferredQuality")));
    if (!deferred || !remoteConnection_) return;
    YLog(kHVMultiViewerConnectionTag, nullptr, kYLogLevelDebug, "applying deferred quality.");
    YSmartPtr<RFBServerSettings> live = remoteConnection_->settingsCopy();
    applyQualityLevel(live, deferred->intValue());
    remoteConnection_->applyLiveSettings(live);
}

void HVMultiViewerConnection::setServerScale(float scale)
{
    connectionLog(this, "setting server scale to %.3f.", double(scale));
    if (cancelled_) return cancelledLog();
    if (remoteConnection_) remoteConnection_->setServerScale(double(scale));
}

// Sends two differing events, 1, 1 and then 0, 0, so the second is a change from the first
// wherever the pointer was before.
void HVMultiViewerConnection::wakeScreensaver()
{
    connectionLog(this, "moving mouse to wake screensaver.");
    if (cancelled_) return cancelledLog();
    if (!remoteConnection_) return;
    remoteConnection_->sendPointerEvent(0, 1, 1);
    remoteConnection_->sendPointerEvent(0, 0, 0);
}

void HVMultiViewerConnection::continueWithSecurity(int32_t securityType, const YString* userName,
                                                   const YString* password, bool store)
{
    connectionLog(this, "continuing with security.");
    // Only an RFB session can take this answer; for any other rfb_ is null and the answer is
    // dropped. The HVP answers test hvp_ in the same way.
    if (rfb_) rfb_->setSecurityChoice(securityType, userName, password, store);
}

void HVMultiViewerConnection::continueWithSessionSelect(bool virtualSession)
{
    connectionLog(this, "continuing with session select, virtual: %d.", int(virtualSession));
    // The session's commands: 0 shares the display, 1 opens a virtual session of the user's own.
    if (rfb_) rfb_->selectSession(virtualSession ? 1 : 0);
}

void HVMultiViewerConnection::continueWithSSHKeyPassphrase(const YString* passphrase, bool)
{
    connectionLog(this, "continuing with SSH key passphrase.");
    // The passphrase goes to the connector and not to the session, since it was the connector that
    // asked.
    if (HVConnectorSSH* ssh = sshConnector()) ssh->setPassphrase(passphrase);
}

void HVMultiViewerConnection::continueWithSSHPassword(const YString* password, bool)
{
    connectionLog(this, "continuing with SSH password.");
    if (HVConnectorSSH* ssh = sshConnector()) ssh->setPassword(password);
}

void HVMultiViewerConnection::continueWithHVPAuth(int32_t authType, const YString* userName,
                                                  const YString* password, bool store)
{
    connectionLog(this, "continuing with HVP auth.");
    if (!hvp_) return;
    YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
    credentials->type = authType;
    // The credentials' fields take non-const pointers, hence the casts; this method itself does
    // not change the strings.
    credentials->login = const_cast<YString*>(userName);
    credentials->secret = const_cast<YString*>(password);
    credentials->needStoreAuth = store;
    hvp_->authenticate(credentials);
}

void HVMultiViewerConnection::continueWithHVPSessionSelect(const YString* sessionID)
{
    connectionLog(this, "continuing with HVP session select.");
    if (hvp_) hvp_->selectSession(sessionID);
}

MHVScreenLocking* HVMultiViewerConnection::screenLocking() const
{
    // The interface belongs to the session object and is not retained for the caller, so it must
    // not be kept longer than the session.
    return YCastPtr<MHVScreenLocking>(remoteConnection_.get());
}
