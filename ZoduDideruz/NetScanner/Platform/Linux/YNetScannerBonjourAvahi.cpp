#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerBonjourAvahi.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/YAvahiRunLoopPoll.h"

#include <avahi-common/error.h>

#include <algorithm>

const YClassName YNetScannerBonjourAvahi::kClassName = "YNetScannerBonjourAvahi";

namespace {

const char* const kYNetScannerBonjourAvahiTag = "NetScannerBonjour";

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text ? text : ""); }

// The address and port of a resolution as a socket address of ours, or null.
YSmartPtr<YSocketAddress> socketAddress(const AvahiAddress* address)
{
    if (!address) return nullptr;
    if (address->proto == AVAHI_PROTO_INET) return YSocketAddress::addressWithIPv4(address->data.ipv4.address);
    if (address->proto == AVAHI_PROTO_INET6) return YSocketAddress::addressWithIPv6(address->data.ipv6.address);
    return nullptr;
}

// The TXT record as the bytes of its DNS form: each string after its length byte.
std::string txtBytes(AvahiStringList* list)
{
    std::string bytes;
    for (AvahiStringList* entry = list; entry; entry = avahi_string_list_get_next(entry)) {
        const size_t size = std::min<size_t>(avahi_string_list_get_size(entry), 255);
        bytes += static_cast<char>(size);
        bytes.append(reinterpret_cast<const char*>(avahi_string_list_get_text(entry)), size);
    }
    return bytes;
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
    if (client_) return true;
    YSmartPtr<YAvahiRunLoopPoll> poll = YMake<YAvahiRunLoopPoll>();
    int error = 0;
    AvahiClient* client = avahi_client_new(poll->api(), static_cast<AvahiClientFlags>(0), nullptr, nullptr, &error);
    const bool running = client && avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING;
    if (client) avahi_client_free(client);
    if (!running) YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "avahi not available: %s", avahi_strerror(error));
    return running;
}

void YNetScannerBonjourAvahi::start()
{
    stop();
    poll_ = YMake<YAvahiRunLoopPoll>();
    int error = 0;
    client_ = avahi_client_new(poll_->api(), static_cast<AvahiClientFlags>(0), clientChanged, this, &error);
    if (!client_) {
        YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "can't browse: %s", avahi_strerror(error));
        poll_ = nullptr;
        return;
    }
    types_ = serviceTypes();
    started_ = true;
    domainBrowser_ = avahi_domain_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                              AVAHI_DOMAIN_BROWSER_BROWSE, static_cast<AvahiLookupFlags>(0),
                                              domainEvent, this);
    if (!domainBrowser_) YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "no domain browser: %s", avahi_strerror(avahi_client_errno(client_)));
    domainFound("local");
}

void YNetScannerBonjourAvahi::stop()
{
    // Found services are let go also when browsing never started (a test may report them).
    for (const std::unique_ptr<Service>& service : found_)
        for (Sighting& sighting : service->sightings) closeSighting(sighting);
    found_.clear();
    removalsPending_ = false;
    if (!started_ && !client_) return;
    for (auto& [key, browser] : browsers_) avahi_service_browser_free(browser);
    browsers_.clear();
    if (domainBrowser_) avahi_domain_browser_free(domainBrowser_);
    domainBrowser_ = nullptr;
    if (client_) avahi_client_free(client_);
    client_ = nullptr;
    poll_ = nullptr;
    started_ = false;
}

void YNetScannerBonjourAvahi::clientChanged(AvahiClient*, AvahiClientState state, void* userdata)
{
    auto* self = static_cast<YNetScannerBonjourAvahi*>(userdata);
    if (state != AVAHI_CLIENT_FAILURE || !self->started_) return;
    // The client is not freed inside its own callback: the teardown runs on the next pass.
    YLog(kYNetScannerBonjourAvahiTag, self, kYLogLevelDebug, "daemon went away");
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
        loop->performSelector(YMakeSelector(self, &YNetScannerBonjourAvahi::daemonGone), false);
}

void YNetScannerBonjourAvahi::daemonGone()
{
    if (client_ && avahi_client_get_state(client_) == AVAHI_CLIENT_FAILURE) stop();
}

void YNetScannerBonjourAvahi::domainEvent(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                          const char* domain, AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YNetScannerBonjourAvahi*>(userdata);
    if (!domain) return;
    if (event == AVAHI_BROWSER_NEW) self->domainFound(domain);
    if (event == AVAHI_BROWSER_REMOVE) self->domainRemoved(domain);
}

void YNetScannerBonjourAvahi::domainFound(const char* domain)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "found domain %s more coming %d", domain, 0);
    for (uint64_t i = 0; i < types_->count(); ++i) {
        YSmartPtr<YString> type = types_->objectAtIndexAs<YString>(i);
        if (!type) continue;
        const std::string key = std::string(type->UTF8String()) + "!" + domain;
        if (browsers_.count(key)) {
            YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR: already searching domain: %s", domain);
            continue;
        }
        AvahiServiceBrowser* browser =
            avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type->UTF8String(), domain,
                                      static_cast<AvahiLookupFlags>(0), browseEvent, this);
        if (!browser) {
            YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "can't search for %s: %s", type->UTF8String(),
                 avahi_strerror(avahi_client_errno(client_)));
            continue;
        }
        browsers_[key] = browser;
        YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR: starting search for service: %s", type->UTF8String());
    }
}

void YNetScannerBonjourAvahi::domainRemoved(const char* domain)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "removed domain %s more coming %d", domain, 0);
    // "local" is browsed whatever the domain browser says.
    const std::string suffix = std::string("!") + domain;
    if (std::string(domain) == "local") return;
    for (auto it = browsers_.begin(); it != browsers_.end();) {
        const std::string& key = it->first;
        if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
            YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "removing browser %s", key.c_str());
            avahi_service_browser_free(it->second);
            it = browsers_.erase(it);
        } else {
            ++it;
        }
    }
}

void YNetScannerBonjourAvahi::browseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                          AvahiBrowserEvent event, const char* name, const char* type,
                                          const char* domain, AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YNetScannerBonjourAvahi*>(userdata);
    if (!name || !type || !domain) return;
    const ServiceKey key{name, type, domain};
    if (event == AVAHI_BROWSER_NEW) {
        self->serviceFound(key, interface, protocol);
    } else if (event == AVAHI_BROWSER_REMOVE) {
        // Removals that arrive together rebuild the list once, on the next pass.
        self->serviceRemoved(key, interface, protocol, true);
        if (!self->removalsPending_) {
            self->removalsPending_ = true;
            if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
                loop->performSelector(YMakeSelector(self, &YNetScannerBonjourAvahi::flushRemovals), false);
        }
    }
}

void YNetScannerBonjourAvahi::flushRemovals()
{
    if (!removalsPending_) return;
    removalsPending_ = false;
    updateServiceList();
}

YNetScannerBonjourAvahi::Service* YNetScannerBonjourAvahi::findService(const ServiceKey& key)
{
    for (const std::unique_ptr<Service>& service : found_)
        if (service->key == key) return service.get();
    return nullptr;
}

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
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "svc name %s type %s", key.name.c_str(), key.type.c_str());
    if (findSighting(key, interface, protocol)) return;
    Service* service = findService(key);
    if (!service) {
        found_.push_back(std::make_unique<Service>());
        service = found_.back().get();
        service->key = key;
    }
    Sighting sighting;
    sighting.interface = interface;
    sighting.protocol = protocol;
    if (client_) {
        // Each sighting gives the address its transport finds first, of either family.
        sighting.resolver = avahi_service_resolver_new(client_, interface, protocol, key.name.c_str(), key.type.c_str(),
                                                       key.domain.c_str(), AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0),
                                                       resolveEvent, this);
    }
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
        sighting.timer = loop->addTimer(YMakeSelectorMethod(this, &YNetScannerBonjourAvahi::resolveTimedOut), false,
                                        "bonjour resolve", kResolveTimeout);
    service->sightings.push_back(std::move(sighting));
}

void YNetScannerBonjourAvahi::resolveEvent(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                                           AvahiResolverEvent event, const char*, const char*, const char*,
                                           const char* hostName,
                                           const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                                           AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YNetScannerBonjourAvahi*>(userdata);
    // The resolver tells which sighting it was made for.
    for (const std::unique_ptr<Service>& service : self->found_)
        for (Sighting& sighting : service->sightings) {
            if (sighting.resolver != resolver) continue;
            const ServiceKey key = service->key;
            const int sightingInterface = sighting.interface, sightingProtocol = sighting.protocol;
            if (event == AVAHI_RESOLVER_FOUND) {
                const std::string bytes = txtBytes(txt);
                self->serviceResolved(key, sightingInterface, sightingProtocol, hostName, socketAddress(address), port,
                                      bytes.data(), bytes.size());
            } else {
                self->serviceFailed(key, sightingInterface, sightingProtocol);
            }
            return;
        }
}

void YNetScannerBonjourAvahi::serviceResolved(const ServiceKey& key, int interface, int protocol,
                                              const char* hostName, YSocketAddress* address, int32_t port,
                                              const void* txt, size_t txtLength)
{
    Sighting* sighting = findSighting(key, interface, protocol);
    if (!sighting || !sighting->pending) return;
    Service* service = findService(key);
    // A host name that is not UTF-8 names no server: the service stays unresolved.
    YSmartPtr<YString> host = hostName ? YString::stringWithUTF8String(hostName) : nullptr;
    if (!host) YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: host name is not text", key.name.c_str());
    if (host && !service->hostName) {
        service->hostName = host;
        if (txt && txtLength) service->txt.assign(static_cast<const char*>(txt), txtLength);
        service->hasTXT = txt && txtLength;
    }
    if (host && address) sighting->addresses.emplace_back(address, port);
    finishSighting(sighting);
}

void YNetScannerBonjourAvahi::serviceFailed(const ServiceKey& key, int interface, int protocol)
{
    YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: did not resolve", key.name.c_str());
    if (Sighting* sighting = findSighting(key, interface, protocol)) finishSighting(sighting);
}

void YNetScannerBonjourAvahi::resolveTimedOut(YRunLoop*, int32_t timer)
{
    for (const std::unique_ptr<Service>& service : found_)
        for (Sighting& sighting : service->sightings)
            if (sighting.timer == timer) {
                YLog(kYNetScannerBonjourAvahiTag, this, kYLogLevelDebug, "BONJOUR %s: resolve timed out", service->key.name.c_str());
                sighting.timer = -1;
                finishSighting(&sighting);
                return;
            }
}

void YNetScannerBonjourAvahi::closeSighting(Sighting& sighting)
{
    if (sighting.resolver) avahi_service_resolver_free(sighting.resolver);
    sighting.resolver = nullptr;
    if (sighting.timer >= 0)
        if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop()) loop->removeTimer(sighting.timer);
    sighting.timer = -1;
    sighting.pending = false;
}

void YNetScannerBonjourAvahi::finishSighting(Sighting* sighting)
{
    if (!sighting->pending) return;
    closeSighting(*sighting);
    if (pendingCount() == 0) updateServiceList();
}

size_t YNetScannerBonjourAvahi::pendingCount() const
{
    return static_cast<size_t>(std::count_if(found_.begin(), found_.end(),
                                             [](const std::unique_ptr<Service>& s) { return s->pending(); }));
}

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
    if (sightings.empty())
        found_.erase(std::find_if(found_.begin(), found_.end(),
                                  [&](const std::unique_ptr<Service>& s) { return s.get() == service; }));
    if (!moreComing) updateServiceList();
}

void YNetScannerBonjourAvahi::updateServiceList()
{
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
    if (uid)
        host = uid->stringByAppendingString(str(HVCloudDomain::kCloudDomainSuffix));
    else
        record = nullptr;

    YSmartPtr<YNetScannerServer> server;
    for (uint64_t i = 0; i < result->count() && !server; ++i) {
        YSmartPtr<YNetScannerServer> known = result->objectAtIndexAs<YNetScannerServer>(i);
        YSmartPtr<YString> name = known->name();
        if (name && name->isEqualToString(host)) server = known;
    }
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    YSmartPtr<YSocketAddress> lastIPv6;
    int64_t port = -1;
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
    if (!server) {
        server = YNetScannerServer::serverWithString(host);
        if (addresses->count() > 0) server->setAddresses(addresses);
        result->addObject(server);
    }
    const int32_t kind = serviceKindForType(str(service.key.type.c_str()));
    if (kind < 0) return;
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
