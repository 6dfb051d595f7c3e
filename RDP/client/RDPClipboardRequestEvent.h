#pragma once
// A clipboard object that asks for the server's data in its preferred format and receives it.

#include "RDP/client/RDPEvent.h"

#include "RDP/client/RDPClipboard.h"

class RDPClipboardRequestEvent : public RDPEvent {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RDPClipboardRequestEvent(RDPClipboard* clipboard) : clipboard(clipboard) {}
    void* cast(YClassName name) const override;

    const YSmartPtr<RDPClipboard> clipboard;
};
