#pragma once
// Static virtual channel data: sent in chunks of the agreed size, each with the total length and
// the first and last flags; received one chunk at a time and handed to the session. Log tag
// "channel".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;
class rdpInstance;

inline constexpr uint32_t kChannelFlagFirst = 0x01;
inline constexpr uint32_t kChannelFlagLast = 0x02;
inline constexpr uint32_t kChannelFlagShowProtocol = 0x10;
inline constexpr uint32_t kChannelOptionShowProtocol = 0x00200000;

// False for a channel id no static channel has.
bool hrdp_channel_send(rdpCore* core, uint16_t channelId, const uint8_t* data, int64_t length);
// The stream stands at the channel PDU header; false when it is shorter than its 8 bytes.
bool rdp_channel_receive(rdpInstance* instance, wStream* s, uint16_t channelId);
