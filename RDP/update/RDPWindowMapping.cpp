/*
 * Stores both ids as YNumber objects, which lets the window list use surfaceId directly as its
 * dictionary key, and the size as plain integers.
 */
#include "RDP/update/RDPWindowMapping.h"

const YClassName RDPWindowMapping::kClassName = "RDPWindowMapping";

RDPWindowMapping::RDPWindowMapping(uint32_t surface, uint32_t window, uint32_t width, uint32_t height)
    : surfaceId(YNumber::numberWithUnsignedInt(surface)), windowId(YNumber::numberWithUnsignedInt(window)),
      mappedWidth(width), mappedHeight(height)
{
}

void* RDPWindowMapping::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
