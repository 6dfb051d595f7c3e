/*
 * Keeps the services that Avahi announces in found_, one entry per name, type and domain, and
 * turns them into a list of servers. Events from the Avahi thread enter through avahiEvent, which
 * adds sightings, ends them with a result, a failure or a time-out, or removes them. Once no
 * service is pending, or after removals, updateServiceList builds a new list from found_ and hands
 * it to onUpdated. A sighting ends through closeSighting, which releases its resolver and timer,
 * and stop does this for all of them before it drops the thread.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerBonjourAvahi.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <algorithm>

const YClassName YNetScannerBonjourAvahi::kClassName = "YNetScannerBonjourAvahi";

namespace {

const char* const kYNetScannerBonjourAvahiTag = "NetScannerBonjour";

// Null text becomes an empty string, so the result can be used as a key or name without a check.
YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text ? text : ""); }

// The address and port of a resolution as a socket address of ours, or null.
YSmartPtr<YSocketAddress> socketAddress(const AvahiAddress* address)
{
    // Null, here or for another address family, still lets the resolution end: serviceResolved
    // then finishes the sighting without adding an address.
    if (!address) return nullptr;
    if (address->proto == AVAHI_PROTO_INET) return YSocketAddress::addressWithIPv4(address->data.ipv4.address);
    if (address->proto == AVAHI_PROTO_INET6) return YSocketAddress::addressWithIPv6(address->data.ipv6.address);
    return nullptr;
}

} // namespace

bool YNetScannerBonjourAvahi::Service::pending() const
{
    return std::any_of(sightings.begin(), sightings.end(), [](const Sighting& s) { return s.pending; });
}

YNetScannerBonjourAvahi::YNetScannerBonjourAvahi()
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "created %p", static_cast<void*>(this));
}

YNetScannerBonjourAvahi::~YNetScannerBonjourAvahi()
{
    // Timers and the thread's callback both hold this object, so they must be gone before its
    // members are.
    stop();
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "destroyed %p", static_cast<void*>(this));
}

void* YNetScannerBonjourAvahi::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerBonjour::cast(name);
}

YObject* YNetScannerBonjourAvahi::create() { return new YNetScannerBonjourAvahi; }

void YNetScannerBonjourAvahi::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YNetScannerBonjour::kClassName, create, 1);
}

bool YNetScannerBonjourAvahi::isAvailable()
{
    // A thread already held counts as available without trying the bus again.
    if (avahi_) return true;
    const bool reachable = YAvahiClientThread::systemBusReachable();
    if (!reachable) YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "avahi not available: no system bus");
    return reachable;
}

void YNetScannerBonjourAvahi::start()
{
    // Each start begins with an empty found_. The earlier scan is over even if the bus turns out
    // to be unreachable below; serviceList_ keeps the last list.
    stop();
    if (!YAvahiClientThread::systemBusReachable()) {
        YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "can't browse: no system bus");
        return;
    }
    std::vector<std::string> types;
    YSmartPtr<YArray> list = serviceTypes();
    for (uint64_t i = 0; list && i < list->count(); ++i)
        if (YSmartPtr<YString> type = list->objectAtIndexAs<YString>(i)) types.emplace_back(type->UTF8String());
    avahi_ = YMake<YAvahiClientThread>();
    // The thread goes with stop(), which the destructor calls: it never reports to a scanner gone.
    if (!avahi_->start(types, [this](const YAvahiClientThread::Event& event) { avahiEvent(event); })) {
        // Dropped so that isAvailable does not take a thread that failed to start for a running
        // one.
        avahi_ = nullptr;
        return;
    }
    started_ = true;
}

void YNetScannerBonjourAvahi::stop()
{
    // Found services are let go also when browsing never started (a test may report them).
    for (const std::unique_ptr<Service>& service : found_)
        for (Sighting& sighting : service->sightings) closeSighting(sighting);
    // Cleared only after every sighting is closed, and while avahi_ is still set, because
    // closeSighting cancels resolutions through it. No update is reported, so listeners keep the
    // list they have.
    found_.clear();
    // A flushRemovals already posted then finds nothing to do, instead of reporting an empty list
    // after the stop.
    removalsPending_ = false;
    if (avahi_) avahi_->stop();
    avahi_ = nullptr;
    started_ = false;
}

void YNetScannerBonjourAvahi::avahiEvent(const YAvahiClientThread::Event& event)
{
    using Event = YAvahiClientThread::Event;
    const ServiceKey key{event.name, event.type, event.domain};
    switch (event.kind) {
    case Event::failed:
        // The last list stays; the next start browses again.
        YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "daemon went away");
        stop();
        break;
    // The event carries the number of a resolution already under way. A new sighting takes that
    // number; for one already known addSighting gives null, and the extra resolution is cancelled.
    case Event::serviceNew:
        if (Sighting* sighting = addSighting(key, event.interface, event.protocol))
            sighting->resolveId = event.id;
        else if (avahi_)
            avahi_->cancelResolve(event.id);
        break;
    case Event::serviceRemoved:
        // Removals that arrive together rebuild the list once, on the next pass.
        serviceRemoved(key, event.interface, event.protocol, true);
        // The flag allows one post at a time: of three removals in one pass, the first posts
        // flushRemovals and the other two only change found_.
        if (!removalsPending_) {
            removalsPending_ = true;
            if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
                loop->performSelector(YMakeSelector(this, &YNetScannerBonjourAvahi::flushRemovals), false);
        }
        break;
    case Event::resolved:
    case Event::resolveFailed:
        resolutionEnded(event);
        break;
    }
}

// Matches the event to its sighting by resolution number. One that was closed meanwhile, by a
// time-out for instance, has number 0, so its late result finds no match and is dropped. The
// number is cleared before the sighting is finished, which keeps closeSighting from cancelling a
// resolver that no longer exists.
void YNetScannerBonjourAvahi::resolutionEnded(const YAvahiClientThread::Event& event)
{
    for (const std::unique_ptr<Service>& service : found_)
        for (Sighting& sighting : service->sightings) {
            if (sighting.resolveId != event.id) continue;
            // The thread has let its resolver go.
            sighting.resolveId = 0;
            // A copy, so the key does not depend on the entry in found_ while the result is
            // handled.
            const ServiceKey key = service->key;
            if (event.kind == YAvahiClientThread::Event::resolved)
                serviceResolved(key, sighting.interface, sighting.protocol,
                                event.hasHostName ? event.hostName.c_str() : nullptr,
                                event.hasAddress ? socketAddress(&event.address) : nullptr, event.port,
                                event.txt.data(), event.txt.size());
            else
                serviceFailed(key, sighting.interface, sighting.protocol);
            return;
        }
}

void YNetScannerBonjourAvahi::flushRemovals()
{
    if (!removalsPending_) return;
    // Cleared before the rebuild, so that a later removal posts a new pass.
    removalsPending_ = false;
    updateServiceList();
}

// The pointer survives growth of found_, whose entries are allocated one by one, but not the
// removal of that service.
YNetScannerBonjourAvahi::Service* YNetScannerBonjourAvahi::findService(const ServiceKey& key)
{
    for (const std::unique_ptr<Service>& service : found_)
        if (service->key == key) return service.get();
    return nullptr;
}

// Interface and protocol together tell sightings apart: one service seen on interface 2 with
// protocols 0 and 1 has two. The pointer leads into a vector, so adding or erasing a sighting of
// the same service can invalidate it.
YNetScannerBonjourAvahi::Sighting* YNetScannerBonjourAvahi::findSighting(const ServiceKey& key, int interface,
                                                                          int protocol)
{
    Service* service = findService(key);
    if (!service) return nullptr;
    for (Sighting& sighting : service->sightings)
        if (sighting.interface == interface && sighting.protocol == protocol) return &sighting;
    return nullptr;
}

void YNetScannerBonjourAvahi::serviceFound(const ServiceKey& key, int interface, int protocol)
{
    addSighting(key, interface, protocol);
}

YNetScannerBonjourAvahi::Sighting* YNetScannerBonjourAvahi::addSighting(const ServiceKey& key, int interface,
                                                                         int protocol)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "svc name %s type %s", key.name.c_str(), key.type.c_str());
    if (findSighting(key, interface, protocol)) return nullptr;
    Service* service = findService(key);
    // A service is created with its first sighting and erased with its last, so found_ holds none
    // without sightings.
    if (!service) {
        found_.push_back(std::make_unique<Service>());
        service = found_.back().get();
        service->key = key;
    }
    Sighting sighting;
    sighting.interface = interface;
    sighting.protocol = protocol;
    // The time-out bounds how long one silent service can hold back the others: with A and B
    // resolved and a third never answering, the list goes out after 10 s without the third.
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
        sighting.timer = loop->addTimer(YMakeSelectorMethod(this, &YNetScannerBonjourAvahi::resolveTimedOut), false,
                                        "bonjour resolve", kResolveTimeout);
    service->sightings.push_back(std::move(sighting));
    return &service->sightings.back();
}

void YNetScannerBonjourAvahi::serviceResolved(const ServiceKey& key, int interface, int protocol,
                                              const char* hostName, YSocketAddress* address, int32_t port,
                                              const void* txt, size_t txtLength)
{
    Sighting* sighting = findSighting(key, interface, protocol);
    // A sighting takes one result at most; anything after its time-out, failure or first
    // resolution is ignored.
    if (!sighting || !sighting->pending) return;
    Service* service = findService(key);
    // A host name that is not UTF-8 names no server: the service stays unresolved.
    YSmartPtr<YString> host = hostName ? YString::stringWithUTF8String(hostName) : nullptr;
    if (!host) YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: host name is not text", key.name.c_str());
    // The first usable resolution settles host name and TXT data for the whole service. Later
    // sightings add only their addresses.
    if (host && !service->hostName) {
        service->hostName = host;
        if (txt && txtLength) service->txt.assign(static_cast<const char*>(txt), txtLength);
        service->hasTXT = txt && txtLength;
    }
    // Without an address the sighting still finishes, and the service can be listed by host name
    // alone.
    if (host && address) sighting->addresses.emplace_back(address, port);
    finishSighting(sighting);
}

void YNetScannerBonjourAvahi::serviceFailed(const ServiceKey& key, int interface, int protocol)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: did not resolve", key.name.c_str());
    // A failure counts as done, so it can be what completes a burst. If no other sighting gave a
    // host name, addToList leaves the service out.
    if (Sighting* sighting = findSighting(key, interface, protocol)) finishSighting(sighting);
}

void YNetScannerBonjourAvahi::resolveTimedOut(YRunLoop*, int32_t timer)
{
    for (const std::unique_ptr<Service>& service : found_)
        for (Sighting& sighting : service->sightings)
            if (sighting.timer == timer) {
                YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: resolve timed out", service->key.name.c_str());
                // The timer has fired, so its number is forgotten first and closeSighting does not
                // remove it. The resolver still running is cancelled there.
                sighting.timer = -1;
                finishSighting(&sighting);
                return;
            }
}

// Calling it again does nothing, since number and timer are reset. Addresses already collected
// stay for the list.
void YNetScannerBonjourAvahi::closeSighting(Sighting& sighting)
{
    if (sighting.resolveId && avahi_) avahi_->cancelResolve(sighting.resolveId);
    sighting.resolveId = 0;
    if (sighting.timer >= 0)
        if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop()) loop->removeTimer(sighting.timer);
    sighting.timer = -1;
    sighting.pending = false;
}

void YNetScannerBonjourAvahi::finishSighting(Sighting* sighting)
{
    if (!sighting->pending) return;
    closeSighting(*sighting);
    // Counts services, not sightings: one service seen over two protocols stays pending until both
    // have ended. Its second sighting, if it arrives after the list went out, brings another
    // update when it ends.
    if (pendingCount() == 0) updateServiceList();
}

size_t YNetScannerBonjourAvahi::pendingCount() const
{
    return static_cast<size_t>(std::count_if(found_.begin(), found_.end(),
                                             [](const std::unique_ptr<Service>& s) { return s->pending(); }));
}

// With moreComing set, the caller must see to the rebuild, as avahiEvent does through
// flushRemovals. A service not in found_ causes no update.
void YNetScannerBonjourAvahi::serviceRemoved(const ServiceKey& key, int interface, int protocol, bool moreComing)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "removed service %s", key.name.c_str());
    Service* service = findService(key);
    if (!service) return;
    auto& sightings = service->sightings;
    for (auto it = sightings.begin(); it != sightings.end(); ++it)
        if (it->interface == interface && it->protocol == protocol) {
            // Its resolution ends with it: a burst waiting for it is not held up for good.
            closeSighting(*it);
            sightings.erase(it);
            break;
        }
    // While another sighting remains, the service stays listed with its host name and loses only
    // the addresses of the one removed.
    if (sightings.empty())
        found_.erase(std::find_if(found_.begin(), found_.end(),
                                  [&](const std::unique_ptr<Service>& s) { return s.get() == service; }));
    // Does not wait for pending services; those without a host name yet are skipped by addToList.
    if (!moreComing) updateServiceList();
}

void YNetScannerBonjourAvahi::updateServiceList()
{
    // A new array each time, so a list handed out earlier does not change under its holder.
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (const std::unique_ptr<Service>& service : found_) addToList(result, *service);
    if (!onUpdated.isEmpty()) onUpdated.call(this, result);
    serviceList_ = result;
}

void YNetScannerBonjourAvahi::addToList(YMutableArray* result, const Service& service) const
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s.%s%s", service.key.name.c_str(), service.key.type.c_str(),
         service.key.domain.c_str());
    if (!service.hostName) return;
    YSmartPtr<YString> host = service.hostName;
    YSmartPtr<YDictionary> record =
        service.hasTXT ? YNetScannerBonjour::parseTXTRecord(service.txt.data(), service.txt.size()) : nullptr;
    // An agent names its computer by its machine UID, reached through the cloud service.
    YSmartPtr<YString> uid = record ? record->stringForKey(str("uid")) : nullptr;
    // A TXT record counts only if it has a uid. With uid=ABC the server is named ABC plus the
    // cloud suffix; otherwise the record is dropped and the host name stands.
    if (uid)
        host = uid->stringByAppendingString(str(HVCloudDomain::kCloudDomainSuffix));
    else
        record = nullptr;

    // Services on one host share a server: VNC on 5900 and SSH on 22 at hvpeer.local give one
    // server with two entries.
    YSmartPtr<YNetScannerServer> server;
    for (uint64_t i = 0; i < result->count() && !server; ++i) {
        YSmartPtr<YNetScannerServer> known = result->objectAtIndexAs<YNetScannerServer>(i);
        YSmartPtr<YString> name = known->name();
        if (name && name->isEqualToString(host)) server = known;
    }
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    YSmartPtr<YSocketAddress> lastIPv6;
    int64_t port = -1;
    // A server named by uid gets no addresses, and its port stays -1.
    if (!uid) {
        for (const Sighting& sighting : service.sightings)
            for (const auto& [address, addressPort] : sighting.addresses) {
                if (address->family() == kYSocketFamilyIPv4)
                    addresses->addObject(address);
                else
                    lastIPv6 = address;
                port = addressPort;
            }
        if (addresses->count() == 0 && lastIPv6) addresses->addObject(lastIPv6);
    }
    // Addresses come from the service that first brings in the server; later ones add only their
    // entries.
    if (!server) {
        server = YNetScannerServer::serverWithString(host);
        if (addresses->count() > 0) server->setAddresses(addresses);
        result->addObject(server);
    }
    const int32_t kind = serviceKindForType(str(service.key.type.c_str()));
    // A type without a known kind still leaves its server in the list, but adds no entry to it.
    if (kind < 0) return;
    // Kind and port identify an entry, so a second service with the same pair on this server
    // reuses it and its name, domain and type replace the earlier ones.
    YSmartPtr<YNetScannerService> entry = server->serviceOfKindAndPort(kind, port);
    if (!entry) {
        entry = YNetScannerService::create(kind, port, true);
        server->addService(entry);
    }
    entry->setServiceName(str(service.key.name.c_str()));
    entry->setServiceDomain(str(service.key.domain.c_str()));
    entry->setServiceType(str(service.key.type.c_str()));
    if (record) entry->setTXTRecord(record);
}
