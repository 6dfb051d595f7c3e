#pragma once
// The abstract base of every remote session (VNC, RDP, HVP) and the one interface between the user
// interface and the protocols. The user interface creates a session for a server entry, hands it
// a renderer, starts it, sends input through it, reads its state and statistics, listens to its
// thirteen event lists and finally cancels and releases it.
//
// The base owns what all protocols share: the route (a private copy of the entry's settings and
// the connector that opens the byte stream, HVRemoteConnectionRoute), the renderer, the session
// mutex, the cursor and pointer state (HVRemoteConnectionCursor), the keyboard state (which remote
// keys are held down for which named modifier, shortcuts, Caps Lock: HVRemoteConnectionKeys),
// Android keys and the dock bounce.
//
// Implementations register with the class factory under "HVRemoteConnection"; create picks the
// first, in the factory's order, that accepts the entry's settings.
//
// Threads: the main thread calls the input and query operations; the session thread runs the
// protocol and fires the events while it holds the session mutex (recursive). Handlers bound
// without an executor run later on the main thread, in order, so they may call back into the
// session.

#include "Engine/RemoteConnection/HVRemoteConnectionCursor.h"
#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/RemoteConnection/HVRemoteConnectionKeys.h"
#include "Engine/RemoteConnection/HVRemoteConnectionRoute.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionInfo.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstdint>
#include <mutex>

class HVConnInfoGS;
class HVGatewaySettings;
class HVKeymap;
class HVRemoteConnectionInitArgs;
class HVRemoteConnector;
class MHVPRenderer;
class RFBServerSettings;
class SSHServerSettings;
class YArray;
class YClassFactory;
class YDictionary;
class YMutableDictionary;
class YSocketAddress;
class YString;
class YThread;

class HVRemoteConnection : public YObject, public MHVRemoteConnectionInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint32_t kKeysymCapsLock = HVRemoteConnectionKeys::kKeysymCapsLock;

    // The first registered implementation that accepts the arguments' settings, initialised; null
    // when none does. The second form asks the given factory (tests).
    static YSmartPtr<HVRemoteConnection> create(HVRemoteConnectionInitArgs* args);
    static YSmartPtr<HVRemoteConnection> create(HVRemoteConnectionInitArgs* args, YClassFactory* factory);

    ~HVRemoteConnection() override;
    void* cast(YClassName name) const override;

    // Keeps the flags, a copy of the settings, the SSH host, the RD gateway and the hosts table, and
    // makes the connector. Runs before the session is shared. -5 without server entry settings.
    virtual YResult init(HVRemoteConnectionInitArgs* args);
    // 1 for a Windows-style remote keyboard, 0 for a Mac one.
    virtual int32_t keyboardKind() const { return 1; }

    // The protocol's own operations.
    virtual YResult sendKeyEvent(uint32_t keysym, bool down, uint16_t appleKeyboardType,
                                 uint16_t macKeyCode) = 0;
    virtual bool isCancelled() const = 0;
    virtual bool acceptsSettings(const YObject* settings) const = 0;
    // Cancels the connector and the session thread and empties the event lists.
    virtual void cancel() = 0;
    virtual YResult start() = 0;
    virtual void continueWithInit() = 0;
    virtual void pause() = 0;
    virtual YResult resume() = 0;
    virtual void setRenderer(MHVPRenderer* renderer);
    virtual void applyLiveSettings(RFBServerSettings* settings) = 0;
    virtual YSmartPtr<RFBServerSettings> settingsCopy() const = 0;
    // The flag is false from the user interface, true from the three-argument form.
    virtual YResult sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool flag) = 0;
    virtual YResult sendScroll(int64_t x, int64_t y, float deltaX, float deltaY) = 0;
    virtual YResult sendString(const YString* text) = 0;
    virtual YResult sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down,
                                          bool charactersSent) = 0;
    virtual YSmartPtr<YString> errorMessage() const = 0;
    virtual bool isObserveOnly() const = 0;
    virtual bool isInputEncrypted() const = 0;

    // Shared behaviour.
    YResult sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y);
    // -1 for a name the keymap does not know (nothing sent).
    virtual YResult sendShortcut(const YString* name, const YString* layout);
    // -1 when the key has no keysym (nothing sent).
    virtual YResult sendDroidKey(int32_t keyCode, int32_t scanCode, const YString* characters, bool down);
    virtual YResult changeKeyModifierState(const YString* name, bool down);
    virtual YResult setPressedKeyModifiers(const YArray* names);
    virtual YResult changeCapsLockState(bool down, bool active, bool willSendUp);
    // Edge 0 top, 1 left, 3 bottom, anything else right; -1 without a renderer.
    virtual YResult dockBounce(int32_t edge);
    virtual YResult setServerScale(double scale);
    // Empties every event list but onFileClientReady.
    virtual void removeAllCallbacks();
    virtual YSmartPtr<YBitmap> cursorImage() const;
    virtual YIntPoint pointerPosition() const;
    virtual YIntPoint cursorHotspot() const;
    virtual bool isFileTransferReady() const;
    // Why the viewer window should not close now: 0 nothing, 1 a file transfer is under way.
    virtual int32_t closeDenialReason() const { return 0; }
    // Sends every held modifier key up (failures ignored) and forgets them.
    virtual void releaseAllModifiers();
    virtual YSmartPtr<YArray> pressedKeyModifiers() const;
    YSmartPtr<YDictionary> connectionInfo() const override;
    // The renderer (borrowed: the session keeps its object until another one is set) and its object.
    virtual MHVPRenderer* renderer() const;
    YSmartPtr<YObject> rendererObject() const;

    // Flag getters.
    bool initFlagBit0() const;
    bool isDragAndDropEnabled() const;
    bool isFileTransferEnabled() const;
    bool isClipboardAutoSyncEnabled() const;
    bool isSleepNotificationEnabled() const;
    uint32_t flags() const;

    void setModifierMapping(YDictionary* mapping);
    YSmartPtr<YDictionary> modifierMapping() const;
    double cursorScale() const;
    // "TCP", "UDP", "Relay" for a session through the cloud hub, else null.
    YSmartPtr<YString> transportKindName() const;
    // Stores the peer's hardware address from the neighbour table in the settings copy.
    void learnMacAddress(const YSocketAddress* peer);

    static bool isSpecialKeysym(uint32_t keysym);
    // Keysyms (numbers) and nested combinations (arrays); -1 for null or empty.
    YResult sendKeyCombination(const YArray* combination);
    bool isModifierPressed(const YString* name) const;
    bool hasAnyModifierPressed() const;

    HVRemoteConnector* connector() const { return route_.connector(); }
    // The cloud service's reporter of this session; null when init was told not to report.
    HVConnInfoGS* connectionReporter() const { return connInfo_; }
    YMutexInline& sessionMutex() const { return mutex_; }

protected:
    HVRemoteConnection();

    // Fires a list under the session mutex when it has handlers, the session held for the call.
    template <class... Args, class... Values>
    void fire(YCallback<HVRemoteConnection*, Args...>& list, Values... values)
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (list.isEmpty()) return;
        YSmartPtr<HVRemoteConnection> hold(this);
        list.call(this, static_cast<Args>(values)...);
    }

    // The session's own settings copy, the SSH host and the hosts table (borrowed).
    RFBServerSettings* settings() const { return route_.settings(); }
    SSHServerSettings* sshHost() const { return route_.sshHost(); }
    // The RD gateway the session goes through, or null (borrowed).
    HVGatewaySettings* rdGateway() const { return route_.rdGateway(); }
    YMutableDictionary* hostsTable() const { return route_.hostsTable(); }
    HVKeymap* keymap() const { return keys_.keymap(); }

    void setPointerPosition(YIntPoint point);
    void setCursor(YBitmap* image, YIntPoint hotspot, double scale);
    void setSessionThread(YThread* thread);
    // For a reconnect: cancels and releases the connector and makes a new one from what init
    // kept (settings copy, SSH host, hosts table, flags). Call with the session mutex held.
    YResult renewConnector();
    // The pixel formats the protocols make their bitmaps with (32-bit and 16-bit).
    int32_t trueColorPixelFormat() const { return trueColorPixelFormat_; }
    int32_t pixelFormat16() const { return pixelFormat16_; }
    YThread* sessionThread() const { return thread_; }

private:
    mutable YMutexInline mutex_;
    HVRemoteConnectionKeys keys_;
    HVRemoteConnectionCursor cursor_;
    int32_t trueColorPixelFormat_ = 2;
    int32_t pixelFormat16_ = 3;
    YSmartPtr<YThread> thread_;
    // After the session thread, so that the connector goes before it when the session ends.
    HVRemoteConnectionRoute route_;
    YSmartPtr<YObject> rendererObject_;
    MHVPRenderer* renderer_ = nullptr;
    YSmartPtr<HVConnInfoGS> connInfo_;

public:
    // Event lists, last so that they go first when the session ends; every handler receives the
    // session first.
    YCallback<HVRemoteConnection*, int32_t> onError;
    YCallback<HVRemoteConnection*, int32_t> onAuthResult;
    YCallback<HVRemoteConnection*, int32_t> onFramebufferProgress;
    YCallback<HVRemoteConnection*> onFramebufferValidated;
    YCallback<HVRemoteConnection*, int64_t, int64_t> onSizeChanged;
    YCallback<HVRemoteConnection*, int64_t, int64_t> onCursorPosition;
    YCallback<HVRemoteConnection*, YBitmap*, int64_t, int64_t, double> onCursorImage;
    YCallback<HVRemoteConnection*, int32_t> onCursorVisibility;
    YCallback<HVRemoteConnection*> onSettingsChanged;
    YCallback<HVRemoteConnection*> onBell;
    YCallback<HVRemoteConnection*> onAutoreconnectStarting;
    YCallback<HVRemoteConnection*> onAutoreconnectFinished;
    YCallback<HVRemoteConnection*> onFileClientReady;
    // The session learned what the entry must keep of the server whatever way the session ends
    // (the strongest security it used, an identity accepted for good): the entry's copy holds it.
    YCallback<HVRemoteConnection*> onServerIdentityLearned;
};
