#pragma once
// Listeners of changes of PulseAudio devices: each registered (device index, selector) gets
// one server subscription however many functions listen to it, and every event the server
// sends for it is fanned out to them in the order they were added. The selector is the event
// facility (PA_SUBSCRIPTION_EVENT_SINK 0, _SOURCE 1, _SERVER 7, ...).
//
// Registered functions run on the connection's thread with the registry's mutex held; they
// must not add or remove listeners of the same object from another thread meanwhile.

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class YPulseAudioEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // (device index, channel, input side, selector, context); the result is ignored.
    using Listener = int32_t (*)(uint32_t device, uint32_t channel, uint8_t input, uint32_t selector, void* context);

    YPulseAudioEvents();
    ~YPulseAudioEvents() override;
    void* cast(YClassName name) const override;

    // 0, or -1 when the server cannot be reached or refuses the subscription (nothing added).
    YResult addListener(uint32_t device, uint32_t selector, Listener function, void* context);
    // Nothing happens for a pair that was never added.
    void removeListener(uint32_t device, uint32_t selector, Listener function, void* context);

    // The (device, selector) pairs that hold a subscription now.
    size_t subscriptionCount() const;

private:
    struct Entry {
        uint32_t device, selector;
        std::vector<std::pair<Listener, void*>> listeners;
    };

    static void eventArrived(struct pa_context* context, int type, uint32_t index, void* user);
    bool subscribe(uint32_t mask);
    uint32_t maskOf(const std::vector<Entry>& entries) const;

    std::mutex changeMutex_;
    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    YPulseAudioConnection connection_;
};
