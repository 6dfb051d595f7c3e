/*
 * Finds the stub by moving a start past the header and an end back over the trailer and pad, and
 * writes the outputs only on success.
 */
#include "RDP/gateway/RpcStub.h"

#include "RDP/gateway/RtsPdu.h"

#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kRpcStubTag = "RpcClient";
constexpr size_t kRpcStubTrailerLength = 8;
constexpr uint8_t kRpcStubPtypeRequest = 0;
constexpr uint8_t kRpcStubPtypeResponse = 2;

} // namespace

bool rpc_stub_locate(const uint8_t* fragment, size_t size, size_t* offset, size_t* length)
{
    rpcCommonHeader header;
    if (!rpc_header_read(fragment, size, &header) || header.fragLength > size) return false;
    size_t start = 0;
    if (header.ptype == kRpcStubPtypeRequest || header.ptype == kRpcStubPtypeResponse)
        start = 24;
    else if (header.ptype == kRpcPtypeRts)
        start = kRtsCommonHeaderLength;
    else {
        YLog(kRpcStubTag, nullptr, kYLogLevelDebug, "Unknown PTYPE: 0x%04X", unsigned(header.ptype));
        return false;
    }
    size_t end = header.fragLength;
    if (header.authLength != 0) {
        // For a response of 88 bytes with 16 auth bytes, the trailer is 24 and the end moves to
        // 64; a pad of 3 moves it to 61, leaving a stub of 37 from offset 24.
        size_t trailer = kRpcStubTrailerLength + header.authLength;
        if (trailer > end) return false;
        end -= trailer;
        // A request's pad stays counted in its stub; a response's pad is left out.
        if (header.ptype != kRpcStubPtypeRequest) {
            size_t pad = fragment[end + 2];
            if (pad > end) return false;
            end -= pad;
        }
    }
    // An equal start and end is a valid empty stub; a smaller end would make the subtraction wrap.
    if (start > end) return false;
    *offset = start;
    *length = end - start;
    return true;
}
