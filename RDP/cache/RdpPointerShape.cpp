#include "RDP/cache/RdpPointerShape.h"

#include <cstdlib>
#include <cstring>

namespace {

void rdpPointerShapeCopy(uint8_t** slot, uint32_t* slotLength, const uint8_t* bytes, uint32_t length)
{
    if (!bytes || !length) return;
    auto* copy = static_cast<uint8_t*>(std::malloc(length));
    if (!copy) return;
    std::memcpy(copy, bytes, length);
    std::free(*slot);
    *slot = copy;
    *slotLength = length;
}

uint64_t rdpPointerShapeMaskBytes(uint32_t width, uint32_t height, uint32_t bpp)
{
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 15) / 16) * 2;
    return rowBytes * height;
}

} // namespace

rdpPointerShape::~rdpPointerShape()
{
    std::free(xorMaskData);
    std::free(andMaskData);
}

void rdpPointerShape::setXorMask(const uint8_t* bytes, uint32_t length)
{
    rdpPointerShapeCopy(&xorMaskData, &lengthXorMask, bytes, length);
}

void rdpPointerShape::setAndMask(const uint8_t* bytes, uint32_t length)
{
    rdpPointerShapeCopy(&andMaskData, &lengthAndMask, bytes, length);
}

bool rdpPointerShape::masksFit() const
{
    const uint64_t xorNeeded = rdpPointerShapeMaskBytes(width, height, xorBpp);
    const uint64_t andNeeded = rdpPointerShapeMaskBytes(width, height, 1);
    return lengthXorMask >= xorNeeded && (xorMaskData || xorNeeded == 0) && lengthAndMask >= andNeeded &&
           (andMaskData || andNeeded == 0);
}
