#include "Engine/RemoteConnection/HVConnInfoGS.h"

#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSMessage.h"

#include <mutex>

namespace {
constexpr const char* kHVConnInfoGSTag = "HVConnInfoGS";
// The service hears at most one ongoing report a minute.
constexpr int64_t kHVConnInfoGSOngoingInterval = 60000000;

// The cloud session when somebody is signed in to it, else null.
YSmartPtr<HVGSConnection> signedInCloudSession()
{
    YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection();
    return session && session->userEmail() ? session : nullptr;
}

bool connInfoTypeIs(const YString* type, const char* name)
{
    return type && type->compareCString(name, kYStringEncodingUTF8) == 0;
}

// The report's name of the entry's protocol, or null for an entry the service has no name for.
const char* connInfoTypeName(const YString* type, uint32_t flags)
{
    if (connInfoTypeIs(type, "connectionTypeVNC")) return "vnc";
    if (connInfoTypeIs(type, "connectionTypeRDP")) return "rdp";
    if (connInfoTypeIs(type, "connectionTypeHVP")) return (flags & kHVInitFlagFileTransferOnly) ? "hvp_ft" : "hvp";
    return nullptr;
}

int64_t connInfoNow()
{
    return static_cast<int64_t>(YMonotonicMicroseconds());
}

} // namespace

const YClassName HVConnInfoGS::kClassName = "HVConnInfoGS";

HVConnInfoGS::HVConnInfoGS() : pending_(YMutableArray::array()) {}

HVConnInfoGS::~HVConnInfoGS() = default;

void* HVConnInfoGS::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMutableDictionary> HVConnInfoGS::startedBody(const RFBServerSettings* settings, uint32_t flags,
                                                        const YDictionary* info)
{
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    if (settings->useCloud()) {
        if (YSmartPtr<YString> uid = settings->agentMachineUID()) body->setObjectForKey(uid.get(), YStr("target_machine_uid"));
    } else if (YSmartPtr<YString> address = settings->address()) {
        body->setObjectForKey(address.get(), YStr("target_addr"));
    }
    if (const char* type = connInfoTypeName(settings->connectionType().get(), flags))
        body->setObjectForKey(YStr(type).get(), YStr("type"));
    body->setObjectForKey(YNumber::numberWithLongLong(settings->port()).get(), YStr("target_port"));
    if (info) body->setObjectForKey(const_cast<YDictionary*>(info), YStr("info"));
    return body;
}

void HVConnInfoGS::connectionStarted(YObject* settings, uint32_t flags, YDictionary* info)
{
    YSmartPtr<RFBServerSettings> entry = YCastPtr<RFBServerSettings>(settings);
    if (!entry) {
        YLog(kHVConnInfoGSTag, this, kYLogLevelWarn, "no server settings to report");
        return;
    }
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        lastReportTime_ = connInfoNow();
    }
    YPerformOnMainThread(
        YMakeSelector(this, &HVConnInfoGS::sendStarted, entry.get(), YNumber::numberWithUnsignedInt(flags).get(), info)
            .get(),
        false);
}

void HVConnInfoGS::sendStarted(RFBServerSettings* settings, YNumber* flags, YDictionary* info)
{
    if (!signedInCloudSession()) return;
    YSmartPtr<YMutableDictionary> body = startedBody(settings, flags->unsignedIntValue(), info);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        token_ = YGUID::guid()->string();
        body->setObjectForKey(token_.get(), YStr("token"));
        if (reconnectToken_) body->setObjectForKey(reconnectToken_.get(), YStr("reconnect_token"));
        info_ = info;
        body_ = body;
        YLog(kHVConnInfoGSTag, this, kYLogLevelInfo, reconnectToken_ ? "sending connection_started (reconnect)"
                                                                     : "sending connection_started (initial)");
    }
    send("connection_started", body.get(), true);
}

void HVConnInfoGS::connectionOngoing()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const int64_t now = connInfoNow();
    if (!token_ || now - lastReportTime_ <= kHVConnInfoGSOngoingInterval) return;
    lastReportTime_ = now;
    YPerformOnMainThread(YMakeSelector(this, &HVConnInfoGS::sendOngoing).get(), false);
}

void HVConnInfoGS::sendOngoing()
{
    if (!signedInCloudSession()) return;
    YSmartPtr<YDictionary> body;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        body = body_;
    }
    if (!body) return;
    YLog(kHVConnInfoGSTag, this, kYLogLevelInfo, "sending connection_ongoing");
    send("connection_ongoing", body.get(), false);
}

void HVConnInfoGS::connectionFinished()
{
    YPerformOnMainThread(YMakeSelector(this, &HVConnInfoGS::sendFinished).get(), false);
}

void HVConnInfoGS::sendFinished()
{
    YSmartPtr<YMutableDictionary> body;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!token_ || !signedInCloudSession()) return;
        YLog(kHVConnInfoGSTag, this, kYLogLevelInfo, "sending connection_finished");
        body = YMutableDictionary::dictionaryWithObjectForKey(token_.get(), YStr("token"));
        reconnectToken_ = token_;
        token_ = nullptr;
        body_ = nullptr;
    }
    send("connection_finished", body.get(), false);
}

void HVConnInfoGS::send(const char* name, YDictionary* body, bool started)
{
    YSmartPtr<HVGSConnection> session = signedInCloudSession();
    if (!session) return;
    YSmartPtr<HVGSMessage> message = session->newMessage(YStr(name).get(), body, false);
    if (!message) return;
    // Kept until the answer, and so is the reporter.
    retain();
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        pending_->addObject(message.get());
    }
    if (started)
        message->finishedHandlers.addSynchronous(this, &HVConnInfoGS::startedFinished);
    else
        message->finishedHandlers.addSynchronous(this, &HVConnInfoGS::requestFinished);
    message->failedHandlers.addSynchronous(this, &HVConnInfoGS::requestFailed);
    message->send();
}

void HVConnInfoGS::startedFinished(HVGSMessage* message, YDictionary*)
{
    YLog(kHVConnInfoGSTag, this, kYLogLevelInfo, "connection_started finished");
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // A finished report may already have moved the token on; then it stays moved.
        if (token_) reconnectToken_ = token_;
    }
    forget(message);
}

void HVConnInfoGS::requestFinished(HVGSMessage* message, YDictionary*)
{
    YLog(kHVConnInfoGSTag, this, kYLogLevelInfo, "%Y finished", message);
    forget(message);
}

void HVConnInfoGS::requestFailed(HVGSMessage* message, YResult)
{
    YLog(kHVConnInfoGSTag, this, kYLogLevelWarn, "%Y failed", message);
    forget(message);
}

void HVConnInfoGS::forget(HVGSMessage* message)
{
    YSmartPtr<HVGSMessage> hold(message);
    message->finishedHandlers.removeTarget(this);
    message->failedHandlers.removeTarget(this);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        pending_->removeObject(message);
    }
    release();
}

YSmartPtr<YString> HVConnInfoGS::token() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return token_;
}

YSmartPtr<YString> HVConnInfoGS::reconnectToken() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return reconnectToken_;
}

uint64_t HVConnInfoGS::pendingCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pending_->count();
}
