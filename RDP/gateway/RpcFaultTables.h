/*
 * Declares constant arrays of unknown bound, each with its own count: one turns a fault status
 * into a code, two turn codes into names.
 */
#pragma once
// The tables behind the RPC layer's fault reports.

#include <cstddef>
#include <cstdint>

struct rpcFaultMapping {
    uint32_t status;
    uint32_t code;
};

struct rpcErrorName {
    uint32_t code;
    const char* name;
};

extern const rpcFaultMapping kRpcFaultMappings[];
extern const size_t kRpcFaultMappingCount;
extern const rpcErrorName kRpcFaultNames[];
extern const size_t kRpcFaultNameCount;
extern const rpcErrorName kRpcErrorNames[];
extern const size_t kRpcErrorNameCount;
