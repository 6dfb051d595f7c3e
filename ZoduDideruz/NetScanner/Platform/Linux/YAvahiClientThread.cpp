/*
 * Runs an Avahi client on a detached thread and carries its reports to the main run loop. The
 * thread makes the client and its browsers, then alternates between queued requests and poll
 * iterations, while the library's callbacks copy what they are given into events. The first event
 * queued schedules a delivery, which hands the whole batch to the receiver. Both queues are
 * guarded by one mutex; the client, browsers and resolvers are touched by the Avahi thread alone
 * and need no lock. After a stop the loop ends and the thread frees the library's objects itself.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YAvahiClientThread.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelector.h"

#include <avahi-common/error.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

const YClassName YAvahiClientThread::kClassName = "YAvahiClientThread";

namespace {

const char* const kYAvahiClientThreadTag = "NetScannerBonjour";

// The TXT record as the bytes of its DNS form: each string after its length byte.
std::string YAvahiClientThreadTXT(AvahiStringList* list)
{
    // A record with the single string "a=1" becomes the bytes 03 61 3D 31. A null list gives an
    // empty string.
    std::string bytes;
    for (AvahiStringList* entry = list; entry; entry = avahi_string_list_get_next(entry)) {
        // The length has to fit one byte, so a longer string is cut to 255 bytes; otherwise the
        // prefix would disagree with the bytes after it.
        const size_t size = std::min<size_t>(avahi_string_list_get_size(entry), 255);
        bytes += static_cast<char>(size);
        bytes.append(reinterpret_cast<const char*>(avahi_string_list_get_text(entry)), size);
    }
    return bytes;
}

} // namespace

YAvahiClientThread::YAvahiClientThread() = default;

// The thread's closure holds a reference to this object, so this cannot run while run() is still
// using the poll. The pointer is null if start() was never called.
YAvahiClientThread::~YAvahiClientThread()
{
    if (poll_) avahi_simple_poll_free(poll_);
}

void* YAvahiClientThread::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YAvahiClientThread::systemBusReachable()
{
    const char* variable = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // An empty variable counts as unset.
    std::string address = variable && *variable ? variable : "unix:path=/run/dbus/system_bus_socket";
    // The variable may list several addresses separated by ';'. Only the first is checked.
    address = address.substr(0, address.find(';'));
    const bool path = address.rfind("unix:path=", 0) == 0, abstract = address.rfind("unix:abstract=", 0) == 0;
    // Other transports are left to the client library to try, on its thread.
    if (!path && !abstract) return true;
    // Drops the transport prefix and any further keys: "unix:path=/run/bus,guid=12" leaves
    // "/run/bus".
    std::string name = address.substr(address.find('=') + 1);
    name = name.substr(0, name.find(','));
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte in sun_path. The structure is zeroed, so skipping
    // one byte is enough.
    const size_t offset = abstract ? 1 : 0;
    // sun_path has 108 bytes on Linux, so a path may have at most 107 characters and an abstract
    // name 106.
    if (name.empty() || name.size() + offset >= sizeof(peer.sun_path)) return false;
    std::memcpy(peer.sun_path + offset, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The length ends exactly at the name. For an abstract socket, trailing zero bytes would count
    // as part of the name and address a different socket.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    // On a non-blocking local socket EAGAIN means that the listener's backlog is full, so
    // something is listening. errno is read here, before close() can change it.
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&peer), length) == 0 || errno == EAGAIN || errno == EINPROGRESS;
    close(fd);
    return connected;
}

bool YAvahiClientThread::start(const std::vector<std::string>& types, Receiver receiver)
{
    poll_ = avahi_simple_poll_new();
    if (!poll_) return false;
    // Set before the thread exists, since run() may post an event at once.
    receiver_ = std::move(receiver);
    // This reference goes into the closure and keeps the object alive until run() returns, even if
    // the owner has let go by then.
    YSmartPtr<YAvahiClientThread> self(this);
    try {
        std::thread([self, types] { self->run(types); }).detach();
    } catch (const std::system_error& error) {
        YLog(kYAvahiClientThreadTag, this, kYLogLevelWarn, "no thread for avahi: %s", error.what());
        receiver_ = nullptr;
        return false;
    }
    return true;
}

// The wake-up comes after the work is queued. If the thread has just emptied the queue and is
// about to poll, the pending wake-up ends that poll and the next turn finds the work. start() must
// have made the poll first.
void YAvahiClientThread::request(std::function<void()> work)
{
    if (stopped_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(work));
    }
    avahi_simple_poll_wakeup(poll_);
}

// The lookup happens on the Avahi thread, where the resolver may already have answered and been
// removed; then nothing is left to do. A result already queued for this id can still reach the
// receiver. Capturing the bare pointer is enough because the closures are kept in this object and
// run on a thread that holds a reference to it.
void YAvahiClientThread::cancelResolve(uint64_t id)
{
    request([this, id] {
        auto found = resolvers_.find(id);
        if (found == resolvers_.end()) return;
        avahi_service_resolver_free(found->second);
        resolvers_.erase(found);
    });
}

void YAvahiClientThread::stop()
{
    // Set before the queues are cleared. An event that another thread was just adding may land
    // after the clear, but deliver() tests the flag again and drops it.
    stopped_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
        events_.clear();
    }
    receiver_ = nullptr;
    if (poll_) avahi_simple_poll_wakeup(poll_);
}

void YAvahiClientThread::run(std::vector<std::string> types)
{
    types_ = std::move(types);
    int error = 0;
    // Without AVAHI_CLIENT_NO_FAIL, this fails when no daemon is running.
    client_ = avahi_client_new(avahi_simple_poll_get(poll_), static_cast<AvahiClientFlags>(0), clientChanged, this,
                               &error);
    if (!client_) {
        YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "can't browse: %s", avahi_strerror(error));
        post(Event(Event::failed));
        return;
    }
    domainBrowser_ = avahi_domain_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                              AVAHI_DOMAIN_BROWSER_BROWSE, static_cast<AvahiLookupFlags>(0),
                                              domainEvent, this);
    // Not fatal: "local" is still browsed below.
    if (!domainBrowser_)
        YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "no domain browser: %s",
             avahi_strerror(avahi_client_errno(client_)));
    browseDomain("local");
    // A timeout of -1 sleeps until a descriptor, a library timeout or a wake-up needs attention.
    // Any nonzero result, an error or a quit, ends the loop.
    while (runRequests() && avahi_simple_poll_iterate(poll_, -1) == 0) {
    }
    freeAll();
}

// Takes the whole queue under the lock but runs it unlocked, so the main thread can queue more
// work without waiting for a slow library call. False tells run() to leave its loop.
bool YAvahiClientThread::runRequests()
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(requests_);
    }
    for (std::function<void()>& item : work) {
        if (stopped_) return false;
        item();
    }
    return !stopped_;
}

// The client goes last. avahi_client_free() also frees the browsers and resolvers still attached
// to it, so freeing it first would leave dangling pointers in both maps.
void YAvahiClientThread::freeAll()
{
    for (auto& [id, resolver] : resolvers_) avahi_service_resolver_free(resolver);
    resolvers_.clear();
    for (auto& [key, browser] : browsers_) avahi_service_browser_free(browser);
    browsers_.clear();
    if (domainBrowser_) avahi_domain_browser_free(domainBrowser_);
    domainBrowser_ = nullptr;
    if (client_) avahi_client_free(client_);
    client_ = nullptr;
}

void YAvahiClientThread::post(Event event)
{
    if (stopped_) return;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
        // If three events arrive before the main loop turns, the first schedules deliver() and the
        // other two simply join its batch.
        first = !deliveryPosted_;
        deliveryPosted_ = true;
    }
    if (!first) return;
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop())
        loop->performSelector(YMakeSelector(this, &YAvahiClientThread::deliver).get(), false);
}

void YAvahiClientThread::deliver()
{
    std::deque<Event> events;
    {
        // Taking the events and clearing the flag under one lock leaves no gap: an event is either
        // in this batch or schedules the next delivery.
        std::lock_guard<std::mutex> lock(mutex_);
        events.swap(events_);
        deliveryPosted_ = false;
    }
    // The receiver may stop this object (and let its owner go) while it runs.
    const Receiver receiver = receiver_;
    for (const Event& event : events) {
        if (stopped_ || !receiver) return;
        receiver(event);
    }
}

void YAvahiClientThread::clientChanged(AvahiClient*, AvahiClientState state, void* userdata)
{
    auto* self = static_cast<YAvahiClientThread*>(userdata);
    // A client that fails while it is made is reported once, by run().
    if (state != AVAHI_CLIENT_FAILURE || !self->client_) return;
    YLog(kYAvahiClientThreadTag, self, kYLogLevelDebug, "daemon went away");
    self->post(Event(Event::failed));
}

void YAvahiClientThread::domainEvent(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                     const char* domain, AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YAvahiClientThread*>(userdata);
    // Browser events such as AVAHI_BROWSER_ALL_FOR_NOW name no domain.
    if (!domain) return;
    if (event == AVAHI_BROWSER_NEW) self->browseDomain(domain);
    if (event == AVAHI_BROWSER_REMOVE) self->forgetDomain(domain);
}

void YAvahiClientThread::browseDomain(const std::string& domain)
{
    YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "found domain %s more coming %d", domain.c_str(), 0);
    for (const std::string& type : types_) {
        // Type "_http._tcp" in domain "local" gets the key "_http._tcp!local". The domain browser
        // can report a domain that is already browsed, such as "local", and the key stops a second
        // browser from doubling its events.
        const std::string key = type + "!" + domain;
        if (browsers_.count(key)) {
            YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "BONJOUR: already searching domain: %s", domain.c_str());
            continue;
        }
        AvahiServiceBrowser* browser =
            avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(), domain.c_str(),
                                      static_cast<AvahiLookupFlags>(0), browseEvent, this);
        if (!browser) {
            YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "can't search for %s: %s", type.c_str(),
                 avahi_strerror(avahi_client_errno(client_)));
            continue;
        }
        browsers_[key] = browser;
        YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "BONJOUR: starting search for service: %s", type.c_str());
    }
}

void YAvahiClientThread::forgetDomain(const std::string& domain)
{
    YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "removed domain %s more coming %d", domain.c_str(), 0);
    // "local" is browsed whatever the domain browser says.
    if (domain == "local") return;
    // The "!" makes the whole domain match: "!example.com" is no suffix of
    // "_http._tcp!sub.example.com". The size test below keeps the subtraction from wrapping on
    // shorter keys.
    const std::string suffix = "!" + domain;
    for (auto it = browsers_.begin(); it != browsers_.end();) {
        const std::string& key = it->first;
        if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
            YLog(kYAvahiClientThreadTag, this, kYLogLevelDebug, "removing browser %s", key.c_str());
            avahi_service_browser_free(it->second);
            it = browsers_.erase(it);
        } else {
            ++it;
        }
    }
}

void YAvahiClientThread::browseEvent(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                     AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                                     AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YAvahiClientThread*>(userdata);
    if (!name || !type || !domain) return;
    // The remaining browser events describe no service.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
    Event found(event == AVAHI_BROWSER_NEW ? Event::serviceNew : Event::serviceRemoved);
    found.name = name;
    found.type = type;
    found.domain = domain;
    found.interface = interface;
    found.protocol = protocol;
    if (event == AVAHI_BROWSER_REMOVE) {
        self->post(std::move(found));
        return;
    }
    // Each sighting gives the address its transport finds first, of either family.
    found.id = ++self->lastResolveId_;
    AvahiServiceResolver* resolver =
        avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                   static_cast<AvahiLookupFlags>(0), resolveEvent, self);
    // resolveEvent() finds its sighting by searching this map for the resolver, so the entry must
    // be in place before control returns to the poll loop.
    if (resolver) self->resolvers_[found.id] = resolver;
    // Prepared before the sighting is moved away. serviceNew is posted first, so the receiver
    // knows the number before a failure arrives with it.
    Event failed(Event::resolveFailed);
    failed.id = found.id;
    self->post(std::move(found));
    if (!resolver) self->post(std::move(failed));
}

void YAvahiClientThread::resolveEvent(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                                      AvahiResolverEvent event, const char*, const char*, const char*,
                                      const char* hostName, const AvahiAddress* address, uint16_t port,
                                      AvahiStringList* txt, AvahiLookupResultFlags, void* userdata)
{
    auto* self = static_cast<YAvahiClientThread*>(userdata);
    // The resolver tells which sighting it was made for; it gives one answer, then goes.
    auto found = std::find_if(self->resolvers_.begin(), self->resolvers_.end(),
                              [&](const auto& entry) { return entry.second == resolver; });
    // Without an entry there is no number to report under.
    if (found == self->resolvers_.end()) return;
    Event result(event == AVAHI_RESOLVER_FOUND ? Event::resolved : Event::resolveFailed);
    result.id = found->first;
    // The strings, address and TXT list belong to the library and are valid only during this
    // callback, so all are copied.
    if (event == AVAHI_RESOLVER_FOUND) {
        result.hasHostName = hostName != nullptr;
        if (hostName) result.hostName = hostName;
        result.hasAddress = address != nullptr;
        if (address) result.address = *address;
        result.port = port;
        result.txt = YAvahiClientThreadTXT(txt);
    }
    // The number is already in the result, as the iterator is invalid from here on. Dropping the
    // entry before freeing means cancelResolve() and freeAll() cannot free the resolver again.
    self->resolvers_.erase(found);
    avahi_service_resolver_free(resolver);
    self->post(std::move(result));
}
