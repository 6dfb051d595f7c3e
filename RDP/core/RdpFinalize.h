#pragma once
// The connection finalization PDUs: the client's synchronize, control, persistent key list and
// font list, the server's synchronize, control, font map and Deactivate All, each recorded in the
// core's finalization flags.

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;

inline constexpr uint32_t kFinalizeSynchronize = 1;
inline constexpr uint32_t kFinalizeCooperate = 2;
inline constexpr uint32_t kFinalizeGranted = 4;
inline constexpr uint32_t kFinalizeFontMap = 8;
inline constexpr uint32_t kFinalizeComplete = 15;

inline constexpr uint16_t kControlRequest = 1;
inline constexpr uint16_t kControlGranted = 2;
inline constexpr uint16_t kControlCooperate = 4;

bool rdp_put_synchronize(rdpCore* core);
bool rdp_put_control(rdpCore* core, uint16_t action);
bool rdp_put_persistent_key_list(rdpCore* core);
bool rdp_put_font_list(rdpCore* core, uint16_t listFlags);
// The client's five PDUs in order, stopping at the first that cannot be sent.
bool rdp_step_finalize(rdpCore* core);

bool rdp_get_synchronize(rdpCore* core, wStream* s);
bool rdp_get_control(rdpCore* core, wStream* s);
bool rdp_get_font_map(rdpCore* core, wStream* s);
// Stores the share id, clears the finalization flags and returns the connection to the capability
// exchange; the next Demand Active runs the activation again from the receive path itself, so a
// server that deactivates over and over never nests one activation inside another.
bool rdp_get_deactivate_all(rdpCore* core, wStream* s);
