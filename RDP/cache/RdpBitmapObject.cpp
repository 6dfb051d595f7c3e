/*
 * Stores a bitmap's placement and size as given and frees its pixels with std::free, so data must
 * come from malloc or be null.
 */
#include "RDP/cache/RdpBitmapObject.h"

#include <cstdlib>

rdpBitmapObject::~rdpBitmapObject()
{
    std::free(data);
}

bool rdpBitmapObject::paintDirect(rdpInstanceContext*, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, bool)
{
    return false;
}

void rdpBitmapObject::setRectangle(uint32_t l, uint32_t t, uint32_t r, uint32_t b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void rdpBitmapObject::setDimensions(uint32_t w, uint32_t h)
{
    width = w;
    height = h;
}
