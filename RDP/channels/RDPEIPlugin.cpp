#include "RDP/channels/RDPEIPlugin.h"

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPEIChannelCallback.h"
#include "RDP/channels/RDPEIClientContext.h"
#include "RDP/channels/RDPEIEncoding.h"
#include "RDP/channels/RDPEIListenerCallback.h"
#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kRDPEIPluginTag = "RDPEI";
constexpr uint16_t kRDPEIPluginScReady = 0x0001;
constexpr uint16_t kRDPEIPluginCsReady = 0x0002;
constexpr uint16_t kRDPEIPluginTouchEvent = 0x0003;
constexpr uint16_t kRDPEIPluginSuspendTouch = 0x0004;
constexpr uint16_t kRDPEIPluginResumeTouch = 0x0005;
constexpr uint32_t kRDPEIPluginHeaderBytes = 6;
constexpr uint32_t kRDPEIPluginShowTouchVisuals = 0x00000001;
constexpr uint32_t kRDPEIPluginProtocolVersion = 0x00010000;
constexpr uint64_t kRDPEIPluginFrameBytes = 64 + 64 * RDPEIPlugin::kMaxTouchContacts;

constexpr int32_t kRDPEIPluginPositionLimit = 0x1FFFFFFF;

int32_t rdpeiPluginRectSide(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, -0x3FFF, 0x3FFF));
}

uint32_t rdpeiPluginRead32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

const YClassName RDPEIPlugin::kClassName = "RDPEIPlugin";

void RDPEIPlugin::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVWTSPlugin::kClassName, &RDPEIPlugin::create,
                                                           20);
}

YObject* RDPEIPlugin::create()
{
    return new RDPEIPlugin();
}

RDPEIPlugin::RDPEIPlugin()
{
    context_ = YMake<RDPEIClientContext>(this);
    frameBuffer_ = YMake<wStream>();
    frameBuffer_->initWithCapacity(kRDPEIPluginFrameBytes);
}

RDPEIPlugin::~RDPEIPlugin() = default;

void* RDPEIPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSPlugin::kClassName) return const_cast<HVWTSPlugin*>(static_cast<const HVWTSPlugin*>(this));
    return YObject::cast(name);
}

YSmartPtr<YString> RDPEIPlugin::GetName()
{
    return YStr(kChannelName);
}

uint32_t RDPEIPlugin::Initialize(HVWTSVirtualChannelManager* manager)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    listener_ = YMake<RDPEIListenerCallback>(this);
    const uint32_t status = manager->CreateListener(kChannelName, 0, listener_.get(), nullptr);
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &RDPEIPlugin::workerBody).get(), "RDPEIPlugin", true);
    if (thread_ && thread_->start() < 0) thread_ = nullptr;
    running_ = thread_ != nullptr;
    return status;
}

uint32_t RDPEIPlugin::Terminated()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
        thread_ = nullptr;
        running_ = false;
        if (thread) thread->cancel();
        condition_.broadcast();
    }
    if (thread) thread->join();
    std::lock_guard<YMutexInline> lock(mutex_);
    channelCallback_ = nullptr;
    listener_ = nullptr;
    return 0;
}

void RDPEIPlugin::channelOpened(RDPEIChannelCallback* callback)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    channelCallback_ = callback;
}

void RDPEIPlugin::channelClosing(RDPEIChannelCallback* callback)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    callback->clearChannel();
    if (channelCallback_.get() == callback) channelCallback_ = nullptr;
}

uint32_t RDPEIPlugin::receivePDU(uint32_t size, const uint8_t* bytes)
{
    if (size < kRDPEIPluginHeaderBytes) {
        YLog(kRDPEIPluginTag, this, kYLogLevelWarn, "PDU of %u bytes is shorter than its header", unsigned(size));
        return 0;
    }
    const uint16_t eventId = uint16_t(bytes[0] | bytes[1] << 8);
    switch (eventId) {
    case kRDPEIPluginScReady:
        if (size < kRDPEIPluginHeaderBytes + 4) {
            YLog(kRDPEIPluginTag, this, kYLogLevelWarn, "ready PDU without its version");
            return 0;
        }
        YLog(kRDPEIPluginTag, this, kYLogLevelDebug, "[MS-RDPEI] protocolVersion: 0x%08X\n",
             unsigned(rdpeiPluginRead32(bytes + kRDPEIPluginHeaderBytes)));
        sendReady();
        onReady.call();
        break;
    case kRDPEIPluginSuspendTouch:
        YLog(kRDPEIPluginTag, this, kYLogLevelDebug, "recv_suspend_touch_pdu");
        break;
    case kRDPEIPluginResumeTouch:
        YLog(kRDPEIPluginTag, this, kYLogLevelDebug, "recv_resume_touch_pdu");
        break;
    default:
        break;
    }
    return 0;
}

void RDPEIPlugin::sendReady()
{
    HVWTSVirtualChannel* channel = nullptr;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        channel = channelCallback_ ? channelCallback_->channel() : nullptr;
    }
    if (!channel) return;
    constexpr uint32_t length = 16;
    YSmartPtr<wStream> pdu = YMake<wStream>();
    if (!pdu->initWithCapacity(length)) return;
    wStream* s = pdu.get();
    ws_put_u16(s, kRDPEIPluginCsReady);
    ws_put_u32(s, length);
    ws_put_u32(s, kRDPEIPluginShowTouchVisuals);
    ws_put_u32(s, kRDPEIPluginProtocolVersion);
    ws_put_u16(s, kMaxTouchContacts);
    // The ready answer goes on the session thread, which is also the one that closes channels.
    channel->Write(length, s->data, nullptr);
}

RDPEIPlugin::ContactPoint* RDPEIPlugin::activePoint(int32_t externalId)
{
    for (ContactPoint& point : points_)
        if (point.active && point.externalId == externalId) return &point;
    return nullptr;
}

void RDPEIPlugin::addContact(const RDPINPUT_CONTACT_DATA& contact)
{
    ContactPoint& point = points_[contact.contactId];
    // A change the worker has not sent yet goes first, so that no begin or update is lost under
    // the next change of the same contact.
    if (point.dirty) buildAndSendFrame();
    point.data = contact;
    point.dirty = true;
    condition_.broadcast();
}

int32_t RDPEIPlugin::touchBegin(int32_t externalId, int32_t x, int32_t y)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (int32_t i = 0; i < kMaxTouchContacts; ++i) {
        ContactPoint& point = points_[i];
        if (point.active) continue;
        point.active = true;
        point.state = kStateEngaged;
        point.externalId = externalId;
        point.contactId = i;
        point.lastX = x;
        point.lastY = y;
        RDPINPUT_CONTACT_DATA contact{};
        contact.contactId = uint32_t(i);
        contact.x = x;
        contact.y = y;
        contact.contactFlags = kContactFlagsBegin;
        addContact(contact);
        return i;
    }
    return -1;
}

int32_t RDPEIPlugin::touchUpdate(int32_t externalId, int32_t x, int32_t y)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ContactPoint* point = activePoint(externalId);
    if (!point) return -1;
    point->lastX = x;
    point->lastY = y;
    RDPINPUT_CONTACT_DATA contact{};
    contact.contactId = uint32_t(point->contactId);
    contact.x = x;
    contact.y = y;
    contact.contactFlags = kContactFlagsUpdate;
    addContact(contact);
    return point->contactId;
}

int32_t RDPEIPlugin::touchEnd(int32_t externalId, int32_t x, int32_t y)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ContactPoint* point = activePoint(externalId);
    if (!point) return -1;
    if (x != point->lastX && y != point->lastY) touchUpdate(externalId, x, y);
    const int32_t contactId = point->contactId;
    RDPINPUT_CONTACT_DATA contact{};
    contact.contactId = uint32_t(contactId);
    contact.x = x;
    contact.y = y;
    contact.contactFlags = kContactFlagUp;
    addContact(contact);
    point->active = false;
    point->state = kStateOutOfRange;
    point->externalId = 0;
    point->contactId = 0;
    return contactId;
}

bool RDPEIPlugin::hasDirtyPoint() const
{
    for (const ContactPoint& point : points_)
        if (point.dirty) return true;
    return false;
}

void RDPEIPlugin::workerBody()
{
    const YSmartPtr<YThread> self = YThread::currentThread();
    std::unique_lock<YMutexInline> lock(mutex_);
    for (;;) {
        // A change made before the wait began is not missed: the wait ends on a dirty point.
        while (!self->isCancelled() && !hasDirtyPoint()) condition_.wait(&mutex_, -1);
        if (self->isCancelled()) return;
        buildAndSendFrame();
    }
}

void RDPEIPlugin::buildAndSendFrame()
{
    frameContactCount_ = 0;
    for (ContactPoint& point : points_) {
        if (point.dirty) {
            frameContacts_[frameContactCount_++] = point.data;
            point.dirty = false;
        } else if (point.active) {
            if (point.data.contactFlags & kContactFlagDown) point.data.contactFlags = kContactFlagsUpdate;
            frameContacts_[frameContactCount_++] = point.data;
        }
    }
    if (frameContactCount_ == 0 || !channelCallback_ || !channelCallback_->channel()) {
        frameContactCount_ = 0;
        return;
    }
    const uint64_t now = GetTickCount64();
    frameOffset_ = previousFrameTime_ == 0 && currentFrameTime_ == 0 ? 0 : now - previousFrameTime_;
    currentFrameTime_ = now;
    sendTouchEvent();
    previousFrameTime_ = currentFrameTime_;
    frameContactCount_ = 0;
}

uint32_t RDPEIPlugin::sendTouchEvent()
{
    // Made once for the largest frame: no field is longer than its form's largest length.
    if (ws_capacity(frameBuffer_.get()) < kRDPEIPluginFrameBytes) return 1;
    wStream& s = *frameBuffer_;
    ws_to_start(&s);
    ws_advance(&s, kRDPEIPluginHeaderBytes);
    rdpei_write_4byte_unsigned(&s, uint32_t(frameOffset_));
    rdpei_write_2byte_unsigned(&s, 1);
    rdpei_write_2byte_unsigned(&s, frameContactCount_);
    rdpei_write_8byte_unsigned(&s, frameOffset_ * 1000);
    for (uint32_t i = 0; i < frameContactCount_; ++i) {
        const RDPINPUT_CONTACT_DATA& contact = frameContacts_[i];
        const uint32_t fields = contact.fieldsPresent | kFieldContactRect;
        ws_put_u8(&s, uint8_t(contact.contactId));
        rdpei_write_2byte_unsigned(&s, fields);
        rdpei_write_4byte_signed(&s, std::clamp(contact.x, -kRDPEIPluginPositionLimit, kRDPEIPluginPositionLimit));
        rdpei_write_4byte_signed(&s, std::clamp(contact.y, -kRDPEIPluginPositionLimit, kRDPEIPluginPositionLimit));
        rdpei_write_4byte_unsigned(&s, contact.contactFlags);
        // The rectangle's form holds less than the position's: far out it is cut to the edge,
        // so that the PDU keeps every field.
        rdpei_write_2byte_signed(&s, rdpeiPluginRectSide(int64_t(contact.x) - 2));
        rdpei_write_2byte_signed(&s, rdpeiPluginRectSide(int64_t(contact.y) - 2));
        rdpei_write_2byte_signed(&s, rdpeiPluginRectSide(int64_t(contact.x) + 2));
        rdpei_write_2byte_signed(&s, rdpeiPluginRectSide(int64_t(contact.y) + 2));
        if (fields & kFieldOrientation) rdpei_write_4byte_unsigned(&s, contact.orientation);
        if (fields & kFieldPressure) rdpei_write_4byte_unsigned(&s, contact.pressure);
    }
    const uint32_t length = uint32_t(ws_position(&s));
    ws_to_start(&s);
    ws_put_u16(&s, kRDPEIPluginTouchEvent);
    ws_put_u32(&s, length);
    // A failed write is not retried: the next change builds a new frame.
    return channelCallback_->channel()->Write(length, s.data, nullptr);
}
