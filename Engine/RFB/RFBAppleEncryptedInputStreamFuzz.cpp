// Fuzzes the Apple encrypted input stream. The first byte picks the read size and the form of
// the rest: taken as packets as they are, or with each 16-byte-aligned body encrypted first
// after a well-formed length and given its true digest (so the input controls the decrypted
// payload lengths and reaches the payload hand-out). The stream
// must hand out at most what was asked and never more than arrived, never crash or overread,
// and end with the inner stream's end or a failure.

#include "Engine/RFB/RFBAppleEncryptedInputStream.h"

#include "Engine/RFB/RFBAppleEncryptedPacket.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Digest/YSHA.h"

#include <algorithm>

#include <cstdint>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Cuts the input into packets of lengths the reader accepts, each with its digest, encrypted on
// one chain.
std::vector<uint8_t> wellFramed(const uint8_t* data, size_t size)
{
    auto cryptor = YAESCryptorCBC::cryptorWithKey(kKey, 128, nullptr);
    auto sha = YSHA::sha1();
    uint32_t counter = 0;
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at < size) {
        size_t length = (size_t(data[at]) % 16 + 2) * 16;
        ++at;
        if (at + length > size) break;
        std::vector<uint8_t> body(data + at, data + at + length);
        at += length;
        RFBAppleEncryptedPacket::digest(sha.get(), counter++, body.data(), body.size(),
                                        body.data() + body.size() - RFBAppleEncryptedPacket::kDigestSize);
        cryptor->encrypt(body.data(), body.size(), nullptr);
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(length));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t control = data[0];
    std::vector<uint8_t> wire =
        control & 0x80 ? wellFramed(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    YSmartPtr<YData> bytes = YData::dataWithBytes(wire.data(), wire.size());
    // Part of the input arrives as read-ahead handed over at the switch.
    const size_t pending = std::min<size_t>(wire.size(), control & 0x0F);
    auto in = YMake<RFBAppleEncryptedInputStream>(
        YDataInputStream::inputStreamWithBytes(wire.data() + pending, wire.size() - pending).get(),
        YAESCryptorCBC::cryptorWithKey(kKey, 128, nullptr).get(), wire.data(), pending);
    const uint64_t readSize = uint64_t(control & 0x70) * 19 + 1;
    std::vector<uint8_t> buffer(readSize);
    uint64_t total = 0;
    for (int round = 0; round < 100000; ++round) {
        uint64_t count = 0;
        const YResult result = in->read(buffer.data(), readSize, &count);
        check(count <= readSize);
        total += count;
        if (result < 0) break;
    }
    check(total <= wire.size());
    return 0;
}
