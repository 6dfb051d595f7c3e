/*
 * Frees a glyph's row buffer when the glyph is destroyed; null is fine.
 */
#include "RDP/cache/RdpGlyphObject.h"

#include <cstdlib>

rdpGlyphObject::~rdpGlyphObject()
{
    std::free(aj);
}
