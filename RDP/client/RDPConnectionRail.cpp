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
    switch (execResult) {
    case 3: return -3100;
    case 5: return -3102;
    case 6: return -3104;
    case 7: return -3103;
    default: return -1;
    }
}

YSmartPtr<RDPRailWindows> RDPConnection::railWindows()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!railWindows_)
        railWindows_ = YMake<RDPRailWindows>(
            static_cast<MHVWindowOperations*>(this), [this] { return railSession(); },
            [this](uint16_t type, const void* record) { sendRailOrder(type, record); });
    return railWindows_;
}

RDPRailWindows::Session RDPConnection::railSession()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RDPRailWindows::Session session;
    session.settings = instance_ && instance_->context ? instance_->context->settings : nullptr;
    session.framebuffer = framebuffer_;
    session.sharedLayer = layer_;
    uint32_t device = 0;
    desktopScale(&session.desktopScale, &device);
    YSmartPtr<RDPSVCPlugin> plugin = chanMan_ ? chanMan_->pluginWithName("rail") : nullptr;
    railPlugin* rail = YCastPtr<railPlugin>(plugin.get());
    session.highDefinition = rail && rail->isHighDefinition();
    // Once the graphics pipeline decoded H.264, new windows show video.
    session.video = gfxContext_ && gfxContext_->hasDecodedH264();
    return session;
}

void RDPConnection::attachRail(rdpClientSettings* settings, rdpUpdate* update)
{
    YSmartPtr<RDPRailWindows> windows = railWindows();
    rail_.release();
    rail_.init(settings, windows.get());
    if (update) rail_register_update_callbacks(&rail_, update);
    windows->setRail(&rail_);
}

void RDPConnection::setRailOrderObserver(RailOrderObserver observer)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    railOrderObserver_ = std::move(observer);
}

void RDPConnection::sendRailOrder(uint16_t eventType, const void* record)
{
    YSmartPtr<RDPChanMan> chanMan;
    RailOrderObserver observer;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        chanMan = chanMan_;
        observer = railOrderObserver_;
    }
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
    workArea_ = rect;
    workAreaQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::sendClientSysParams(Lock& lock, const RAIL_SYSPARAM_ORDER* request)
{
    RAIL_SYSPARAM_ORDER record = *request;
    int64_t x = 0, width = 0, height = 0;
    if (!onWorkAreaRequest.isEmpty()) {
        workAreaQuestion_.pending = true;
        fire(onWorkAreaRequest);
        if (waitForAnswer(lock, workAreaQuestion_) < 0) return;
        x = workArea_.x;
        width = workArea_.width;
        height = workArea_.height;
    } else {
        desktopSizeLocked(lock, &width, &height);
    }
    record.workArea = RECTANGLE_16{uint16_t(x), 0, uint16_t(x + width), uint16_t(height)};
    record.dragFullWindows = record.keyboardCues = record.keyboardPref = record.mouseButtonSwap = false;
    record.taskbarPos = RECTANGLE_16{0, 0, 0, 0};
    // The request's colour scheme travels with the copy the event makes.
    lock.unlock();
    sendRailOrder(8, &record);
    lock.lock();
}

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
        railFailed_ = true;
        railResult_ = railExecResultCode(result->execResult);
        return;
    }
    case 3: YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "processRailServerSysparamEvent"); return;
    case 4: YLog(kRDPConnectionRailTag, this, kYLogLevelDebug, "processRailServerMinmaxinfoEvent"); return;
    case 5: {
        YSmartPtr<RDPRailWindows> windows = railWindows_;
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
    return railFailed_ ? railResult_ : 0;
}

bool RDPConnection::supportsMultipleWindows() const
{
    return false;
}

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
    railWindows()->actualizeWindowPosition(window);
}
