#pragma once
// The packet format both directions of an Apple encrypted VNC connection share:
//
//   L (u16, big-endian, a multiple of 16)  |  L bytes encrypted with AES-128-CBC
//
// and inside the decrypted body: n (u16), n payload bytes, filler up to L - 20, then the SHA-1
// of the direction's packet counter (4 bytes, big-endian) followed by body bytes 0 to L - 21.
// The cipher chain and the counter each run on from packet to packet, one per direction.

#include <cstddef>
#include <cstdint>

class YSHA;

namespace RFBAppleEncryptedPacket {

inline constexpr size_t kHeaderSize = 2;
inline constexpr size_t kDigestSize = 20;
// The body holds n (2 bytes) and the digest besides the payload.
inline constexpr size_t kOverhead = 2 + kDigestSize;
// What a received packet may hold.
inline constexpr size_t kMaximumReceivedBody = 32800;
inline constexpr size_t kMaximumReceivedPayload = 32768;
// The smallest body that has room for n and the digest, in whole cipher blocks.
inline constexpr size_t kMinimumBody = 32;
// A sent packet, its length field included, fits 65536 bytes.
inline constexpr size_t kMaximumSentPacket = 65536;
inline constexpr size_t kMaximumSentPayload = 65498;

// The body length for n payload bytes: n + 22 rounded up to whole 16-byte blocks.
inline constexpr size_t bodyLength(size_t n)
{
    return (n + kOverhead + 15) & ~size_t(15);
}

// The packet digest into `out` (20 bytes): 0, or -1 when the digest object fails.
int32_t digest(YSHA* sha, uint32_t counter, const uint8_t* body, size_t bodyLength, uint8_t* out);

} // namespace RFBAppleEncryptedPacket
