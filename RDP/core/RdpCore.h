#pragma once
// The core protocol object of one connection: its state, the settings record and the transport,
// and the connection's failure record (the first connect failure code, the last result with its
// optional text). The protocol layers add their objects to it as they come.

#include "RDP/core/RdpSettings.h"
#include "RDP/core/RdpTransport.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class rdpInstance;

// Connect failure codes, the first one recorded wins.
inline constexpr int32_t kRdpConnectPreConnectFailed = 10001;
inline constexpr int32_t kRdpConnectSequenceFailed = 10002;
inline constexpr int32_t kRdpConnectPostConnectFailed = 10003;
inline constexpr int32_t kRdpConnectMcsConnectInitialFailed = 10007;
inline constexpr int32_t kRdpConnectTlsFailed = 10008;
inline constexpr int32_t kRdpConnectGatewayFailed = 10010;

inline constexpr uint32_t kRdpStateInitial = 0;
inline constexpr uint32_t kRdpStateActive = 10;

struct rdpCore {
    uint32_t state = kRdpStateInitial;
    rdpInstance* instance = nullptr;
    rdpClientSettings* settings = nullptr;
    rdpTransport* transport = nullptr;
    int32_t lastResult = 0;
    bool disconnectRequested = false;
    int32_t connectFailureCode = 0;
    YSmartPtr<YString> lastResultText;
};

// Null when the settings or the transport cannot be made.
rdpCore* rdp_core_new(rdpInstance* instance);
void rdp_core_free(rdpCore* core);
void rdp_enter_state(rdpCore* core, uint32_t state);
// Keeps the code only when none is recorded yet.
void rdp_core_record_connect_failure(rdpCore* core, int32_t code);
// Runs the connection sequence towards serverHost and port (through the connector when the
// parameters are one); 0 once the connection is active, negative otherwise.
YResult rdp_run_connection(rdpCore* core, YObject* parameters, double timeout);
// Closes the transport; true when that succeeded.
bool rdp_core_disconnect(rdpCore* core);
