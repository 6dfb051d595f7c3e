// The RemoteApp side of the session: the stack's window list tells the window records, the
// RemoteApp channel's events are answered here, and the user's window actions leave as events
// for the channel.

#include "RDP/client/RDPConnection.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/railPlugin.h"
#include "RDP/channels/rdpRailOrder.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPRailWindows.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/encoding/RailOrders.h"
#include "RDP/update/RdpRail.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr const char* kRDPConnectionRailTag = "RDPRail";

// The result code indexes the table directly, so the order of the names matters. Code 5 gives
// RAIL_EXEC_E_FILE_NOT_FOUND; code 4 hits the null entry and gives "unknown", as does 8 or more.
const char* railExecResultName(uint16_t result)
{
    static const char* const names[] = {"RAIL_EXEC_S_OK", "RAIL_EXEC_E_HOOK_NOT_LOADED", "RAIL_EXEC_E_DECODE_FAILED",
                                        "RAIL_EXEC_E_NOT_IN_ALLOWLIST", nullptr, "RAIL_EXEC_E_FILE_NOT_FOUND",
                                        "RAIL_EXEC_E_FAIL", "RAIL_EXEC_E_SESSION_LOCKED"};
    const char* name = result < 8 ? names[result] : nullptr;
    return name ? name : "unknown";
}

} // namespace

YResult RDPConnection::railExecResultCode(uint16_t execResult)
{
    return RDPConnectionRemoteApp::execResultCode(execResult);
}

// Creates the window records on first use and returns the same ones afterwards. Both callbacks
// hold a bare this pointer and take the session mutex, so they must not run once the connection is
// gone.
YSmartPtr<RDPRailWindows> RDPConnection::railWindows()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!remoteApp_.windows())
        remoteApp_.setWindows(YMake<RDPRailWindows>(
            static_cast<MHVWindowOperations*>(this), [this] { return railSession(); },
            [this](uint16_t type, const void* record) { sendRailOrder(type, record); }));
    return remoteApp_.windows();
}

// Gathers under one hold of the mutex what the window records need, so the values belong to the
// same moment of the attempt.
RDPRailWindows::Session RDPConnection::railSession()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RDPRailWindows::Session session;
    session.settings = attempt_.settings();
    session.framebuffer = framebuffer();
    session.sharedLayer = frameBufferLayer();
    // desktopScale fills two values; the device one is not passed on.
    uint32_t device = 0;
    desktopScale(&session.desktopScale, &device);
    const YSmartPtr<RDPChanMan>& channels = attempt_.channels();
    YSmartPtr<RDPSVCPlugin> plugin = channels ? channels->pluginWithName("rail") : nullptr;
    railPlugin* rail = YCastPtr<railPlugin>(plugin.get());
    session.highDefinition = rail && rail->isHighDefinition();
    // Once the graphics pipeline decoded H.264, new windows show video.
    const YSmartPtr<RDPGFXClientContext>& graphics = attempt_.graphicsContext();
    session.video = graphics && graphics->hasDecodedH264();
    return session;
}

// Ties the RAIL state and the window records to each other: init gets the records as a raw pointer
// that remoteApp_ keeps alive, and the records get the address of the rail inside remoteApp_.
void RDPConnection::attachRail(rdpClientSettings* settings, rdpUpdate* update)
{
    YSmartPtr<RDPRailWindows> windows = railWindows();
    rdpRail& rail = remoteApp_.rail();
    // Release comes before init, so nothing from an earlier attachment is carried into this one.
    rail.release();
    rail.init(settings, windows.get());
    if (update) rail_register_update_callbacks(&rail, update);
    windows->setRail(&rail);
    remoteApp_.resetFailure();
}

YSmartPtr<RDPWindowList> RDPConnection::railWindowList()
{
    return remoteApp_.rail().windowList;
}

void RDPConnection::releaseRail()
{
    remoteApp_.rail().release();
}

void RDPConnection::setRailOrderObserver(RailOrderObserver observer)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // sendRailOrder works on its own copy, so an order already under way may still reach the
    // earlier observer.
    remoteApp_.setOrderObserver(std::move(observer));
}

// Copies the manager and the observer under the mutex and uses them after letting it go. The
// observer may therefore call back into the connection, and the manager stays alive during the
// send.
void RDPConnection::sendRailOrder(uint16_t eventType, const void* record)
{
    YSmartPtr<RDPChanMan> chanMan;
    RailOrderObserver observer;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        chanMan = attempt_.channels();
        observer = remoteApp_.orderObserver();
    }
    // The observer hears of the order before the event exists, even if no event can be made.
    if (observer && record) observer(eventType, record);
    RDP_EVENT* event = rdp_rail_event_new(eventType, record);
    if (!event) return;
    // Without the RemoteApp channel the manager drops (and frees) it.
    if (chanMan) chanMan->sendEvent(event);
    else hrdp_event_free(event);
}

void RDPConnection::setWorkArea(YIntRect rect)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The rectangle is stored before the question is answered, because sendClientSysParams reads
    // it as soon as its wait ends.
    remoteApp_.setWorkArea(rect);
    answer(Question::kWorkArea);
}

// Answers the server's parameters with a copy of them in which the client's own values replace
// some fields. The lock is held on entry and on return, but not throughout.
void RDPConnection::sendClientSysParams(Lock& lock, const RAIL_SYSPARAM_ORDER* request)
{
    RAIL_SYSPARAM_ORDER record = *request;
    int64_t x = 0, width = 0, height = 0;
    if (!onWorkAreaRequest.isEmpty()) {
        // A negative result ends the wait without a usable work area, so no reply is sent.
        if (askAndWait(lock, Question::kWorkArea, [&] { fire(onWorkAreaRequest); }) < 0) return;
        const YIntRect& workArea = remoteApp_.workArea();
        x = workArea.x;
        width = workArea.width;
        height = workArea.height;
    } else {
        desktopSizeLocked(lock, &width, &height);
    }
    // The rectangle holds edges, not sizes: x 100, width 1820 and height 1040 give 100, 0, 1920,
    // 1040. With the desktop size, x stays 0.
    record.workArea = RECTANGLE_16{uint16_t(x), 0, uint16_t(x + width), uint16_t(height)};
    record.dragFullWindows = record.keyboardCues = record.keyboardPref = record.mouseButtonSwap = false;
    record.taskbarPos = RECTANGLE_16{0, 0, 0, 0};
    // The request's colour scheme travels with the copy the event makes.
    lock.unlock();
    // sendRailOrder takes the session mutex itself, so the lock is given up around the call.
    sendRailOrder(8, &record);
    lock.lock();
}

// Expects the lock held and returns with it held, though some cases drop it meanwhile. The record
// still belongs to the event, which is not freed here.
void RDPConnection::processRailEvent(Lock& lock, RDP_EVENT* event)
{
    YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "rdpProcessRailEvent %d", int(event->eventType));
    const void* record = event->userData;
    if (!record) return;
    switch (event->eventType) {
    case 1: sendClientSysParams(lock, static_cast<const RAIL_SYSPARAM_ORDER*>(record)); return;
    case 2: {
        const auto* result = static_cast<const RAIL_EXEC_RESULT_ORDER*>(record);
        YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "processRailExecResultEvent");
        if (result->execResult == 0) {
            YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "rail OK result: %d", int(result->execResult));
            return;
        }
        YLog(kRDPConnectionRailTag, this, kYLogLevelInfo, "RAIL exec error: execResult=%s NtError=0x%X\n",
             railExecResultName(result->execResult), result->rawResult);
        // Only a non-zero result gets this far; railFailure() reports the failure kept in
        // remoteApp_.
        remoteApp_.takeExecResult(result->execResult);
        return;
    }
    case 3: YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "processRailServerSysparamEvent"); return;
    case 4: YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "processRailServerMinmaxinfoEvent"); return;
    case 5: {
        // The smart pointer is copied while locked, so the records outlive the unlocked call,
        // which may come back through railSession or sendRailOrder. An event never creates the
        // records here.
        YSmartPtr<RDPRailWindows> windows = remoteApp_.windows();
        lock.unlock();
        if (windows) windows->localMoveSize(static_cast<const RAIL_LOCALMOVESIZE_ORDER*>(record));
        lock.lock();
        return;
    }
    case 6: {
        const auto* response = static_cast<const RAIL_GET_APPID_RESP_ORDER*>(record);
        YLog(kRDPConnectionRailTag, this, kYLogLevelDebug,
             "Server Application ID Response PDU: windowId=0x%X applicationId=(length=%d dump)\n", response->windowId,
             int(sizeof response->applicationIdBuffer));
        return;
    }
    case 7:
        YLog(kRDPConnectionRailTag, this, kYLogLevelInfo, "Language Bar Information PDU: languageBarStatus=0x%X\n",
             static_cast<const RAIL_LANGBAR_INFO_ORDER*>(record)->languageBarStatus);
        return;
    default: YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "unknown rail event %d", int(event->eventType)); return;
    }
}

void RDPConnection::processRailEventForTests(RDP_EVENT* event)
{
    Lock lock(sessionMutex());
    processRailEvent(lock, event);
}

YResult RDPConnection::railFailure() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return remoteApp_.failure();
}

bool RDPConnection::supportsMultipleWindows() const
{
    return false;
}

// Like the three actions below, this runs after railWindows() has released the mutex, so an order
// it causes can take the mutex again in sendRailOrder.
void RDPConnection::sendStateCommand(HVWindow* window)
{
    railWindows()->sendStateCommand(window);
}

void RDPConnection::activateWindow(HVWindow* window, bool enabled)
{
    railWindows()->activateWindow(window, enabled);
}

void RDPConnection::clickNotifyIcon(HVNotifyIcon* icon, int32_t button)
{
    railWindows()->clickNotifyIcon(icon, button);
}

void RDPConnection::actualizeWindowPosition(HVWindow* window)
{
    // The returned smart pointer keeps the records alive until the call ends.
    railWindows()->actualizeWindowPosition(window);
}
