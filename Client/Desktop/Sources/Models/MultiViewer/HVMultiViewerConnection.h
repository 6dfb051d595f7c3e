#pragma once
// One grid item's session in the multi-viewer: a remote connection started as an observe-only,
// low-quality thumbnail session (automatic reconnect, no sound). It applies the multi-viewer's
// quality level to its own copy of the entry's settings, passes every event of the session to its
// delegate (the controller) and hands the answers of the credential sheet back to the session.
// The decisions about what the user sees are the controller's.
//
// Main thread only. The session's events are bound without an executor, so they arrive here on
// the main thread; the destructor unbinds them, and an event already posted keeps this object
// alive until its handler has run.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVConnectorSSH;
class HVRemoteConnection;
class HVServerList;
class MHVMultiViewerConnectionDelegate;
class MHVPRenderer;
class MHVRemoteConnectionHVP;
class MHVRemoteConnectionRFB;
class MHVScreenLocking;
class RFBServerSettings;
class YArray;
class YBitmap;

class HVMultiViewerConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The engine flags of a thumbnail session: automatic reconnect and no sound.
    static constexpr uint32_t kEngineFlags = 0x4008;

    // Keeps a copy of the settings (the entry handed in is never changed) with the quality level
    // applied, so the first connection already asks for it.
    HVMultiViewerConnection(MHVMultiViewerConnectionDelegate* delegate, RFBServerSettings* settings,
                            HVServerList* serverList, int32_t qualityLevel);
    ~HVMultiViewerConnection() override;
    void* cast(YClassName name) const override;

    // Writes the level into a VNC or HVP settings object; anything else is left unchanged.
    static void applyQualityLevel(RFBServerSettings* settings, int32_t level);
    // The keys applyQualityLevel writes.
    static const char* const kQualityKeys[3];

    // Creates and starts the session, with the renderer given before; without an implementation
    // for the settings it stays without one.
    void establish();
    // Given before establish, the renderer is kept and handed to the session before it starts,
    // so that the session never reaches its first screen without a place to draw it.
    void setRenderer(MHVPRenderer* renderer);
    void drop();
    void setQualityLevel(int32_t level);
    void setServerScale(float scale);
    void wakeScreensaver();

    // The answers of the credential sheet (they do not look at the cancelled flag).
    void continueWithSecurity(int32_t securityType, const YString* userName, const YString* password, bool store);
    void continueWithSessionSelect(bool virtualSession);
    void continueWithSSHKeyPassphrase(const YString* passphrase, bool store);
    void continueWithSSHPassword(const YString* password, bool store);
    void continueWithHVPAuth(int32_t authType, const YString* userName, const YString* password, bool store);
    void continueWithHVPSessionSelect(const YString* sessionID);

    // The session's screen locking, or null.
    MHVScreenLocking* screenLocking() const;
    HVRemoteConnection* remoteConnection() const { return remoteConnection_; }
    YMutableDictionary* userInfo() const { return userInfo_; }
    // The connection's own settings (with its quality level), the ones the session starts from.
    RFBServerSettings* settings() const { return settings_; }
    bool isCancelled() const { return cancelled_; }
    bool isAuthenticated() const { return authenticated_; }

private:
    void bindSession();
    void unbindSession();
    HVConnectorSSH* sshConnector() const;
    void applyDeferredQuality();
    // Logs the event's line; false when the connection is cancelled (the event is then ignored).
    bool accepts(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    void onError(HVRemoteConnection* session, int32_t code);
    void onAuthResult(HVRemoteConnection* session, int32_t code);
    void onFramebufferProgress(HVRemoteConnection* session, int32_t percent);
    void onFramebufferValidated(HVRemoteConnection* session);
    void onAutoreconnectStarting(HVRemoteConnection* session);
    void onAutoreconnectFinished(HVRemoteConnection* session);
    void onSizeChanged(HVRemoteConnection* session, int64_t width, int64_t height);
    void onRequestSecurityType(HVRemoteConnection* session, YArray* types);
    void onSessionSelectWaiting(HVRemoteConnection* session);
    void onRequestSessionSelect(HVRemoteConnection* session, YString* userOnConsole, bool wouldAsk, bool wouldLogin);
    void onSessionSelectFailed(HVRemoteConnection* session);
    void onSSHEstablishing(HVConnectorSSH* connector);
    void onSSHRequestKeyPassphrase(HVConnectorSSH* connector);
    void onSSHRequestPassword(HVConnectorSSH* connector);
    void onRequestHVPAuthType(HVRemoteConnection* session, YArray* authTypes);
    void onRequestHVPSessionSelect(HVRemoteConnection* session, YArray* sessions);
    void onAppleUserInfo(HVRemoteConnection* session, YString* userName, YBitmap* picture);

    YSmartPtr<YMutableDictionary> userInfo_;
    MHVMultiViewerConnectionDelegate* delegate_ = nullptr;
    YSmartPtr<HVServerList> serverList_;
    YSmartPtr<RFBServerSettings> settings_;
    YSmartPtr<YObject> rendererObject_;
    MHVPRenderer* renderer_ = nullptr;
    YSmartPtr<HVRemoteConnection> remoteConnection_;
    // Interfaces of the session object, which remoteConnection_ keeps alive.
    MHVRemoteConnectionRFB* rfb_ = nullptr;
    MHVRemoteConnectionHVP* hvp_ = nullptr;
    YSmartPtr<YObject> sshConnector_;
    bool cancelled_ = false;
    bool authenticated_ = false;
};
