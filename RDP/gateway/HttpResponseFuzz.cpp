// Fuzzes a gateway response as it comes off a channel: the head, a body of the length it names or
// the drain of what arrived, and the WWW-Authenticate and status-line splitting on their own.

#include "RDP/gateway/HttpResponse.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    YSmartPtr<YDataInputStream> source = YDataInputStream::inputStreamWithBytes(data, size);
    auto reader = YMake<YHTTPMessageInputStream>(source.get(), false);
    reader->setTimeout(1.0);
    YSmartPtr<HttpResponse> response = http_response_read(reader.get());
    if (response) http_response_auth_param(response.get(), "NTLM");

    const std::string text(reinterpret_cast<const char*>(data), size);
    YSmartPtr<YString> value = YStr(text.c_str());
    YSmartPtr<HttpResponse> fields = YMake<HttpResponse>();
    http_response_apply_field(fields.get(), YStr("WWW-Authenticate").get(), value.get());
    http_response_apply_field(fields.get(), YStr("Content-Length").get(), value.get());
    http_status_line_split(fields.get(), value.get());
    return 0;
}
