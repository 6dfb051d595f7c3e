// Fuzzes the decrypting input stream. The first byte picks the read size and the form of the
// rest: taken as ciphertext as it is, or encrypted first (so the input controls the decrypted
// packet lengths). The stream must deliver at most what was asked, never crash or overread,
// and end with the source's end or a failure.

#include "ZoduDideruz/CryptStream/YCryptInputStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <cstdint>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t control = data[0];
    std::vector<uint8_t> body(data + 1, data + size);
    if (control & 0x80) {
        body.resize(body.size() & ~size_t(15));
        if (!body.empty())
            YAESCryptorCBC::cryptorWithKey(kKey, 128, nullptr)->encrypt(body.data(), body.size(), nullptr);
    }
    YSmartPtr<YData> ciphertext = YData::dataWithBytes(body.data(), body.size());
    YSmartPtr<YCryptInputStream> in =
        YMake<YCryptInputStream>(YDataInputStream::inputStreamWithData(ciphertext));
    check(in->setKey(YData::dataWithBytes(kKey, 16)) == 0);
    const uint64_t readSize = uint64_t(control & 0x7F) * 37 + 1;
    std::vector<uint8_t> buffer(readSize);
    uint64_t total = 0;
    for (int round = 0; round < 100000; ++round) {
        uint64_t count = 0;
        const YResult result = in->read(buffer.data(), readSize, &count);
        check(count <= readSize);
        total += count;
        if (result < 0) break;
    }
    check(total <= body.size());
    return 0;
}
