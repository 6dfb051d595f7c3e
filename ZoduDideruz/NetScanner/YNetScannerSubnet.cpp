#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/NetScanner/YNetScannerICMP.h"
#include "ZoduDideruz/NetScanner/YNetScannerNetBIOS.h"
#include "ZoduDideruz/NetScanner/YNetScannerPort.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceARD.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"

#include <mutex>

const YClassName YNetScannerSubnet::kClassName = "YNetScannerSubnet";

namespace {

constexpr const char* kYNetScannerSubnetTag = "YNetScannerSubnet";
// The class-factory name an Apple Remote Desktop host scanner would register under.
constexpr const char* kARDScannerName = "YNetScannerARD";

const char* textOf(const YString* text)
{
    return text ? text->UTF8String() : "(null)";
}

// The first IPv4 address of a look-up's answer.
YSmartPtr<YSocketAddress> firstIPv4(const YArray* addresses)
{
    if (!addresses) return nullptr;
    for (uint64_t i = 0; i < addresses->count(); ++i) {
        auto* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
        if (address && address->family() == kYSocketFamilyIPv4) return address;
    }
    return nullptr;
}

YNetScannerServer* serverAt(const YArray* servers, uint64_t index)
{
    return static_cast<YNetScannerServer*>(servers->objectAtIndex(index));
}

} // namespace

YNetScannerSubnet::YNetScannerSubnet(int32_t mode, const YString* first, const YString* second,
                                     int32_t prefixLength)
    : mode_(mode), firstText_(const_cast<YString*>(first)), secondText_(const_cast<YString*>(second)),
      prefixLength_(prefixLength)
{
}

YSmartPtr<YNetScannerSubnet> YNetScannerSubnet::initWithRange(const YString* start, const YString* end)
{
    return YSmartPtr<YNetScannerSubnet>(new YNetScannerSubnet(kModeRange, start, end, 0));
}

YSmartPtr<YNetScannerSubnet> YNetScannerSubnet::initWithSubnet(const YString* address, int32_t prefixLength)
{
    return YSmartPtr<YNetScannerSubnet>(new YNetScannerSubnet(kModeSubnet, address, nullptr, prefixLength));
}

YSmartPtr<YNetScannerSubnet> YNetScannerSubnet::initWithHost(const YString* address)
{
    return YSmartPtr<YNetScannerSubnet>(new YNetScannerSubnet(kModeHost, address, nullptr, 0));
}

YSmartPtr<YNetScannerSubnet> YNetScannerSubnet::initWithServers(const YArray* servers,
                                                                const YDictionary* addressBook)
{
    YSmartPtr<YNetScannerSubnet> scanner(new YNetScannerSubnet(kModeServers, nullptr, nullptr, 0));
    scanner->servers_ = servers ? YArray::arrayWithArray(servers) : YArray::array();
    scanner->addressBook_ = const_cast<YDictionary*>(addressBook);
    return scanner;
}

YNetScannerSubnet::~YNetScannerSubnet()
{
    // The host scanners call into this object on their workers: they end before it goes.
    std::unique_lock lock(mutex_);
    stopLocked(lock);
}

void* YNetScannerSubnet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScanner::cast(name);
}

void YNetScannerSubnet::setUseICMP(bool use)
{
    std::lock_guard lock(mutex_);
    options_.setUseICMP(use);
}

void YNetScannerSubnet::setUseNetBIOS(bool use)
{
    std::lock_guard lock(mutex_);
    options_.setUseNetBIOS(use);
}

void YNetScannerSubnet::setUsePortScan(bool use, bool onlyAlive)
{
    std::lock_guard lock(mutex_);
    options_.setUsePortScan(use, onlyAlive);
}

void YNetScannerSubnet::setResolveHostNames(bool resolve)
{
    std::lock_guard lock(mutex_);
    options_.setResolveHostNames(resolve);
}

void YNetScannerSubnet::setProbeRFB(bool probe, int32_t port)
{
    std::lock_guard lock(mutex_);
    options_.setRFB({probe, port});
}

void YNetScannerSubnet::setProbeSSH(bool probe, int32_t port)
{
    std::lock_guard lock(mutex_);
    options_.setSSH({probe, port});
}

void YNetScannerSubnet::setProbeRDP(bool probe, int32_t port)
{
    std::lock_guard lock(mutex_);
    options_.setRDP({probe, port});
}

void YNetScannerSubnet::setProbeAMT(bool probe, int32_t port)
{
    std::lock_guard lock(mutex_);
    options_.setAMT({probe, port});
}

void YNetScannerSubnet::setProbeARD(bool probe, int32_t port)
{
    std::lock_guard lock(mutex_);
    options_.setARD({probe, port});
}

YSmartPtr<YString> YNetScannerSubnet::optionsDescription() const
{
    std::lock_guard lock(mutex_);
    return options_.description();
}

bool YNetScannerSubnet::isAvailable()
{
    return true;
}

bool YNetScannerSubnet::isScanning()
{
    std::lock_guard lock(mutex_);
    return scanning_;
}

YSmartPtr<YArray> YNetScannerSubnet::servers() const
{
    std::lock_guard lock(mutex_);
    return servers_;
}

YSmartPtr<YArray> YNetScannerSubnet::results() const
{
    std::lock_guard lock(mutex_);
    YSmartPtr<YMutableArray> list = YMutableArray::arrayWithCapacity(results_.size());
    for (const auto& entry : results_)
        list->addObject(entry.second);
    return list;
}

bool YNetScannerSubnet::subnetHosts(uint32_t address, int32_t prefixLength, uint32_t* outFirst,
                                    uint32_t* outLast)
{
    if (prefixLength < 0 || prefixLength > 32) return false;
    // A prefix of 0 shifts by 32 modulo 32, so its mask is all ones, as that of 32 is.
    const uint32_t mask = 0xFFFFFFFFu << ((32 - prefixLength) % 32);
    const uint64_t network = address & mask;
    const uint64_t broadcast = network | (~mask & 0xFFFFFFFFu);
    if (broadcast < network + 2) return false;
    *outFirst = static_cast<uint32_t>(network + 1);
    *outLast = static_cast<uint32_t>(broadcast - 1);
    return *outFirst <= *outLast;
}

void YNetScannerSubnet::start()
{
    std::unique_lock lock(mutex_);
    if (scanning_) stopLocked(lock);
    scanning_ = true;
    onStarted.call(this);
    probing_ = false;
    hostScanners_.clearRunning();
    results_.clear();
    pendingLookups_ = 0;
    resolvedCount_ = addressedCount_ = 0;
    firstAddress_ = secondAddress_ = nullptr;
    if (mode_ == kModeServers) {
        resolveServers();
        return;
    }
    if (mode_ == kModeSubnet && (prefixLength_ < 0 || prefixLength_ > 32)) {
        YLog(kYNetScannerSubnetTag, this, kYLogLevelWarn, "prefix length %d is not 0 to 32", prefixLength_);
        finishWithoutProbing();
        return;
    }
    firstAddress_ = obtainAddress(firstText_, &firstResolver_);
    if (mode_ == kModeRange) secondAddress_ = obtainAddress(secondText_, &secondResolver_);
    proceed();
}

YSmartPtr<YSocketAddress> YNetScannerSubnet::obtainAddress(const YString* text,
                                                           YSmartPtr<YSocketAddressResolver>* resolver)
{
    *resolver = nullptr;
    if (YSmartPtr<YSocketAddress> address = text ? YSocketAddress::addressWithString(text) : nullptr) {
        ++resolvedCount_;
        if (address->family() == kYSocketFamilyIPv4) {
            ++addressedCount_;
            return address;
        }
        YLog(kYNetScannerSubnetTag, this, kYLogLevelWarn, "%s is not an IPv4 address", textOf(text));
        return nullptr;
    }
    if (!text || text->length() == 0) {
        ++resolvedCount_;
        return nullptr;
    }
    *resolver = YSocketAddressResolver::resolver();
    (*resolver)->addListener(YMakePostingSelectorMethod(this, &YNetScannerSubnet::addressResolved));
    (*resolver)->resolveAsync(text);
    return nullptr;
}

void YNetScannerSubnet::resolveServers()
{
    bool resolving = false;
    for (uint64_t i = 0; i < servers_->count(); ++i) {
        YNetScannerServer* server = serverAt(servers_, i);
        if (server->firstAddress()) {
            ++addressedCount_;
            ++resolvedCount_;
            continue;
        }
        YSmartPtr<YString> name = server->name();
        if (YSmartPtr<YSocketAddress> address =
                YSocketAddressResolver::addressFromTable(name, addressBook_)) {
            server->setAddress(address);
            ++addressedCount_;
            ++resolvedCount_;
            continue;
        }
        if (!name || name->length() == 0) {
            // Nothing to look up: the host scanners pass it over.
            server->setResolving(false);
            ++resolvedCount_;
            continue;
        }
        YSmartPtr<YSocketAddressResolver> resolver = YSocketAddressResolver::resolver();
        resolver->addListener(YMakePostingSelectorMethod(this, &YNetScannerSubnet::addressResolved));
        server->setResolving(true);
        server->setResolver(resolver);
        resolver->resolveAsync(name);
        resolving = true;
    }
    if (!resolving) {
        startProbing();
        return;
    }
    proceed();
}

void YNetScannerSubnet::addressResolved(YSocketAddressResolver* resolver, YString* host, YArray* addresses)
{
    std::lock_guard lock(mutex_);
    if (!scanning_) return;
    if (resolver == firstResolver_ || resolver == secondResolver_) {
        YSmartPtr<YSocketAddress> address = firstIPv4(addresses);
        if (!address) YLog(kYNetScannerSubnetTag, this, kYLogLevelWarn, "%s has no IPv4 address", textOf(host));
        (resolver == firstResolver_ ? firstAddress_ : secondAddress_) = address;
        if (address) ++addressedCount_;
        (resolver == firstResolver_ ? firstResolver_ : secondResolver_) = nullptr;
    } else {
        YNetScannerServer* server = nullptr;
        for (uint64_t i = 0; i < servers_->count() && !server; ++i)
            if (serverAt(servers_, i)->resolver() == resolver) server = serverAt(servers_, i);
        // An answer of an earlier scan.
        if (!server) return;
        server->setResolver(nullptr);
        if (addresses && addresses->count() > 0) {
            server->setAddresses(addresses);
            ++addressedCount_;
        } else {
            server->setResolving(false);
        }
    }
    ++resolvedCount_;
    proceed();
}

void YNetScannerSubnet::proceed()
{
    if (probing_ || !scanning_) return;
    switch (mode_) {
    case kModeServers:
        if (addressedCount_ > 0)
            startProbing();
        else if (resolvedCount_ >= static_cast<int32_t>(servers_->count()))
            finishWithoutProbing();
        return;
    case kModeRange:
        if (firstAddress_ && secondAddress_) {
            const uint32_t first = firstAddress_->ipv4HostOrder();
            const uint32_t last = secondAddress_->ipv4HostOrder();
            if (last < first)
                YLog(kYNetScannerSubnetTag, this, kYLogLevelWarn, "the range ends at %s, below its start %s",
                     textOf(secondAddress_->stringValue()), textOf(firstAddress_->stringValue()));
            servers_ = options_.rangeServers(first, last);
            startProbing();
        } else if (resolvedCount_ >= 2) {
            finishWithoutProbing();
        }
        return;
    default:
        if (firstAddress_) {
            uint32_t first = firstAddress_->ipv4HostOrder(), last = first;
            if (mode_ == kModeSubnet && !subnetHosts(first, prefixLength_, &first, &last)) {
                servers_ = YArray::array();
            } else {
                servers_ = options_.rangeServers(first, last);
            }
            startProbing();
        } else if (resolvedCount_ >= 1) {
            finishWithoutProbing();
        }
        return;
    }
}

void YNetScannerSubnet::finishWithoutProbing()
{
    scanning_ = false;
    onFinished.call(this);
}

void YNetScannerSubnet::startProbing()
{
    if (servers_->count() == 0) {
        finishWithoutProbing();
        return;
    }
    probing_ = true;
    if (options_.useICMP()) {
        YSmartPtr<YNetScannerIPRange> icmp = YNetScannerICMP::create();
        const bool running = icmp && startHostScanner(icmp, &YNetScannerSubnet::pingFound,
                                                      &YNetScannerSubnet::discoveryFinished);
        hostScanners_.setICMP(running ? icmp.get() : nullptr);
    }
    if (options_.useNetBIOS()) {
        YSmartPtr<YNetScannerIPRange> netbios = YMake<YNetScannerNetBIOS>();
        const bool running =
            startHostScanner(netbios, &YNetScannerSubnet::namesFound, &YNetScannerSubnet::discoveryFinished);
        hostScanners_.setNetBIOS(running ? netbios.get() : nullptr);
    }
    if (options_.usePortScan()) {
        YSmartPtr<YNetScannerPort> port = YMake<YNetScannerPort>(options_.portScanOnlyAlive());
        // Without a discovery scanner at work, no record will become alive or named.
        if (!hostScanners_.discoveryRunning()) port->setHostDiscoveryFinished();
        const bool running =
            startHostScanner(port, &YNetScannerSubnet::serviceFound, &YNetScannerSubnet::probingFinished);
        hostScanners_.setPort(running ? port.get() : nullptr);
    }
    if (options_.probesARD()) {
        YSmartPtr<YNetScannerIPRange> ard = YCast<YNetScannerIPRange>(
            YClassFactory::sharedFactory()->createInstance(true, kARDScannerName).get());
        const bool running = ard && startHostScanner(ard, &YNetScannerSubnet::serviceFound,
                                                     &YNetScannerSubnet::probingFinished);
        hostScanners_.setARD(running ? ard.get() : nullptr);
    }
    // With every host scanner off or unavailable nothing would ever end the scan.
    checkCompletion();
}

bool YNetScannerSubnet::startHostScanner(YNetScannerIPRange* scanner,
                                         void (YNetScannerSubnet::*found)(YNetScannerIPRange*,
                                                                          YNetScannerServer*),
                                         void (YNetScannerSubnet::*finished)(YNetScannerIPRange*))
{
    if (!scanner->isAvailable()) return false;
    scanner->setServers(servers_);
    scanner->onServerFound.addSynchronous(this, found);
    scanner->onFinished.addSynchronous(this, finished);
    scanner->start();
    return true;
}

void YNetScannerSubnet::pingFound(YNetScannerIPRange* scanner, YNetScannerServer* server)
{
    handleFound(scanner, server, Source::Ping);
}

void YNetScannerSubnet::namesFound(YNetScannerIPRange* scanner, YNetScannerServer* server)
{
    handleFound(scanner, server, Source::NetBIOS);
}

void YNetScannerSubnet::serviceFound(YNetScannerIPRange* scanner, YNetScannerServer* server)
{
    handleFound(scanner, server, Source::Port);
}

void YNetScannerSubnet::handleFound(YNetScannerIPRange* scanner, YNetScannerServer* server, Source source)
{
    std::lock_guard lock(mutex_);
    if (!scanning_ || !hostScanners_.isOurs(scanner) || !server) return;
    YSmartPtr<YNetScannerServer> result = resultFor(server);
    if (!result) return;
    copyValidServices(server, result);
    if (source == Source::Ping) result->setAnsweredPing(true);
    if (source == Source::NetBIOS) {
        YSmartPtr<YString> name = server->netbiosName();
        if (name && name->length() > 0) result->setNetbiosName(name);
    }
    onUpdated.call(this, results());
}

YSmartPtr<YNetScannerServer> YNetScannerSubnet::resultFor(YNetScannerServer* server)
{
    for (const auto& entry : results_)
        if (entry.first == server) return entry.second;
    YSmartPtr<YSocketAddress> address = server->firstAddress();
    if (!address) return nullptr;
    YSmartPtr<YNetScannerServer> result = YNetScannerServer::serverWithAddress(address);
    if (YSmartPtr<YString> name = server->name()) {
        result->setName(name);
    } else if (options_.resolveHostNames()) {
        if (YSmartPtr<YSocketHostResolver> lookup = YSocketHostResolver::resolverWithAddress(address)) {
            ++pendingLookups_;
            lookup->addListener(YMakePostingSelectorMethod(this, &YNetScannerSubnet::hostNameResolved));
            result->setReverseResolver(lookup);
            lookup->start();
        }
    }
    results_.emplace_back(server, result);
    return result;
}

void YNetScannerSubnet::copyValidServices(YNetScannerServer* from, YNetScannerServer* to)
{
    YSmartPtr<YArray> services = YArray::arrayWithArray(from->services());
    for (uint64_t i = 0; i < services->count(); ++i) {
        auto* service = static_cast<YNetScannerService*>(services->objectAtIndex(i));
        if (!service->isValid() || service->kind() == YNetScannerService::kAgent) continue;
        if (to->serviceOfKindAndPort(service->kind(), service->port())) continue;
        YSmartPtr<YNetScannerService> copy;
        if (auto* rfb = YCastPtr<YNetScannerServiceRFB>(service)) {
            copy = YNetScannerService::create(YNetScannerService::kRFB, service->port(), true,
                                              rfb->majorVersion(), rfb->minorVersion());
        } else {
            copy = YNetScannerService::create(service->kind(), service->port(), true);
            auto* ard = YCastPtr<YNetScannerServiceARD>(service);
            if (auto* target = YCastPtr<YNetScannerServiceARD>(copy.get()); ard && target)
                target->setVersions(ard->firstVersion(), target->secondVersion());
        }
        to->addService(copy);
    }
}

void YNetScannerSubnet::hostNameResolved(YSocketHostResolver* resolver, YSocketAddress*, YString* name)
{
    std::lock_guard lock(mutex_);
    if (!scanning_) return;
    YNetScannerServer* result = nullptr;
    for (const auto& entry : results_)
        if (entry.second->reverseResolver() == resolver) result = entry.second;
    // The answer of an earlier scan.
    if (!result) return;
    result->setReverseResolver(nullptr);
    if (name && name->length() > 0) result->setName(name);
    --pendingLookups_;
    checkCompletion();
}

void YNetScannerSubnet::discoveryFinished(YNetScannerIPRange* scanner)
{
    std::lock_guard lock(mutex_);
    if (!scanning_ || !hostScanners_.isOurs(scanner)) return;
    hostScanners_.discoveryEnded(scanner);
    tellPortScannerWhenDiscoveryEnded();
    checkCompletion();
}

void YNetScannerSubnet::tellPortScannerWhenDiscoveryEnded()
{
    // Both the ping and the name scanner mark records that the port scanner may wait for.
    if (hostScanners_.port() && !hostScanners_.discoveryRunning()) hostScanners_.port()->setHostDiscoveryFinished();
}

void YNetScannerSubnet::probingFinished(YNetScannerIPRange* scanner)
{
    std::lock_guard lock(mutex_);
    if (!scanning_ || !hostScanners_.isOurs(scanner)) return;
    hostScanners_.probingEnded(scanner);
    checkCompletion();
}

void YNetScannerSubnet::checkCompletion()
{
    if (!scanning_ || !probing_) return;
    if (hostScanners_.awaited() || pendingLookups_ > 0) return;
    scanning_ = false;
    onFinished.call(this);
}

void YNetScannerSubnet::stop()
{
    std::unique_lock lock(mutex_);
    stopLocked(lock);
}

void YNetScannerSubnet::stopLocked(std::unique_lock<YMutexInline>& lock)
{
    scanning_ = false;
    probing_ = false;
    for (YSmartPtr<YSocketAddressResolver>* resolver : {&firstResolver_, &secondResolver_}) {
        if (*resolver) (*resolver)->cancel();
        *resolver = nullptr;
    }
    // A worker may be waiting for the mutex in one of the handlers: it is released while each
    // host scanner ends.
    for (const YSmartPtr<YNetScannerIPRange>& scanner : hostScanners_.all()) {
        lock.unlock();
        scanner->stop();
        scanner->onServerFound.removeTarget(this);
        scanner->onFinished.removeTarget(this);
        lock.lock();
    }
    hostScanners_.clear();
    for (uint64_t i = 0; i < servers_->count(); ++i) {
        YNetScannerServer* server = serverAt(servers_, i);
        if (YSmartPtr<YSocketAddressResolver> resolver = server->resolver()) resolver->cancel();
        server->setResolver(nullptr);
    }
    for (const auto& entry : results_) {
        if (YSmartPtr<YSocketHostResolver> lookup = entry.second->reverseResolver()) lookup->cancel();
        entry.second->setReverseResolver(nullptr);
    }
    results_.clear();
    pendingLookups_ = 0;
}

void YNetScannerSubnet::rescan()
{
    stop();
    start();
}
