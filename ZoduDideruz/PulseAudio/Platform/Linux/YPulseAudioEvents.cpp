/*
 * Listeners are kept by device index and facility, all served by one connection that is opened
 * when the first subscription needs it. The server filters by facility alone, so subscribe sends
 * the union of the facilities in use and eventArrived picks out the device. changeMutex_ is held
 * through a whole change, the wait for the server included, while mutex_ guards the entries and is
 * held during delivery. Where both are needed, changeMutex_ is taken first.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioEvents.h"

#include "RizuDuvadudova/YLog.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

constexpr const char* kYPulseAudioEventsTag = "YPulseAudioEvents";

// Lives on the stack of subscribe until the server answers. connection comes first because
// subscribe initialises it by position.
struct PulseSubscription {
    YPulseAudioConnection* connection;
    bool done = false;
    int success = 0;
};

void pulseEventsSubscribed(pa_context*, int success, void* user)
{
    auto* subscription = static_cast<PulseSubscription*>(user);
    subscription->connection->update([&] {
        subscription->success = success;
        subscription->done = true;
    });
}

} // namespace

const YClassName YPulseAudioEvents::kClassName = "YPulseAudioEvents";

YPulseAudioEvents::YPulseAudioEvents() = default;

YPulseAudioEvents::~YPulseAudioEvents()
{
    // The context's callback holds this object's address, so the connection ends before the
    // entries and mutexes are destroyed.
    connection_.disconnect();
}

void* YPulseAudioEvents::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint32_t YPulseAudioEvents::maskOf(const std::vector<Entry>& entries) const
{
    uint32_t mask = 0;
    // The facility number becomes a bit: sink 0 gives 1, source 1 gives 2, server 7 gives 128.
    // Entries for a sink and a source make 3, and no entries make 0.
    for (const Entry& entry : entries) mask |= 1u << (entry.selector & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
    return mask;
}

bool YPulseAudioEvents::subscribe(uint32_t mask)
{
    // The event callback belongs to the context, so it is installed again whenever a new
    // connection is made.
    if (!connection_.connected() || connection_.failed()) {
        if (!connection_.connect("Halvane events")) return false;
        connection_.lock();
        pa_context_set_subscribe_callback(
            connection_.context(),
            [](pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* user) {
                eventArrived(context, int(type), index, user);
            },
            this);
        connection_.unlock();
    }
    PulseSubscription subscription{&connection_};
    pa_context* context = connection_.context();
    const bool finished = connection_.runOperation(
        [&] { return pa_context_subscribe(context, pa_subscription_mask_t(mask), pulseEventsSubscribed, &subscription); },
        subscription.done);
    if (finished && subscription.success) return true;
    YLog(kYPulseAudioEventsTag, this, kYLogLevelDebug, "Error %d calling pa_context_subscribe", pa_context_errno(context));
    return false;
}

YResult YPulseAudioEvents::addListener(uint32_t device, uint32_t selector, Listener function, void* context)
{
    // Changes are serialised apart from the entries' mutex, which events take: a subscription
    // waits for the connection's thread, which may be delivering an event meanwhile.
    std::lock_guard<std::mutex> change(changeMutex_);
    std::vector<Entry> next;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        for (Entry& entry : entries_) {
            if (entry.device == device && entry.selector == selector) {
                // The facility is already subscribed, so the server isn't asked. The same function
                // and context added twice are called twice.
                entry.listeners.emplace_back(function, context);
                return kYResultOK;
            }
        }
        // Working on a copy leaves the entries untouched if the server refuses, and lets mutex_ go
        // before the wait.
        next = entries_;
    }
    next.push_back(Entry{device, selector, {{function, context}}});
    if (!subscribe(maskOf(next))) return kYResultFail;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    entries_ = std::move(next);
    return kYResultOK;
}

void YPulseAudioEvents::removeListener(uint32_t device, uint32_t selector, Listener function, void* context)
{
    std::lock_guard<std::mutex> change(changeMutex_);
    uint32_t mask = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.device == device && e.selector == selector; });
        if (entry == entries_.end()) return;
        // Takes out one matching registration; a duplicate stays and needs its own removal.
        auto pair = std::find(entry->listeners.begin(), entry->listeners.end(), std::make_pair(function, context));
        if (pair == entry->listeners.end()) return;
        entry->listeners.erase(pair);
        if (!entry->listeners.empty()) return;
        const uint32_t before = maskOf(entries_);
        entries_.erase(entry);
        mask = maskOf(entries_);
        // Another entry may still need the facility: with sinks 3 and 5 registered, dropping 3
        // leaves the mask at 1.
        if (mask == before) return;
    }
    // The entry is already gone even if this fails; events that still arrive for it match nothing
    // and are dropped.
    if (!subscribe(mask)) YLog(kYPulseAudioEventsTag, this, kYLogLevelDebug, "Error calling pa_context_subscribe");
}

size_t YPulseAudioEvents::subscriptionCount() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return entries_.size();
}

void YPulseAudioEvents::eventArrived(pa_context*, int type, uint32_t index, void* user)
{
    auto* self = static_cast<YPulseAudioEvents*>(user);
    // The remaining bits of type tell new, changed and removed apart. They are cut off, so
    // listeners are called for each of these alike.
    const uint32_t facility = uint32_t(type) & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    std::lock_guard<std::recursive_mutex> guard(self->mutex_);
    for (const Entry& entry : self->entries_) {
        // Sinks and sources are numbered separately, so an index means a device only together with
        // its facility.
        if (entry.device != index || entry.selector != facility) continue;
        // A copy: a listener may remove itself.
        const auto listeners = entry.listeners;
        for (const auto& [function, context] : listeners)
            function(index, 0, facility == PA_SUBSCRIPTION_EVENT_SOURCE ? 1 : 0, facility, context);
        // addListener keeps pairs unique, so no other entry can match. The loop could not go on
        // anyway, as a listener may have changed the entries.
        return;
    }
}
