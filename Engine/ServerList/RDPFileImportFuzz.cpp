// Fuzzes the RDP connection-file import with arbitrary bytes in every form (XML property list,
// UTF-16 text, UTF-8 text) and the host and port splitter: no crash, no overread, ports that
// come out lie in range and a failed import creates nothing.

#include "Engine/ServerList/RDPFileImport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> bytes = YData::dataWithBytes(data, size);
    YSmartPtr<RFBServerSettings> settings;
    YSmartPtr<YDictionary> heldBack;
    YResult result = RDPFileImport::importData(YString::stringWithUTF8String("Fuzz"), bytes, &settings,
                                               nullptr, &heldBack);
    check(result == 0 ? settings && heldBack : !settings && !heldBack);
    if (settings) {
        check(settings->port() >= 0 && settings->port() <= 65535);
        RDPFileImport::applyHeldBack(settings, heldBack);
    }
    if (YSmartPtr<YString> text = YString::stringWithBytes(data, size, kYStringEncodingUTF8)) {
        RDPFileImport::parseText(text);
        YSmartPtr<YString> host;
        int64_t port = 0;
        RDPFileImport::splitHostPort(text, &host, &port);
        check(host && (port == -1 || (port >= 1 && port <= 65535)));
    }
    return 0;
}
