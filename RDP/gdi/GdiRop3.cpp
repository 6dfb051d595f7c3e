#include "RDP/gdi/GdiRop3.h"

#include "RDP/gdi/GdiBitBlt.h"

#include <array>

namespace {

// The operations the drawing families carry out, with their full codes. Any other index keeps
// its index with an encoding of 0, a code no family knows, so such an order draws nothing.
constexpr uint32_t kGdiRop3Known[] = {
    GDI_BLACKNESS, GDI_SPna,    GDI_DSon,      GDI_DSna,     GDI_NOTSRCCOPY, GDI_SRCERASE,    GDI_DSTINVERT,
    GDI_PATINVERT, GDI_SRCINVERT, GDI_DSPxxn,  GDI_SRCAND,   GDI_DPa,        GDI_PDxn,        GDI_SPDSxax,
    GDI_PSDPxax,   GDI_MERGEPAINT, GDI_MERGECOPY, GDI_SRCCOPY, GDI_DSPDxax,   GDI_SRCPAINT,    GDI_PATCOPY,
    GDI_PATPAINT,  GDI_WHITENESS,
};

constexpr std::array<uint32_t, 256> gdiRop3Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) table[i] = i << 16;
    for (uint32_t code : kGdiRop3Known) table[(code >> 16) & 0xFF] = code;
    return table;
}

constexpr std::array<uint32_t, 256> kGdiRop3Table = gdiRop3Table();

} // namespace

uint32_t gdi_rop3_code(uint8_t index)
{
    return kGdiRop3Table[index];
}
