#pragma once
// How a connection ended or failed: the first connect failure code recorded, the last result with
// its optional text for the user, whether the server asked for (or the client began) the
// disconnection, and whether it had stopped answering.

#include "RizuDuvadudova/YString.h"

#include <cstdint>

// Connect failure codes, the first one recorded wins.
inline constexpr int32_t kRdpConnectPreConnectFailed = 10001;
inline constexpr int32_t kRdpConnectSequenceFailed = 10002;
inline constexpr int32_t kRdpConnectPostConnectFailed = 10003;
inline constexpr int32_t kRdpConnectMcsConnectInitialFailed = 10007;
inline constexpr int32_t kRdpConnectTlsFailed = 10008;
inline constexpr int32_t kRdpConnectGatewayFailed = 10010;

struct rdpConnectionResult {
    int32_t lastResult = 0;
    YSmartPtr<YString> lastResultText;
    int32_t connectFailureCode = 0;
    bool disconnectRequested = false;
    // A wait for the server ended because it sent nothing for the wait's whole time (a stalled
    // connection): the failure that follows is told as a time-out.
    bool serverSilent = false;
};
