#pragma once
// The Bonjour scanner on Avahi. Its client, browsers and resolvers run on the main run loop
// (YAvahiRunLoopPoll), so every event arrives on the main thread, where start is called.
//
// Avahi reports a service once for each interface and address family it is seen on; those
// sightings make one found service, whose resolved addresses are all of theirs. A burst of new
// services is reported once, after the last has resolved or failed (each is given 10 s by a
// timer of our own); removals reported together rebuild the list once. The domain "local" is
// always browsed besides those the domain browser reports. When the daemon goes away the last
// list stays, and the next start browses again.

#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class YAvahiRunLoopPoll;
class YRunLoop;

class YNetScannerBonjourAvahi : public YNetScannerBonjour {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kResolveTimeout = 10.0;

    YNetScannerBonjourAvahi();
    ~YNetScannerBonjourAvahi() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    // Whether a daemon answers on the system bus.
    bool isAvailable() override;
    void start() override;
    bool isScanning() override { return started_; }
    void stop() override;

    // The last list reported (YNetScannerServer records).
    YSmartPtr<YArray> serviceList() const { return serviceList_; }

protected:
    // One announced service, as the browser names it.
    struct ServiceKey {
        std::string name, type, domain;
        bool operator==(const ServiceKey&) const = default;
    };
    // What the browsers and resolvers report, once translated; tests report through them too.
    void serviceFound(const ServiceKey& key, int interface, int protocol);
    void serviceResolved(const ServiceKey& key, int interface, int protocol, const char* hostName,
                         YSocketAddress* address, int32_t port, const void* txt, size_t txtLength);
    void serviceFailed(const ServiceKey& key, int interface, int protocol);
    void serviceRemoved(const ServiceKey& key, int interface, int protocol, bool moreComing);
    // Services found whose resolution is still pending.
    size_t pendingCount() const;

private:
    // One sighting of a service: its resolver and time-out while pending, then what it gave.
    struct Sighting {
        int interface, protocol;
        AvahiServiceResolver* resolver = nullptr;
        int64_t timer = -1;
        bool pending = true;
        std::vector<std::pair<YSmartPtr<YSocketAddress>, int32_t>> addresses;
    };
    struct Service {
        ServiceKey key;
        std::vector<Sighting> sightings;
        // Set by the first resolution.
        YSmartPtr<YString> hostName;
        std::string txt;
        bool hasTXT = false;
        bool pending() const;
    };

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* userdata);
    static void domainEvent(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                            const char* domain, AvahiLookupResultFlags, void* userdata);
    static void browseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                            AvahiLookupResultFlags, void* userdata);
    static void resolveEvent(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                             const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                             AvahiLookupResultFlags, void* userdata);

    void domainFound(const char* domain);
    void domainRemoved(const char* domain);
    void resolveTimedOut(YRunLoop* loop, int32_t timer);
    void daemonGone();
    void flushRemovals();
    Service* findService(const ServiceKey& key);
    Sighting* findSighting(const ServiceKey& key, int interface, int protocol);
    // Ends the sighting's resolution; when none is pending any more, rebuilds the list.
    void finishSighting(Sighting* sighting);
    void closeSighting(Sighting& sighting);
    void updateServiceList();
    // Adds the service's server and service record to the result.
    void addToList(YMutableArray* result, const Service& service) const;

    YSmartPtr<YAvahiRunLoopPoll> poll_;
    AvahiClient* client_ = nullptr;
    AvahiDomainBrowser* domainBrowser_ = nullptr;
    // Keyed by the type, "!" and the domain.
    std::map<std::string, AvahiServiceBrowser*> browsers_;
    YSmartPtr<YArray> types_;
    std::vector<std::unique_ptr<Service>> found_;
    YSmartPtr<YArray> serviceList_;
    bool started_ = false;
    bool removalsPending_ = false;
};
