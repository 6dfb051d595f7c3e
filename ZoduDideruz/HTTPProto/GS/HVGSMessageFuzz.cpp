// Reads arbitrary bytes as a cloud service reply (a binary property list dictionary with
// "status") and as a token refresh reply (JSON), both with HTTP status 200.
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> body = YData::dataWithBytes(data, size);
    YSmartPtr<YDictionary> reply;
    const char* missing = nullptr;
    YResult status = HVGSMessage::readReply(200, body, &reply, &missing);
    if ((missing != nullptr) != (reply == nullptr) && status != kHVGSStatusBadReply) __builtin_trap();
    YSmartPtr<YHTTPResponse> response = YHTTPResponse::response();
    YSmartPtr<YDictionary> tokens;
    if (HVGSConnection::readTokenReply(0, response, body, &tokens) == 0 && !tokens) __builtin_trap();
    return 0;
}
