// Fuzzes the drawing orders: primary, secondary and alternate secondary orders dispatched one after
// another from an exactly sized buffer until one fails. The first byte picks the glyph revision.

#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpOrderReaders.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    rdpClientSettings settings{};
    rdpUpdate* update = update_object_create(nullptr, &settings);
    update->orders.glyphV2 = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    for (int i = 0; i < 256 && ws_remaining(s.get()) > 0 && !update->orders.ordersEnded; ++i)
        if (!update_dispatch_order(update, s.get())) break;
    update_object_destroy(update);
    return 0;
}
