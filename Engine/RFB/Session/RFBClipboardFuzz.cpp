// Fuzzes the provide payload parser: the first byte picks the format bits, the rest is the
// compressed payload, followed in the stream by a marker that must be the next thing read.
// Bounded memory, no overread, and exactly the payload consumed whatever it holds.

#include "Engine/RFB/Session/RFBClipboard.h"

#include "RizuDuvadudova/YDataInputStream.h"

#include <cstdint>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    uint32_t flags = RFBClipboard::kActionProvide | (data[0] & 0x1F);
    std::vector<uint8_t> stream(data + 1, data + size);
    stream.push_back(0xA5);
    auto input = YDataInputStream::inputStreamWithBytes(stream.data(), stream.size());
    input->setTimeout(0.01);
    auto clipboard = YMake<RFBClipboard>();
    clipboard->setFromProvidePayload(flags, input.get(), uint32_t(size - 1));
    uint8_t marker = 0;
    uint64_t count = 0;
    input->readFully(&marker, 1, &count);
    check(count == 1 && marker == 0xA5);
    return 0;
}
