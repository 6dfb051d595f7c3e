// Fuzzes the log form of a URL handed to the client: no crash, no overread, the form is never
// longer than the text, and a password after the user name never survives it.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>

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
    YSmartPtr<YString> form = HVDispatcher::urlLogForm(text);
    check(form && form->length() <= text->length());
    // With a marker password in the user information, the marker is gone.
    const std::string prefix = "vnc://u:Zq9Marker@";
    std::string marked = prefix + std::string(text->UTF8String());
    YSmartPtr<YString> masked = HVDispatcher::urlLogForm(YString::stringWithUTF8String(marked.c_str()));
    const std::string shown = masked ? masked->UTF8String() : "";
    check(shown.find("Zq9Marker") == std::string::npos || marked.find("Zq9Marker", prefix.size()) != std::string::npos);
    return 0;
}
