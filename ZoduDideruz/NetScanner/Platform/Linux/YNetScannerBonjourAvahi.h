#pragma once
// The Bonjour scanner on Avahi. Its client, browsers and resolvers run on a thread of their own
// (YAvahiClientThread), since the client library blocks on D-Bus; what they report arrives on
// the main run loop, in order, where start is called. A hung or absent daemon never holds the
// main thread, and stopping never waits for it.
//
// Avahi reports a service once for each interface and address family it is seen on; those
// sightings make one found service, whose resolved addresses are all of theirs. A burst of new
// services is reported once, after the last has resolved or failed (each is given 10 s by a
// timer of our own); removals reported together rebuild the list once. The domain "local" is
// always browsed besides those the domain browser reports. When the daemon goes away the last
// list stays, and the next start browses again.

#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include "ZoduDideruz/NetScanner/Platform/Linux/YAvahiClientThread.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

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

    // Whether the system bus takes connections; whether a daemon answers there is found out by
    // start, off the main thread (a daemon that does not ends the scan).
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
        // The resolution's number while it runs, else 0.
        uint64_t resolveId = 0;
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

    // What the Avahi thread reported.
    void avahiEvent(const YAvahiClientThread::Event& event);
    void resolutionEnded(const YAvahiClientThread::Event& event);
    void resolveTimedOut(YRunLoop* loop, int32_t timer);
    void flushRemovals();
    Service* findService(const ServiceKey& key);
    // A new sighting, with its time-out running; null when the service was seen there already.
    Sighting* addSighting(const ServiceKey& key, int interface, int protocol);
    Sighting* findSighting(const ServiceKey& key, int interface, int protocol);
    // Ends the sighting's resolution; when none is pending any more, rebuilds the list.
    void finishSighting(Sighting* sighting);
    void closeSighting(Sighting& sighting);
    void updateServiceList();
    // Adds the service's server and service record to the result.
    void addToList(YMutableArray* result, const Service& service) const;

    YSmartPtr<YAvahiClientThread> avahi_;
    std::vector<std::unique_ptr<Service>> found_;
    YSmartPtr<YArray> serviceList_;
    bool started_ = false;
    bool removalsPending_ = false;
};
