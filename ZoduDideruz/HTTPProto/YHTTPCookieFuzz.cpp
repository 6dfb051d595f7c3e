// Parses arbitrary text as a Set-Cookie value from a fixed host, stores what parses in a cookie
// store of its own and looks it up again, and writes it back as Cookie and Set-Cookie text.
#include "ZoduDideruz/HTTPProto/YHTTPCookie.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> value = YString::stringWithBytes(data, size, kYStringEncodingUTF8);
    if (!value) return 0;
    YHTTPCookie::dateFromCookieDate(value);
    YSmartPtr<YString> host = YString::stringWithUTF8String("www.example.org");
    YSmartPtr<YHTTPCookie> cookie = YHTTPCookie::cookieWithSetCookieHeader(value, host);
    if (!cookie) return 0;
    auto manager = YMake<YHTTPCookieManager>();
    manager->setCookie(cookie);
    manager->setCookie(cookie);
    if (manager->cookies()->count() != 1) __builtin_trap();
    YSmartPtr<YString> path = cookie->path() ? cookie->path() : YString::stringWithUTF8String("/");
    manager->cookieForHostAndPath(host, path);
    if (!cookie->cookieHeaderText() || !cookie->setCookieHeaderText() || !cookie->description()) __builtin_trap();
    return 0;
}
