// Fuzz target: ARP table text looked up for the address in its first four bytes.

#include "ZoduDideruz/NetScanner/Platform/Linux/YARPQueryLinux.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint32_t address;
    std::memcpy(&address, data, 4);
    uint8_t mac[6];
    YARPQueryLinux::findInTable(reinterpret_cast<const char*>(data + 4), size - 4, address, mac);
    return 0;
}
