#pragma once
// The ARP lookup over the kernel's neighbour table as /proc/net/arp shows it, for the calling
// thread's network namespace: one line a neighbour (IP address, hardware type, flags, hardware
// address, mask, device) under a heading. Only complete entries (flag 0x2) with a 6-byte address
// match.

#include "ZoduDideruz/NetScanner/YARPQuery.h"

#include <cstddef>
#include <cstdint>

class YARPQueryLinux : public YARPQuery {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    // The table read is at most this long; a longer one is used up to its last whole line.
    static constexpr size_t kMaximumTableSize = 4 * 1024 * 1024;

    YARPQueryLinux() = default;
    void* cast(YClassName name) const override;

    YResult macAddressForAddress(const YSocketAddress* address, YSmartPtr<YData>* outAddress) override;

    // Looks the IPv4 address (network order) up in table text of that layout: 0 with the six
    // bytes, -1 when no complete entry has it. Lines that do not parse are skipped.
    static YResult findInTable(const char* text, size_t length, uint32_t networkOrder, uint8_t outAddress[6]);

private:
    static YObject* create();
};
