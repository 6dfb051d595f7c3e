#pragma once
// The client's update PDUs to the server: Refresh Rect, Suppress Output and Frame Acknowledge,
// installed in the update object's send slots.

#include <cstdint>

struct rdpCore;
struct rdpRefreshArea;

inline constexpr uint8_t kDataPduRefreshRect = 33;
inline constexpr uint8_t kDataPduSuppressOutput = 35;
inline constexpr uint8_t kDataPduFrameAcknowledge = 56;

void update_install_client_sends(rdpCore* core);
bool update_send_refresh_rect_pdu(rdpCore* core, uint8_t count, const rdpRefreshArea* areas);
bool update_send_suppress_output_pdu(rdpCore* core, uint8_t allow, const rdpRefreshArea* area);
bool update_send_frame_ack_pdu(rdpCore* core, uint32_t frameId);
