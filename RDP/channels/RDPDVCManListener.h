#pragma once
// A listener a plugin registered for one channel name. A plain record, freed with its manager;
// the plugin keeps the callback alive.

#include <cstdint>
#include <string>

class HVWTSListenerCallback;
class RDPDVCMan;

struct RDPDVCManListener {
    RDPDVCMan* manager;
    std::string channelName;
    uint32_t flags;
    HVWTSListenerCallback* callback;

    // No configuration store: clears the place and answers 1.
    uint32_t GetConfiguration(void** propertyBag) const
    {
        if (propertyBag) *propertyBag = nullptr;
        return 1;
    }
};
