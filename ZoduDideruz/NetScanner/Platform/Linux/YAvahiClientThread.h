#pragma once
// Avahi's client, its browsers and resolvers on a thread of their own. libavahi-client makes
// blocking D-Bus calls when a client, browser or resolver is made (a hung daemon holds them
// until D-Bus gives up, about 25 s), so none of it runs on the main thread: the main thread
// queues requests here and gets what the daemon reports as events on the main run loop, in the
// order the daemon reported them.
//
// stop() returns at once: the thread ends by itself once its current call returns, and this
// object lives until both sides let it go. Nothing is delivered after stop().

#include "RizuDuvadudova/YObject.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/simple-watch.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class YAvahiClientThread : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // One thing the daemon reported, copied off the library's buffers.
    struct Event {
        enum Kind { failed, serviceNew, serviceRemoved, resolved, resolveFailed };
        explicit Event(Kind what) : kind(what) {}
        Kind kind;
        std::string name, type, domain;
        int interface = 0, protocol = 0;
        // The resolution's number.
        uint64_t id = 0;
        bool hasHostName = false;
        std::string hostName;
        bool hasAddress = false;
        AvahiAddress address{};
        uint16_t port = 0;
        // The TXT record in its DNS form.
        std::string txt;
    };
    using Receiver = std::function<void(const Event&)>;

    YAvahiClientThread();
    ~YAvahiClientThread() override;
    void* cast(YClassName name) const override;

    // Whether the system bus takes a connection: a local check that never waits on a peer. The
    // daemon itself is only asked on the thread.
    static bool systemBusReachable();
    // Starts the thread, which browses the types in "local" and in each domain the daemon
    // reports. Events go to the receiver on the main run loop. False when no thread could start.
    bool start(const std::vector<std::string>& types, Receiver receiver);
    // Each sighting is resolved as soon as the browser reports it, so that the daemon is asked
    // at once: its serviceNew event carries the resolution's number, and the result comes as a
    // resolved or resolveFailed event with it. A resolution no longer wanted is let go.
    void cancelResolve(uint64_t id);
    // Lets the thread go; no event is delivered after it.
    void stop();

private:
    // Queues work for the Avahi thread and wakes it.
    void request(std::function<void()> work);
    void run(std::vector<std::string> types);
    bool runRequests();
    void post(Event event);
    void deliver();
    void browseDomain(const std::string& domain);
    void forgetDomain(const std::string& domain);
    void freeAll();

    static void clientChanged(AvahiClient*, AvahiClientState state, void* userdata);
    static void domainEvent(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                            const char* domain, AvahiLookupResultFlags, void* userdata);
    static void browseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                            AvahiLookupResultFlags, void* userdata);
    static void resolveEvent(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                             const char*, const char*, const char*, const char* hostName, const AvahiAddress* address,
                             uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata);

    // Made by start() and freed with this object, so that a wake-up never reaches a freed poll.
    AvahiSimplePoll* poll_ = nullptr;

    // Shared by both threads, under the mutex.
    std::mutex mutex_;
    std::deque<std::function<void()>> requests_;
    std::deque<Event> events_;
    bool deliveryPosted_ = false;
    std::atomic<bool> stopped_{false};

    // The main thread's.
    Receiver receiver_;

    // The Avahi thread's.
    AvahiClient* client_ = nullptr;
    AvahiDomainBrowser* domainBrowser_ = nullptr;
    std::vector<std::string> types_;
    // Keyed by the type, "!" and the domain.
    std::map<std::string, AvahiServiceBrowser*> browsers_;
    std::map<uint64_t, AvahiServiceResolver*> resolvers_;
    uint64_t lastResolveId_ = 0;
};
