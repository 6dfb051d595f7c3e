#pragma once
// Device contexts and the objects selected into them: bitmaps, pens, brushes, palettes, the
// context's attributes and the conversion of a colour into a pixel value of the context's depth.

#include "RDP/codec/ColorConversion.h"
#include "RDP/gdi/GdiTypes.h"

GDI_DC* gdi_GetDC();
GDI_DC* gdi_CreateDC(CLRCONV* clrconv, int bpp);
GDI_DC* gdi_CreateCompatibleDC(GDI_DC* dc);
int gdi_DeleteDC(GDI_DC* dc);
// The object previously in the slot that obj goes into, or null (nothing changes for null,
// kind 2 or an unknown kind).
GDIOBJECT* gdi_SelectObject(GDI_DC* dc, GDIOBJECT* obj);
int gdi_DeleteObject(GDIOBJECT* obj);

// Adopts pixels (C allocator) without copying.
GDIOBJECT* gdi_CreateBitmap(int width, int height, int bpp, uint8_t* pixels);
GDIOBJECT* gdi_CreateCompatibleBitmap(GDI_DC* dc, int width, int height);

// No bounds checks: callers pass coordinates inside the bitmap.
uint8_t gdi_GetPixel_8bpp(GDI_BITMAP* bmp, int x, int y);
uint16_t gdi_GetPixel_16bpp(GDI_BITMAP* bmp, int x, int y);
uint32_t gdi_GetPixel_32bpp(GDI_BITMAP* bmp, int x, int y);
void gdi_SetPixel_8bpp(GDI_BITMAP* bmp, int x, int y, uint8_t value);
void gdi_SetPixel_16bpp(GDI_BITMAP* bmp, int x, int y, uint16_t value);
void gdi_SetPixel_32bpp(GDI_BITMAP* bmp, int x, int y, uint32_t value);
uint8_t* gdi_GetPointer_8bpp(GDI_BITMAP* bmp, int x, int y);
uint8_t* gdi_GetPointer_16bpp(GDI_BITMAP* bmp, int x, int y);
uint8_t* gdi_GetPointer_32bpp(GDI_BITMAP* bmp, int x, int y);
// The 32-bit little-endian word starting at (x, y); bytes past the end of the surface read as 0.
GDI_COLOR gdi_GetPixel(GDI_DC* dc, int x, int y);

GDIOBJECT* gdi_CreatePen(int style, int width, GDI_COLOR color);
GDI_COLOR gdi_GetPenColor(GDI_PEN* pen);
GDI_BRUSH* gdi_CreateSolidBrush(GDI_COLOR color);
GDIOBJECT* gdi_CreatePatternBrush(GDI_BITMAP* pattern);
GDIOBJECT* gdi_CreateHatchBrush(GDI_BITMAP* pattern);

int gdi_GetROP2(GDI_DC* dc);
int gdi_SetROP2(GDI_DC* dc, int rop2);
GDI_COLOR gdi_GetBkColor(GDI_DC* dc);
GDI_COLOR gdi_SetBkColor(GDI_DC* dc, GDI_COLOR color);
int gdi_GetBkMode(GDI_DC* dc);
int gdi_SetBkMode(GDI_DC* dc, int mode);
GDI_COLOR gdi_SetTextColor(GDI_DC* dc, GDI_COLOR color);

uint32_t gdi_get_color_32bpp(GDI_DC* dc, GDI_COLOR color);
uint16_t gdi_get_color_16bpp(GDI_DC* dc, GDI_COLOR color);
uint8_t gdi_get_color_8bpp(GDI_DC* dc, GDI_COLOR color);

GDI_PALETTE* gdi_CreatePalette(GDI_PALETTE* source);
// Built on the first call, kept for the life of the process.
GDI_PALETTE* gdi_GetSystemPalette();
// The same palette, new on every call; the caller frees it like a created palette.
GDI_PALETTE* gdi_CreateSystemPalette();
void gdi_FreePalette(GDI_PALETTE* palette);
