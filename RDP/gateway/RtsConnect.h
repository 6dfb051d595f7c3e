#pragma once
// The virtual connection of RPC over HTTP built and kept flowing with RTS PDUs: both channels
// opened, CONN/A1 and CONN/B1 sent, CONN/A3 and CONN/C2 awaited; flow-control acknowledgements,
// ping answers, the proxy's window updates and the replacement of the OUT channel when the proxy
// recycles it. Log tag "rts".

#include "RDP/gateway/RpcContext.h"

// 0 with the virtual connection open, negative on failure (-2 when the gateway stayed silent).
YResult rts_connect(rdpRpcContext* rpc, double timeout);
bool rpc_send_CONN_A1_pdu(rdpRpcContext* rpc);
bool rpc_send_CONN_B1_pdu(rdpRpcContext* rpc);
// The flow-control acknowledgement of the OUT channel's bytes; resets its free window.
bool rts_send_flow_ack(rdpRpcContext* rpc);
// An RTS PDU that arrived after the bind: negative on failure, 0 or more else.
YResult rts_dispatch_unsolicited(rdpRpcContext* rpc, const uint8_t* pdu, size_t length);
