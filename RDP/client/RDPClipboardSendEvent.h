#pragma once
// Local clipboard contents to announce to the server, or to answer its data request with.

#include "RDP/client/RDPEvent.h"

#include "RDP/client/RDPClipboard.h"

class RDPClipboardSendEvent : public RDPEvent {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RDPClipboardSendEvent(RDPClipboard* clipboard) : clipboard(clipboard) {}
    void* cast(YClassName name) const override;

    const YSmartPtr<RDPClipboard> clipboard;
};
