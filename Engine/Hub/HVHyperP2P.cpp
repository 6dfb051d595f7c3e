#include "Engine/Hub/HVHyperP2P.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVHyperP2P::kClassName = "HVHyperP2P";

namespace {
constexpr const char* kHVHyperP2PTag = "HVHyperP2P";

// Both missing counts as equal.
bool hvHyperP2PSameText(const YString* a, const YString* b)
{
    if (!a || !b) return !a && !b;
    return a->isEqualToString(b);
}
} // namespace

HVHyperP2P::HVHyperP2P(YRunLoop* runLoop, const YString* token, YSocketPosix* socket, const YString* machineUID,
                       const YString* peerMachineUID)
    : runLoop_(runLoop), socket_(socket), token_(const_cast<YString*>(token)),
      machineUID_(const_cast<YString*>(machineUID)), peerMachineUID_(const_cast<YString*>(peerMachineUID))
{
    datagramHandler_ = YMakeSelectorMethod(this, &HVHyperP2P::onDatagram);
}

HVHyperP2P::~HVHyperP2P()
{
    stop();
}

void* HVHyperP2P::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

void HVHyperP2P::startPartyWait()
{
    if (!socket_) {
        YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "not starting party wait, no udp");
        return;
    }
    if (stopped_) return;
    YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "start party wait");
    if (!reader_) reader_ = YMake<YIOUDPStream>(socket_);
    reader_->start(runLoop_, datagramHandler_);
}

bool HVHyperP2P::isValid(const YString* machineUID, const YString* token) const
{
    return hvHyperP2PSameText(token, token_) && machineUID && peerMachineUID_ &&
           machineUID->isEqualToString(peerMachineUID_);
}

bool HVHyperP2P::isCandidate(const YSocketEndpoint* endpoint) const
{
    for (uint64_t i = 0; i < candidates_->count(); ++i)
        if (endpoint->isEqual(candidates_->objectAtIndex(i))) return true;
    return false;
}

void HVHyperP2P::onDatagram(YIOUDPStream*, YSocketEndpoint* sender, YData* data, YResult result)
{
    YSmartPtr<HVHyperP2P> keep(this);
    if (stopped_) return;
    YSmartPtr<YDictionary> datagram =
        result == kYResultOK && data ? YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get()) : nullptr;
    if (datagram && sender) {
        YSmartPtr<YString> machineUID = YCast<YString>(datagram->objectForKey(YStr("machine_uid")).get());
        YSmartPtr<YNumber> ackNumber = YCast<YNumber>(datagram->objectForKey(YStr("is_ack")).get());
        const bool isAck = ackNumber && ackNumber->boolValue();
        YSmartPtr<YString> token = YCast<YString>(datagram->objectForKey(YStr("token")).get());
        YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "from %Y machine %Y ack %d", sender, machineUID.get(),
             isAck ? 1 : 0);
        if (!isValid(machineUID, token)) {
            YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "wrong machine uid");
        } else {
            if (!ackedEndpoint_) {
                YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "acked ep");
                ackedEndpoint_ = sender;
                if (!isCandidate(sender)) {
                    YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "This is new endpoint, not in candidates, adding");
                    candidates_->addObject(ackedEndpoint_);
                    beginAttempts();
                }
            }
            acked_ = true;
            if (isAck) {
                removeDeadline();
                didConnect.call(this, sender);
            }
        }
    }
    if (!stopped_ && reader_) reader_->start(runLoop_, datagramHandler_);
}

void HVHyperP2P::startConnectAttempts(const YArray* candidates)
{
    if (stopped_) return;
    attemptsRequested_ = true;
    YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "startConnectAttempts to:\n%Y", candidates);
    removeDeadline();
    deadlineTimer_ = runLoop_->addTimer(YMakeSelectorMethod(this, &HVHyperP2P::onDeadline), false,
                                        "HVHyperP2P restart", kDeadline);
    for (uint64_t i = 0; candidates && i < candidates->count(); ++i)
        if (YSocketEndpoint* endpoint = YCastPtr<YSocketEndpoint>(candidates->objectAtIndex(i)))
            candidates_->addObject(endpoint);
    beginAttempts();
}

void HVHyperP2P::beginAttempts()
{
    if (!attemptsRequested_ || resendTimer_ >= 0 || !socket_ || candidates_->count() == 0 || stopped_) return;
    YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "starting connect attempts");
    sendBurst();
    resendTimer_ = runLoop_->addTimer(YMakeSelectorMethod(this, &HVHyperP2P::onResend), true, "HVHyperP2P resend",
                                      kResendInterval);
}

void HVHyperP2P::sendBurst()
{
    YSmartPtr<YMutableDictionary> datagram = YMutableDictionary::dictionary();
    datagram->setOptionalObjectForKey(machineUID_, YStr("machine_uid"));
    if (acked_) datagram->setBoolForKey(true, YStr("is_ack"));
    datagram->setOptionalObjectForKey(token_, YStr("token"));
    YSmartPtr<YData> bytes = YPropertyListWriter::binaryDataWithObject(datagram);
    YSmartPtr<YSocketEndpoint> local = socket_->localEndpoint();
    const YSocketFamily family = local && local->address() ? local->address()->family() : kYSocketFamilyNone;
    for (uint64_t i = 0; bytes && i < candidates_->count(); ++i) {
        YSocketEndpoint* candidate = YCastPtr<YSocketEndpoint>(candidates_->objectAtIndex(i));
        if (family == kYSocketFamilyNone || !candidate->address() || candidate->address()->family() != family) {
            YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "Wrong socket address family %Y", candidate);
            continue;
        }
        uint64_t sent = 0;
        if (socket_->sendTo(bytes->bytes(), bytes->length(), &sent, candidate) != kYResultOK)
            YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "send datagram fail");
    }
}

void HVHyperP2P::onResend(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperP2P> keep(this);
    if (!stopped_) sendBurst();
}

void HVHyperP2P::onDeadline(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperP2P> keep(this);
    deadlineTimer_ = -1;
    stop();
    didFail.call(this);
}

void HVHyperP2P::removeDeadline()
{
    if (deadlineTimer_ < 0) return;
    runLoop_->removeTimer(deadlineTimer_);
    deadlineTimer_ = -1;
}

void HVHyperP2P::stop()
{
    if (stopped_) return;
    stopped_ = true;
    removeDeadline();
    if (resendTimer_ >= 0) runLoop_->removeTimer(resendTimer_);
    resendTimer_ = -1;
    if (reader_) reader_->stop();
    YLog(kHVHyperP2PTag, this, kYLogLevelDebug, "stopped p2p");
}
