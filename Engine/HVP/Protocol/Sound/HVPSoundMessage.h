#pragma once
// The messages of the sound channel ("SOUND"): field 0 the type, the fields from field 1. Their
// coding failures print with the sound messages' source.

#include "Engine/HVP/Protocol/HVPChannelMessage.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"

#include <cstdint>

enum HVPSoundMessageType : uint8_t {
    kHVPSoundClientHello = 0,
    kHVPSoundServerFormats = 1,
    kHVPSoundClientFormats = 2,
    kHVPSoundSample = 3,
    kHVPSoundSampleAck = 4,
    kHVPSoundTraining = 5,
    kHVPSoundTrainingAck = 6,
    kHVPSoundError = 7,
    kHVPSoundReinit = 8,
};

inline constexpr const char* kHVPSoundSource = "Engine/HVP/Protocol/Sound/HVPSound";

class HVPSoundMessage : public HVPChannelMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    explicit HVPSoundMessage(uint8_t type) : HVPChannelMessage(type) {}
};

// Every media type of the list as one occurrence of the field, in order.
YResult HVPSoundEncodeFormats(MDataEncoder* encoder, uint64_t field, const YArray* formats);
// Each occurrence of the field decoded into a new media type; one that does not decode is left
// out. The result is that of the last element (0 without elements); the list is set only then.
YResult HVPSoundDecodeFormats(MDataDecoder* decoder, uint64_t field, YSmartPtr<YArray>* formats);
