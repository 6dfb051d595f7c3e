#pragma once
// What a conversation needs of the chat that holds it: the transport, the own user uid, and a
// way to send a packet.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MHVChatDelegate;
class YDictionary;
class YString;

class MHVChat : public MObject {
public:
    static const YClassName kClassName; // "MHVChat"

    virtual YSmartPtr<MHVChatDelegate> delegate() const = 0;
    virtual YSmartPtr<YString> selfUID() const = 0;
    // The transport's answer, or -1 without a transport.
    virtual int32_t send(const YDictionary* packet) = 0;

protected:
    MHVChat() = default;
    ~MHVChat() = default;
};
