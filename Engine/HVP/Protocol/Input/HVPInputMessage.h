#pragma once
// The messages of the input channel. Every one but the agent's error derives from this class
// (field 0 the type, the fields from field 1).

#include "Engine/HVP/Protocol/HVPChannelMessage.h"

#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include <cstdint>

// The input message types.
enum HVPInputMessageType : uint8_t {
    kHVPInputClientCaps = 0,
    kHVPInputServerCaps = 1,
    kHVPInputMouse = 2,
    kHVPInputKeyboard = 3,
    kHVPInputUnicode = 4,
    kHVPInputWheel = 5,
    kHVPInputSetDisplay = 7,
    kHVPInputError = 8,
    kHVPInputShortcut = 9,
};

class HVPInputMessage : public HVPChannelMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    explicit HVPInputMessage(uint8_t type) : HVPChannelMessage(type) {}
};

// The source named in the failure lines of the input message coders.
inline constexpr const char* kHVPInputMessageSource = "Engine/HVP/Protocol/Input/HVPInputMessage";
