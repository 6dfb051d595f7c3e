// Fuzzes inflate: the first byte picks the mode, the rest is the compressed body. The one-shot
// helper and the inflating stream (in small reads over a source that hands out small pieces)
// must fail cleanly on corrupt input, stop at their caps and give the same bytes on valid input.

#include "ZoduDideruz/ZLib/YGUnZipStream.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

constexpr uint64_t kCap = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int32_t mode = data[0] % 3;
    std::vector<uint8_t> body(data + 1, data + size);
    YSmartPtr<YData> input = YData::dataWithBytes(body.data(), body.size());
    YSmartPtr<YMutableData> whole = YZLibHelper::decompressData(input, mode, kCap);
    check(!whole || whole->length() <= kCap);

    YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(mode);
    stream->setSourceStream(YDataInputStream::inputStreamWithData(input));
    if (data[0] & 0x80) stream->setCompressedLength(int32_t(body.size()));
    std::vector<uint8_t> out;
    uint8_t buffer[509];
    YResult result = 0;
    // A read may end the stream with nothing in it; the next then answers the end.
    int emptyReads = 0;
    while (out.size() <= kCap) {
        uint64_t count = 0;
        result = stream->read(buffer, sizeof buffer, &count);
        check(count <= sizeof buffer);
        out.insert(out.end(), buffer, buffer + count);
        if (result < 0 || (count == 0 && ++emptyReads > 2)) break;
    }
    // What the one-shot helper inflates, the stream gives too, in full and then its end (bytes
    // that come with the source's end included, every gzip member included).
    if (whole && whole->length() < kCap) {
        check(out.size() == whole->length() && result == kYResultEOF);
        check(out.empty() || std::memcmp(out.data(), whole->bytes(), out.size()) == 0);
    }
    return 0;
}
