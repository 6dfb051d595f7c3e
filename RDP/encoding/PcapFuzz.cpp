// Fuzzes the capture-file reader: any file opens or is refused, and its records are read to the
// end without reading or allocating past the file.

#include "RDP/encoding/Pcap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/hrdp-pcap-fuzz-" + std::to_string(getpid()) + ".pcap";
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    fwrite(data, 1, size, out);
    fclose(out);
    rdp_pcap* pcap = pcap_open(path.c_str(), FALSE);
    if (!pcap) return 0;
    while (pcap_has_next_record(pcap)) {
        pcap_record record{};
        if (!pcap_get_next_record(pcap, &record)) break;
        if (record.length > size) __builtin_trap(); // no record larger than the file
        free(record.data);
    }
    pcap_close(pcap);
    return 0;
}
