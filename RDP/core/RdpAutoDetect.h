#pragma once
// Network auto-detection requests of the server, answered on the message channel, and the server
// heartbeat.

#include "RDP/update/RdpDelegateList.h"
#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;

struct rdpAutoDetect {
    uint32_t startTime = 0;
    uint32_t byteCount = 0;
    uint32_t bandwidth = 0;
    uint32_t baseRtt = 0;
    uint32_t averageRtt = 0;
    bool connectTimeMeasure = false;
};

// 0 when handled; -1 for a malformed or unknown request or an answer that could not be sent.
int32_t rdp_autodetect_receive(rdpCore* core, wStream* s);
// 4 bytes: the delegates get period, count1 and count2; else -1.
int32_t rdp_heartbeat_receive(rdpCore* core, wStream* s);
uint32_t rdp_autodetect_now_ms();
