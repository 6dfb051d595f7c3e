// Fuzzes the certificate reader: any bytes give a record, holding a certificate or none, without
// reading past them.

#include "RDP/encoding/Crypto.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size); // exactly sized, so an overread is caught
    CryptoCert cert = crypto_cert_read(bytes.data(), UINT(bytes.size()));
    if (!cert) __builtin_trap();
    crypto_cert_free(cert);
    return 0;
}
