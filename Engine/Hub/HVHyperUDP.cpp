#include "Engine/Hub/HVHyperUDP.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

const YClassName HVHyperUDP::kClassName = "HVHyperUDP";

namespace {
constexpr const char* kHVHyperUDPTag = "HVHyperUDP";
}

HVHyperUDP::HVHyperUDP(const YString* sessionID, const YArray* targets, std::vector<uint16_t> ports, double timeout)
    : targets_(targets ? YArray::arrayWithArray(targets) : YArray::array()),
      sessionID_(const_cast<YString*>(sessionID)), timeout_(timeout), ports_(std::move(ports))
{
    resolved_.resize(targets_->count());
    datagramHandler_ = YMakeSelectorMethod(this, &HVHyperUDP::onDatagram);
}

HVHyperUDP::~HVHyperUDP()
{
    stop();
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "~HVHyperUDP");
}

void* HVHyperUDP::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

YSmartPtr<YString> HVHyperUDP::udpURLString(const YSocketAddress* address, int64_t port)
{
    YSmartPtr<YString> host = address ? address->stringValue() : nullptr;
    return YString::stringWithFormat("udp://%s:%d", YUTF8OrEmpty(host), static_cast<int32_t>(port));
}

YSmartPtr<YString> HVHyperUDP::tcpURLString(const YSocketAddress* address, int64_t port)
{
    YSmartPtr<YString> host = address ? address->stringValue() : nullptr;
    return YString::stringWithFormat("tcp://%s:%d", YUTF8OrEmpty(host), static_cast<int32_t>(port));
}

YSmartPtr<YString> HVHyperUDP::hostTextOf(const YObject* target)
{
    if (YSocketEndpoint* endpoint = YCastPtr<YSocketEndpoint>(target))
        return endpoint->address() ? endpoint->address()->stringValue() : nullptr;
    if (YHostEndpoint* host = YCastPtr<YHostEndpoint>(target)) return host->host();
    return nullptr;
}

int32_t HVHyperUDP::portOf(const YObject* target)
{
    if (YSocketEndpoint* endpoint = YCastPtr<YSocketEndpoint>(target)) return static_cast<int32_t>(endpoint->port());
    if (YHostEndpoint* host = YCastPtr<YHostEndpoint>(target)) return static_cast<int32_t>(host->port());
    return 0;
}

YSmartPtr<YArray> HVHyperUDP::resolvedTargets() const
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const YSmartPtr<YSocketEndpoint>& endpoint : resolved_)
        if (endpoint) list->addObject(endpoint);
    return list;
}

void HVHyperUDP::start(YRunLoop* runLoop)
{
    runLoop_ = runLoop;
    if (targets_->count() == 0) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "no targets");
        failNow();
        return;
    }
    YSmartPtr<YRunLoop::LookupDelegate> delegate = YMakeSelectorMethod(this, &HVHyperUDP::onResolved);
    for (uint64_t i = 0; i < targets_->count(); ++i) {
        YSmartPtr<YString> host = hostTextOf(targets_->objectAtIndex(i));
        const int64_t identifier = host ? runLoop_->resolveHost(host, delegate, "HVHyperUDP resolve") : -1;
        if (identifier >= 0) pendingLookups_.emplace_back(identifier, i);
        else ++answered_;
    }
    // Nothing to wait for: no target could even be looked up.
    if (answered_ == targets_->count()) bind();
}

void HVHyperUDP::onResolved(int32_t identifier, YString* host, YArray* addresses)
{
    YSmartPtr<HVHyperUDP> keep(this);
    size_t index = SIZE_MAX;
    for (auto it = pendingLookups_.begin(); it != pendingLookups_.end(); ++it) {
        if (it->first == identifier) {
            index = it->second;
            pendingLookups_.erase(it);
            break;
        }
    }
    if (index == SIZE_MAX || done_) return;
    YSocketAddress* address = addresses && addresses->count() > 0
                                  ? YCastPtr<YSocketAddress>(addresses->objectAtIndex(0))
                                  : nullptr;
    if (address) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "resolved %Y -> %Y", host, address);
        resolved_[index] = YSocketEndpoint::endpointWithAddress(address, portOf(targets_->objectAtIndex(index)));
    }
    if (++answered_ == targets_->count()) bind();
}

YSmartPtr<YSocketPosix> HVHyperUDP::bindSocket(YSocketFamily family)
{
    YSmartPtr<YSocketAddress> any = family == kYSocketFamilyIPv6 ? YSocketAddress::anyIPv6() : YSocketAddress::anyIPv4();
    for (uint16_t port : ports_) {
        if (YSmartPtr<YSocketPosix> socket = YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithAddress(any, port))) {
            YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "selected UDP port %d", port);
            return socket;
        }
    }
    if (!ports_.empty())
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "failed to obtain UDP in specified port range, using system allocated");
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "we don't have UDP port range, using any system allowed");
    return YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithAddress(any, 0));
}

void HVHyperUDP::bind()
{
    std::vector<YSmartPtr<YSocketEndpoint>> kept;
    for (YSmartPtr<YSocketEndpoint>& endpoint : resolved_)
        if (endpoint) kept.push_back(std::move(endpoint));
    resolved_ = std::move(kept);
    if (resolved_.empty()) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "no targets");
        failNow();
        return;
    }
    replies_.assign(resolved_.size(), Reply{});
    tries_.assign(resolved_.size(), 0);
    socket_ = bindSocket(resolved_[0]->address()->family());
    localEndpoint_ = socket_ ? socket_->localEndpoint() : nullptr;
    if (localEndpoint_) YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "bound udp at %Y", localEndpoint_.get());
    else YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "failed to bind udp!");
    if (!socket_ || !localEndpoint_) {
        failNow();
        return;
    }
    reader_ = YMake<YIOUDPStream>(socket_);
    repeatTimer_ = runLoop_->addTimer(YMakeSelectorMethod(this, &HVHyperUDP::onRepeat), true, "HVHyperUDP repeat",
                                      kRepeatInterval);
    failTimer_ = runLoop_->addTimer(YMakeSelectorMethod(this, &HVHyperUDP::onFailTimer), false, "HVHyperUDP fail",
                                    timeout_);
    sendProbe(0);
    readNext();
}

void HVHyperUDP::sendProbe(size_t index)
{
    YSmartPtr<YMutableDictionary> probe = YMutableDictionary::dictionary();
    probe->setOptionalObjectForKey(sessionID_, YStr("session"));
    probe->setOptionalObjectForKey(localEndpoint_->address() ? localEndpoint_->address()->stringValue() : nullptr,
                                   YStr("src_ip"));
    probe->setObjectForKey(YNumber::numberWithLongLong(localEndpoint_->port()), YStr("src_port"));
    probe->setObjectForKey(YNumber::numberWithLongLong(tries_[index]++), YStr("try"));
    probe->setObjectForKey(YNumber::numberWithDouble(YDate::date()->timeIntervalSinceReferenceDate()), YStr("ts"));
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "target %Y, tries %lld", resolved_[index].get(),
         static_cast<long long>(tries_[index]));
    YSmartPtr<YData> datagram = YPropertyListWriter::binaryDataWithObject(probe);
    if (!datagram) return;
    if (datagram->length() > kLargestProbe) YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "datagram too big");
    uint64_t sent = 0;
    if (socket_->sendTo(datagram->bytes(), datagram->length(), &sent, resolved_[index]) != kYResultOK)
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "send datagram fail");
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "target sent");
}

void HVHyperUDP::onRepeat(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperUDP> keep(this);
    if (done_) return;
    if (tries_[current_] < kTriesPerTarget) {
        sendProbe(current_);
        return;
    }
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "max tries exceeded for target %d", static_cast<int32_t>(current_));
    nextTarget();
}

void HVHyperUDP::nextTarget()
{
    if (current_ + 1 >= resolved_.size()) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "no more targets");
        return;
    }
    ++current_;
    sendProbe(current_);
}

void HVHyperUDP::onFailTimer(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperUDP> keep(this);
    failTimer_ = -1;
    failNow();
}

void HVHyperUDP::readNext()
{
    if (!done_ && reader_) reader_->start(runLoop_, datagramHandler_);
}

bool HVHyperUDP::readReply(const YDictionary* dictionary, Reply* reply) const
{
    YSmartPtr<YString> text = YCast<YString>(dictionary->objectForKey(YStr("ip_address")).get());
    YSmartPtr<YNumber> port = YCast<YNumber>(dictionary->objectForKey(YStr("port")).get());
    reply->address = text ? YSocketAddress::addressWithString(text) : nullptr;
    reply->port = port ? port->longLongValue() : 0;
    return reply->address && reply->port > 0 && reply->port <= 65535;
}

void HVHyperUDP::onDatagram(YIOUDPStream*, YSocketEndpoint* sender, YData* data, YResult result)
{
    YSmartPtr<HVHyperUDP> keep(this);
    if (done_) return;
    YSmartPtr<YDictionary> dictionary =
        result == kYResultOK && data ? YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get()) : nullptr;
    if (!dictionary) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "datagram read fail");
        readNext();
        return;
    }
    YSmartPtr<YString> session = YCast<YString>(dictionary->objectForKey(YStr("session")).get());
    if (!session || !sessionID_ || !session->isEqualToString(sessionID_)) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "got datagram with wrong session");
        readNext();
        return;
    }
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "got datagram from %Y", sender);
    size_t index = resolved_.size();
    for (size_t i = 0; sender && i < resolved_.size(); ++i)
        if (resolved_[i]->isEqual(sender)) index = i;
    if (index == resolved_.size()) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "unknown target %Y", sender);
        readNext();
        return;
    }
    Reply reply;
    if (!readReply(dictionary, &reply)) {
        // Without a usable address and port the reply tells nothing about the translation.
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "reply without address or port %Y", dictionary.get());
        readNext();
        return;
    }
    YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "it is reply %Y", dictionary.get());
    replies_[index] = reply;
    if (!analyse(index)) readNext();
}

bool HVHyperUDP::isInterfaceAddress(const YSocketAddress* address) const
{
    YSmartPtr<YNetIfaceList> interfaces = YNetIfaceList::create();
    YSmartPtr<YMutableArray> addresses = interfaces ? interfaces->allAddresses() : nullptr;
    for (uint64_t i = 0; addresses && i < addresses->count(); ++i)
        if (address->isEqual(addresses->objectAtIndex(i))) return true;
    return false;
}

int32_t HVHyperUDP::classify(const YSocketAddress* earlierAddress, int64_t earlierPort,
                             const YSocketAddress* laterAddress, int64_t laterPort, YMutableArray* candidates)
{
    auto add = [&](int64_t port) {
        // A port the far side could never aim at is no candidate.
        if (port >= 1 && port <= 65535) candidates->addObject(udpURLString(laterAddress, port));
    };
    if (!earlierAddress || !laterAddress || !earlierAddress->isEqual(laterAddress)) return 5;
    const int64_t step = laterPort - earlierPort;
    if (step == 0) {
        add(earlierPort);
        return 1;
    }
    if (step >= 1 && step <= 3) {
        for (int64_t k = 1; k <= 3; ++k) add(laterPort + k);
        return 2;
    }
    if (step >= -3 && step <= -1) {
        for (int64_t k = 1; k <= 3; ++k) add(laterPort - k);
        return 3;
    }
    add(laterPort);
    add(earlierPort);
    return 4;
}

bool HVHyperUDP::analyse(size_t replied)
{
    size_t latest = replies_.size();
    for (size_t i = replies_.size(); i-- > 0;) {
        if (replies_[i].address) {
            latest = i;
            break;
        }
    }
    if (latest == replies_.size()) return false;
    const Reply& later = replies_[latest];
    if (later.port == localEndpoint_->port() && isInterfaceAddress(later.address)) {
        finish(0, YArray::arrayWithObject(udpURLString(later.address, later.port)));
        return true;
    }
    size_t previous = latest;
    for (size_t i = latest; i-- > 0;) {
        if (replies_[i].address) {
            previous = i;
            break;
        }
    }
    if (previous != latest) {
        const Reply& earlier = replies_[previous];
        YSmartPtr<YMutableArray> candidates = YMutableArray::array();
        const int32_t natCase = classify(earlier.address, earlier.port, later.address, later.port, candidates);
        if (natCase == 1 || natCase == 2 || natCase == 3 || current_ + 1 >= resolved_.size()) {
            finish(natCase, candidates);
            return true;
        }
    }
    if (current_ == replied) nextTarget();
    else sendProbe(current_);
    return false;
}

void HVHyperUDP::finish(int32_t natCase, YArray* candidates)
{
    stop();
    done_ = true;
    didFinish.call(this, natCase, candidates);
}

void HVHyperUDP::failNow()
{
    stop();
    done_ = true;
    didFail.call(this);
}

void HVHyperUDP::stop()
{
    if (repeatTimer_ >= 0 && runLoop_) runLoop_->removeTimer(repeatTimer_);
    repeatTimer_ = -1;
    if (failTimer_ >= 0 && runLoop_) {
        YLog(kHVHyperUDPTag, this, kYLogLevelDebug, "fail timer stopped");
        runLoop_->removeTimer(failTimer_);
    }
    failTimer_ = -1;
    for (const auto& lookup : pendingLookups_)
        if (runLoop_) runLoop_->cancelResolve(lookup.first);
    pendingLookups_.clear();
    if (reader_) reader_->stop();
}
