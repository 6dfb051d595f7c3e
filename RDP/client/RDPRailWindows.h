#pragma once
// The session's side of RemoteApp windows: it turns the remote window records of the stack's
// window list into HVWindow records and notification icons into HVNotifyIcon ones, announces
// every change through the session's window event lists, and turns the user's window actions
// into RemoteApp orders. Called on the session thread by the window list (as its delegate) and
// by the session's window operations from any thread. Log tag "RDPRail".

#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"
#include "RDP/encoding/RailOrders.h"
#include "RDP/update/MrailDelegate.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <functional>

class HVPLayer;
class RDPWindow;
class RFBFramebuffer;
struct rdpClientSettings;

class RDPRailWindows : public YObject, public MrailDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // What the windows need of the session, asked at each window it makes or places.
    struct Session {
        rdpClientSettings* settings = nullptr; // the desktop size
        YSmartPtr<RFBFramebuffer> framebuffer;
        YSmartPtr<HVPLayer> sharedLayer;
        uint32_t desktopScale = 100; // percent
        bool highDefinition = false;
        bool video = false;
    };
    using SessionSource = std::function<Session()>;
    // Posts a RemoteApp event of that type with a copy of the record.
    using OrderSender = std::function<void(uint16_t eventType, const void* record)>;

    // The lists are fired on `operations`, which outlives the windows.
    RDPRailWindows(MHVWindowOperations* operations, SessionSource session, OrderSender sender);
    ~RDPRailWindows() override;
    void* cast(YClassName name) const override;

    // The stack's RemoteApp side whose window list the records belong to (not retained).
    void setRail(rdpRail* rail);

    // MrailDelegate.
    void railWindowCreated(RDPWindow* window) override;
    void railWindowDeleted(RDPWindow* window) override;
    void railWindowGeometryChanged(RDPWindow* window) override;
    void railWindowShowStateChanged(RDPWindow* window, uint32_t showState) override;
    void railWindowTitleChanged(RDPWindow* window) override;
    void railWindowIconChanged(RDPWindow* window, const rdpIconHolder* icon, rdpRail* rail) override;
    void railNotifyIconCreated(uint32_t notifyIconId, uint32_t windowId, const rdpIconInfo* icon) override;
    void railNotifyIconUpdated(uint32_t notifyIconId, uint32_t windowId, const rdpIconInfo* icon) override;
    void railNotifyIconDeleted(uint32_t notifyIconId, uint32_t windowId) override;
    void railWindowRectsChanged(RDPWindow*) override {}
    void railVisibilityChanged(RDPWindow*) override {}
    void railMonitoredDesktop(const uint32_t* windowIds, uint32_t count, uint32_t activeWindowId) override;
    void railNonMonitoredDesktop(RDPWindow* window) override;

    // The user's window actions.
    void sendStateCommand(HVWindow* window);
    void activateWindow(HVWindow* window, bool enabled);
    void clickNotifyIcon(HVNotifyIcon* icon, int32_t button);
    void actualizeWindowPosition(HVWindow* window);
    // The server's Local Move/Size order.
    void localMoveSize(const RAIL_LOCALMOVESIZE_ORDER* order);

    YSmartPtr<HVNotifyIcon> notifyIcon(uint32_t notifyIconId) const;
    // A 32-bit icon as a BGRA bitmap of its size; null for other depths and bits that do not fit.
    static YSmartPtr<YBitmap> iconBitmap(const rdpIconInfo* icon);

private:
    static HVWindow* attached(const RDPWindow* window);
    void createWindow(RDPWindow* record);
    void limitMaximised(RDPWindow* record, const Session& session) const;
    void placeWindow(HVWindow* window, const RDPWindow* record) const;
    void applyLanguageBarRule(HVWindow* window, const Session& session);
    RDPWindow* recordOf(uint32_t windowId) const;
    void logWindow(const char* what, const RDPWindow* record, const char* styleFormat) const;
    template <class... Args, class... Values>
    void fire(YCallback<MHVWindowOperations*, Args...>& list, Values... values);

    mutable YMutexInline mutex_;
    MHVWindowOperations* operations_;
    SessionSource session_;
    OrderSender sender_;
    rdpRail* rail_ = nullptr;
    YSmartPtr<YMutableDictionary> notifyIcons_;
};
