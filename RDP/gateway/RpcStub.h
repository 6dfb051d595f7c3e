#pragma once
// Where the stub of an RPC PDU lies inside its fragment: behind the 24-byte header of a request or
// response, or the 20-byte header of an RTS PDU, and before the security trailer (8 bytes, its
// pad length, then the auth value), which is there only when the auth length is not 0. An offset
// or a length that does not fit the fragment is refused, as is any other PDU type ("Unknown
// PTYPE: 0x%04X", tag "RpcClient").

#include <cstddef>
#include <cstdint>

// `fragment` holds `size` bytes; its fragment length must fit them. True with the stub's offset
// and length from the start of the fragment.
bool rpc_stub_locate(const uint8_t* fragment, size_t size, size_t* offset, size_t* length);
