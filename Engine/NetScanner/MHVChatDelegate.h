#pragma once
// The chat model's transport: who carries chat packets to the cloud service and back, and tells
// whether the cloud account can be reached.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"

#include <cstdint>

class MHVChatDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVChatDelegate"

    virtual bool isConnected() const = 0;
    virtual bool isLoggedIn() const = 0;
    // -1 for no message, else 0 once the packet is on its way.
    virtual int32_t sendChat(const YDictionary* message) = 0;

    // The cloud state or the machine list changed.
    YCallback<> onStateChanged;
    // A chat packet arrived: a pushed message, a reply to a sent one, or the unread counters.
    YCallback<YDictionary*> onChatMessage;

protected:
    MHVChatDelegate() = default;
    ~MHVChatDelegate() = default;
};
