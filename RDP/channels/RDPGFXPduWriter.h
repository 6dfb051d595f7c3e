#pragma once
// The two PDUs the client sends on the graphics pipeline channel: the capability advertisement
// (8.0 and 8.1 always; 10, 10.2 and 10.3 by the switches) and the frame acknowledgement. Each
// writes its whole PDU into the stream from its start; false when the stream cannot grow.

#include "RDP/channels/RDPGFXCommands.h"

#include <cstdint>

class wStream;

class RDPGFXPduWriter {
public:
    static constexpr uint32_t kVersion8 = 0x00080004;
    static constexpr uint32_t kVersion81 = 0x00080105;
    static constexpr uint32_t kVersion10 = 0x000A0002;
    static constexpr uint32_t kVersion102 = 0x000A0200;
    static constexpr uint32_t kVersion103 = 0x000A0301;

    static bool capsAdvertise(const RDPGFXSettings& settings, wStream* s);
    static bool frameAcknowledge(uint32_t frameId, uint32_t totalFramesDecoded, wStream* s);
};
