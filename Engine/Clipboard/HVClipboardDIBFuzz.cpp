// Fuzzes the DIB conversion. The first 8 bytes describe a header (16-bit signed width and
// height, bit count, compression; the last byte's low bit passes the input on unchanged
// instead), the rest are masks and pixels. A PNG made from a DIB must decode to the DIB's size,
// and the DIB made back from it must hold 4 bytes a pixel.

#include "Engine/Clipboard/HVClipboard.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

std::vector<uint8_t> dibOf(const uint8_t* data, size_t size)
{
    if (size < 8 || (data[7] & 1)) return std::vector<uint8_t>(data, data + size);
    int32_t width = int16_t(data[0] | data[1] << 8);
    int32_t height = int16_t(data[2] | data[3] << 8);
    uint16_t bits = uint16_t(data[4] | data[5] << 8);
    uint32_t compression = data[6] % 5;
    std::vector<uint8_t> dib(40, 0);
    dib[0] = 40;
    std::memcpy(&dib[4], &width, 4);
    std::memcpy(&dib[8], &height, 4);
    dib[12] = 1;
    std::memcpy(&dib[14], &bits, 2);
    std::memcpy(&dib[16], &compression, 4);
    dib.insert(dib.end(), data + 8, data + size);
    return dib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = dibOf(data, size);
    YSmartPtr<YData> png = HVClipboard::dibToPNG(YData::dataWithBytes(bytes.data(), bytes.size()).get());
    if (!png) return 0;
    auto bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    check(YImageDecoder::decodeImage(png.get(), bitmap.get()) == kYResultOK);
    int32_t width = 0;
    std::memcpy(&width, &bytes[4], 4);
    check(bitmap->size().width == width);

    auto clipboard = YMake<HVClipboard>();
    clipboard->setPNG(png.get());
    YSmartPtr<YData> made = clipboard->dib();
    check(made && made->length() == 40 + uint64_t(bitmap->size().width) * bitmap->size().height * 4);
    return 0;
}
