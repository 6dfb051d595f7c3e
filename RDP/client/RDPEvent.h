#pragma once
// One user action queued by the main thread for the session thread, which sends the queued
// actions in order: pointer, key and Unicode input through the stack's input module, clipboard
// announcements, answers and requests to the clipboard channel.

#include "RizuDuvadudova/YObject.h"

class RDPEvent : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    RDPEvent() = default;
};
