#pragma once
// The messages of the clipboard channel (field 0 the type, the fields from field 1).

#include "Engine/HVP/Protocol/HVPChannelMessage.h"

#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include <cstdint>

enum HVPClipboardMessageType : uint8_t {
    kHVPClipboardClientCaps = 0,
    kHVPClipboardServerCaps = 1,
    kHVPClipboardPromises = 2,
    kHVPClipboardDataRequest = 3,
    kHVPClipboardData = 4,
    kHVPClipboardStatus = 5,
};

class HVPClipboardMessage : public HVPChannelMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    explicit HVPClipboardMessage(uint8_t type) : HVPChannelMessage(type) {}
};

// The source named in the failure lines of the clipboard message coders.
inline constexpr const char* kHVPClipboardMessageSource = "Engine/HVP/Protocol/Clipboard/HVPClipboardMessage";
