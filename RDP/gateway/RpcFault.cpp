// Fault PDUs of the gateway: the status mapped to a Windows error, handed to the connection's
// last error with its name; and the debug dump of a PDU header.

#include "RDP/gateway/RpcContext.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gateway/RpcFaultTables.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

namespace {

constexpr const char* kRpcFaultTag = "rpcfault";
constexpr const char* kRpcHeaderDumpTag = "rpc";
constexpr uint32_t kRpcFaultObjectNotFound = 0x1C000024;

// The first entry with the code wins. Null means no name, which lets rpc_error_name go on to its
// next table.
const char* findName(const rpcErrorName* table, size_t count, uint32_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

// Indexed directly by the PDU type, so the order is fixed: 21 entries for types 0 to 20. The bound
// tested in rpc_header_dump must change together with this table.
const char* const kRpcPtypeNames[] = {
    "PTYPE_REQUEST",   "PTYPE_PING",      "PTYPE_RESPONSE",     "PTYPE_FAULT",          "PTYPE_WORKING",
    "PTYPE_NOCALL",    "PTYPE_REJECT",    "PTYPE_ACK",          "PTYPE_CL_CANCEL",      "PTYPE_FACK",
    "PTYPE_CANCEL_ACK", "PTYPE_BIND",     "PTYPE_BIND_ACK",     "PTYPE_BIND_NAK",       "PTYPE_ALTER_CONTEXT",
    "PTYPE_ALTER_CONTEXT_RESP", "PTYPE_RPC_AUTH_3", "PTYPE_SHUTDOWN", "PTYPE_CO_CANCEL", "PTYPE_ORPHANED",
    "PTYPE_RTS"};

void dumpLine(const char* format, int value)
{
    YLog(kRpcHeaderDumpTag, nullptr, kYLogLevelDebug, format, value);
}

} // namespace

// A status without an entry comes back unchanged, so the result is either a mapped code or the raw
// status itself.
uint32_t rpc_map_fault_status(uint32_t status)
{
    for (size_t i = 0; i < kRpcFaultMappingCount; ++i)
        if (kRpcFaultMappings[i].status == status) return kRpcFaultMappings[i].code;
    return status;
}

// Fault names are tried before the general error names, so a code present in both tables gets its
// fault name. Null when neither table has it.
const char* rpc_error_name(uint32_t code)
{
    if (code == kRpcFaultObjectNotFound) return "nca_s_fault_object_not_found";
    if (const char* name = findName(kRpcFaultNames, kRpcFaultNameCount, code)) return name;
    if (code == 0) return "RPC_S_OK";
    return findName(kRpcErrorNames, kRpcErrorNameCount, code);
}

// Returns the mapped code, not the status received. Without settings or an owner the fault is
// still logged and returned, but no last error is set.
uint32_t rpc_recv_fault_pdu(rdpRpcContext* rpc, uint32_t status)
{
    YLog(kRpcFaultTag, nullptr, kYLogLevelDebug, "RPC Fault PDU:\n");
    const uint32_t code = rpc_map_fault_status(status);
    rdpInstance* instance = rpc->settings ? rpc->settings->owner : nullptr;
    if (instance) rdp_instance_set_last_error(instance, code);
    const char* name = rpc_error_name(code);
    YLog(kRpcFaultTag, nullptr, kYLogLevelDebug, "status: %s (0x%08X)\n", name ? name : "UNKNOWN", unsigned(code));
    // A code without a name sets no text: the "UNKNOWN" above is for the log only.
    if (name && instance) rdp_instance_set_last_error_text(instance, YStr(name).get());
    return code;
}

void rpc_header_dump(const uint8_t* pdu, size_t length)
{
    rpcCommonHeader h;
    if (!rpc_header_read(pdu, length, &h)) return;
    dumpLine("rpc_vers: %d\n", h.rpcVers);
    dumpLine("rpc_vers_minor: %d\n", h.rpcVersMinor);
    YLog(kRpcHeaderDumpTag, nullptr, kYLogLevelDebug, "ptype: %s (%d)\n",
         h.ptype <= 20 ? kRpcPtypeNames[h.ptype] : "PTYPE_UNKNOWN", int(h.ptype));
    // The position is the bit number. Bit 6 has no name and shows only in the hexadecimal value.
    // Each name brings its own leading space, so 0x03 prints as "{ PFC_FIRST_FRAG PFC_LAST_FRAG
    // }".
    static const char* const flagNames[] = {" PFC_FIRST_FRAG", " PFC_LAST_FRAG", " PFC_PENDING_CANCEL",
                                            " PFC_RESERVED_1", " PFC_CONC_MPX",  " PFC_DID_NOT_EXECUTE",
                                            nullptr,           " PFC_OBJECT_UUID"};
    std::string flags;
    for (int bit = 0; bit < 8; ++bit)
        if ((h.pfcFlags & (1 << bit)) && flagNames[bit]) flags += flagNames[bit];
    YLog(kRpcHeaderDumpTag, nullptr, kYLogLevelDebug, "pfc_flags (0x%02X) = {%s }\n", unsigned(h.pfcFlags), flags.c_str());
    YLog(kRpcHeaderDumpTag, nullptr, kYLogLevelDebug, "packed_drep[4]: %02X %02X %02X %02X\n", h.packedDrep[0],
         h.packedDrep[1], h.packedDrep[2], h.packedDrep[3]);
    dumpLine("frag_length: %d\n", h.fragLength);
    dumpLine("auth_length: %d\n", h.authLength);
    dumpLine("call_id: %d\n", int(h.callId));
    // The fields below lie in bytes 16 to 23 of a response, so 24 bytes must really be there,
    // whatever the header's own length field says.
    if (h.ptype != kRpcPtypeResponse || length < 24) return;
    dumpLine("alloc_hint: %d\n", int(ws_detail::load32(pdu + 16, std::endian::little)));
    dumpLine("p_cont_id: %d\n", ws_detail::load16(pdu + 20, std::endian::little));
    dumpLine("cancel_count: %d\n", pdu[22]);
    dumpLine("reserved: %d\n", pdu[23]);
}
