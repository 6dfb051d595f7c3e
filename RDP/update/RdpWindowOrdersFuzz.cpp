// Fuzzes the RemoteApp windowing orders into the window list: each input is a run of orders read
// one after another from an exactly sized buffer until one fails, with icon cache slots, windows,
// icons and desktops kept from order to order.

#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpRail.h"
#include "RDP/update/RdpUpdate.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rdpClientSettings settings{};
    settings.iconCacheCount = 3;
    settings.iconCacheEntries = 12;
    rdpUpdate* update = update_object_create(nullptr, &settings);
    rdpRail rail;
    rail.init(&settings, nullptr);
    rail_register_update_callbacks(&rail, update);
    rail.windowList->addSurfaceMapping(1, 7, 10, 10);
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    for (int i = 0; i < 64 && ws_remaining(s.get()) > 0; ++i)
        if (!window_recv_order(update, s.get())) break;
    rail.release();
    update_object_destroy(update);
    return 0;
}
