// Fuzzes the server certificate reader (proprietary and X.509 chain) on an exactly sized buffer.

#include "RDP/update/RdpCertificate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    rdpServerCertificate* certificate = certificate_create();
    certificate_parse_server_certificate(certificate, bytes.data(), uint32_t(bytes.size()));
    certificate_destroy(certificate);
    return 0;
}
