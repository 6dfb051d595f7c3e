#include "RDP/gateway/HttpResponse.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cctype>
#include <string>

const YClassName HttpResponse::kClassName = "HttpResponse";

namespace {

constexpr const char* kHttpResponseTag = "HttpResponse";
constexpr uint64_t kHttpResponseDrainSize = 2048;

std::string httpResponseLower(const char* text)
{
    std::string lowered(text ? text : "");
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

std::string httpResponseTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void storeAuthenticateComponent(HttpResponse* response, const std::string& component)
{
    // A quoted parameter ("realm=\"...\"") names no scheme of its own.
    if (component.empty() || component.find("=\"") != std::string::npos) return;
    const auto space = component.find(' ');
    YSmartPtr<YString> scheme = YStr(component.substr(0, space).c_str());
    if (!scheme) return;
    YSmartPtr<YObject> parameter;
    if (space == std::string::npos)
        parameter = YNull::null();
    else
        parameter = YStr(httpResponseTrimmed(component.substr(space + 1)).c_str());
    if (parameter) response->authenticateParams->setObjectForKey(parameter.get(), scheme.get());
}

double httpResponseNow()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

// Reads and drops exactly `length` body bytes, waiting within the reader's time-out.
YResult skipKnownBody(YHTTPMessageInputStream* input, uint64_t length)
{
    uint8_t buffer[kHttpResponseDrainSize];
    const double deadline = httpResponseNow() + input->timeout();
    while (length > 0) {
        uint64_t got = 0;
        const YResult result = input->read(buffer, std::min<uint64_t>(length, sizeof buffer), &got);
        length -= std::min(got, length);
        if (result == 0) continue;
        if (result != kYResultSocketEmpty) return length == 0 ? 0 : result;
        const double left = deadline - httpResponseNow();
        if (left <= 0) return kYResultTimeout;
        const YResult waited = input->waitForBytes(left);
        if (waited < 0 && waited != kYResultSocketEmpty) return waited;
    }
    return 0;
}

// Drops what has arrived so far; the read that finds nothing more ends it.
YResult drainArrived(YHTTPMessageInputStream* input)
{
    uint8_t buffer[kHttpResponseDrainSize];
    for (;;) {
        uint64_t got = 0;
        const YResult result = input->read(buffer, sizeof buffer, &got);
        if (result == kYResultSocketEmpty) return 0;
        if (result < 0) return result;
    }
}

} // namespace

HttpResponse::HttpResponse() : authenticateParams(YMutableDictionary::dictionary()) {}

void* HttpResponse::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HttpResponse::description() const
{
    return message ? message->description() : YStr("HttpResponse");
}

void http_response_apply_field(HttpResponse* response, const YString* name, const YString* value)
{
    const std::string field = httpResponseLower(name ? name->UTF8String() : nullptr);
    const char* text = value ? value->UTF8String() : nullptr;
    if (!text) return;
    if (field == "content-length") {
        response->contentLength = std::max(0, value->intValue());
        response->hasContentLength = true;
    } else if (field == "content-type") {
        response->contentType = const_cast<YString*>(value);
    } else if (field == "www-authenticate") {
        const std::string all(text);
        size_t start = 0;
        for (;;) {
            const size_t comma = all.find(',', start);
            storeAuthenticateComponent(response, httpResponseTrimmed(all.substr(start, comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}

bool http_status_line_split(HttpResponse* response, const YString* statusLine)
{
    const std::string line(statusLine && statusLine->UTF8String() ? statusLine->UTF8String() : "");
    const size_t first = line.find(' ');
    if (first == std::string::npos) return false;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string::npos) return false;
    response->statusCode = std::atoi(line.substr(first + 1, second - first - 1).c_str());
    response->reasonPhrase = YStr(line.substr(second + 1).c_str());
    return true;
}

YSmartPtr<YString> http_response_auth_param(const HttpResponse* response, const char* scheme)
{
    if (!response) return nullptr;
    YSmartPtr<YString> key = YStr(scheme);
    return YCast<YString>(response->authenticateParams->objectForKey(key.get()).get());
}

YSmartPtr<HttpResponse> http_response_read(YHTTPMessageInputStream* input)
{
    if (!input || input->readMessageAndWait() < 0) return nullptr;
    YSmartPtr<HttpResponse> response = YMake<HttpResponse>();
    response->message = input->response();
    if (!response->message) return nullptr;
    YLog(kHttpResponseTag, nullptr, kYLogLevelDebug, "%s", YDescriptionText(response.get()).c_str());
    response->statusCode = response->message->statusCode();
    response->reasonPhrase = response->message->statusText();
    if (YSmartPtr<YHTTPHeader> header = response->message->headers()) {
        YSmartPtr<YMutableDictionary> fields = header->fields();
        YSmartPtr<YMutableArray> names = fields ? fields->allKeys() : nullptr;
        for (uint64_t i = 0; names && i < names->count(); ++i) {
            auto* name = YCastPtr<YString>(names->objectAtIndex(i));
            http_response_apply_field(response.get(), name, fields->stringForKey(name).get());
        }
    }
    if (response->statusCode == 503) return response;
    if (response->contentType && httpResponseLower(response->contentType->UTF8String()) == "application/rpc")
        return response;
    const YResult body = response->hasContentLength ? skipKnownBody(input, uint64_t(response->contentLength))
                                                    : drainArrived(input);
    return body < 0 ? nullptr : response;
}
