#pragma once
// What the RDP session is told about the server's RemoteApp windows. Every call comes on the
// session thread while a windowing order is handled; pointers are valid during the call only.

#include <cstdint>

class RDPWindow;
struct rdpIconHolder;
struct rdpIconInfo;
struct rdpRail;

class MrailDelegate {
public:
    virtual ~MrailDelegate() = default;
    virtual void railWindowCreated(RDPWindow* window) = 0;
    virtual void railWindowDeleted(RDPWindow* window) = 0;
    virtual void railWindowGeometryChanged(RDPWindow* window) = 0;
    virtual void railWindowShowStateChanged(RDPWindow* window, uint32_t showState) = 0;
    virtual void railWindowTitleChanged(RDPWindow* window) = 0;
    virtual void railWindowIconChanged(RDPWindow* window, const rdpIconHolder* icon, rdpRail* rail) = 0;
    virtual void railNotifyIconCreated(uint32_t notifyIconId, uint32_t windowId, const rdpIconInfo* icon) = 0;
    virtual void railNotifyIconUpdated(uint32_t notifyIconId, uint32_t windowId, const rdpIconInfo* icon) = 0;
    virtual void railNotifyIconDeleted(uint32_t notifyIconId, uint32_t windowId) = 0;
    virtual void railWindowRectsChanged(RDPWindow* window) = 0;
    virtual void railVisibilityChanged(RDPWindow* window) = 0;
    virtual void railMonitoredDesktop(const uint32_t* windowIds, uint32_t count, uint32_t activeWindowId) = 0;
    virtual void railNonMonitoredDesktop(RDPWindow* window) = 0;
};
