// Certificate bytes from a peer: the reader answers a whole certificate or nothing, never reads
// past the bytes.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetails.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<HVCertificateDetails> details = HVCertificateDetails::fromDER(data, size);
    if (details && details->sha256Fingerprint.size() != 32 * 3 - 1) abort();
    return 0;
}
