// Fuzzes the URL parser and the query coder with text from arbitrary bytes: no crash, no
// overread, and parsed ports stay in range.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YURL.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> text = YString::stringWithBytes(data, size, kYStringEncodingUTF8);
    if (!text) return 0;
    YURL::queryStringFromDictionary(YURL::dictionaryFromQueryString(text));
    YSmartPtr<YURL> url = YURL::URLWithString(text);
    if (!url) return 0;
    if (YSmartPtr<YNumber> port = url->port())
        check(port->longLongValue() >= 0 && port->longLongValue() <= 65535);
    url->relativeString();
    url->description();
    url->parameters();
    url->hash();
    YSmartPtr<YObject> copy = url->copy();
    // The written form need not parse again (a host holding ":" without a port, say), but what
    // comes back is a URL.
    if (copy) check(YCastPtr<YURL>(copy.get()) != nullptr);
    return 0;
}
