/*
 * Computes the SHA-1 trailer of a packet body from the packet counter and the body bytes ahead of
 * the trailer.
 */
#include "Engine/RFB/RFBAppleEncryptedPacket.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Digest/YSHA.h"

#include <cstring>

namespace RFBAppleEncryptedPacket {

int32_t digest(YSHA* sha, uint32_t counter, const uint8_t* body, size_t bodyLength, uint8_t* out)
{
    // A body shorter than the digest is refused, since bodyLength - kDigestSize would wrap around.
    if (!sha || bodyLength < kDigestSize) return kYResultFail;
    const uint8_t prefix[4] = {uint8_t(counter >> 24), uint8_t(counter >> 16), uint8_t(counter >> 8),
                               uint8_t(counter)};
    // The caller passes the same object for packet after packet, so earlier input is dropped
    // first.
    sha->reset();
    if (sha->update(prefix, sizeof prefix) < 0 || sha->update(body, bodyLength - kDigestSize) < 0)
        return kYResultFail;
    YSmartPtr<YMutableData> result = sha->finish();
    if (!result || result->length() != kDigestSize) return kYResultFail;
    std::memcpy(out, result->bytes(), kDigestSize);
    return kYResultOK;
}

} // namespace RFBAppleEncryptedPacket
