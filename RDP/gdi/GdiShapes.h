#pragma once
// One-pixel lines with the context's binary raster operation, polylines, solid rectangle fills
// and the ellipse outline, in the family of the destination's depth.

#include "RDP/gdi/GdiTypes.h"

enum : int32_t {
    GDI_R2_BLACK = 1,
    GDI_R2_NOT = 6,
    GDI_R2_COPYPEN = 13,
    GDI_R2_MERGENOTPEN = 14,
    GDI_R2_WHITE = 16,
};

// Line ends and ellipse boxes further out than this are refused: a walk from there could run
// for billions of steps before reaching any surface a session draws on.
constexpr int kGdiCoordinateLimit = 1 << 20;

int gdi_MoveToEx(GDI_DC* dc, int x, int y, _GDI_POINT* previous);
int gdi_LineTo(GDI_DC* dc, int x, int y);
int LineTo_32bpp(GDI_DC* dc, int x, int y);
int LineTo_16bpp(GDI_DC* dc, int x, int y);
int LineTo_8bpp(GDI_DC* dc, int x, int y);
int gdi_PolylineTo(GDI_DC* dc, _GDI_POINT* points, int count);
int gdi_Polyline(GDI_DC* dc, _GDI_POINT* points, int count);
int gdi_PolyPolyline(GDI_DC* dc, _GDI_POINT* points, int* counts, int n);

int gdi_FillRect(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush);
int FillRect_32bpp(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush);
int FillRect_16bpp(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush);
int FillRect_8bpp(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush);

int gdi_Ellipse(GDI_DC* dc, int left, int top, int right, int bottom);
int gdi_Polygon(GDI_DC* dc, _GDI_POINT* points, int count);
int gdi_PolyPolygon(GDI_DC* dc, _GDI_POINT* points, int* counts, int n);
int gdi_Rectangle(GDI_DC* dc, int left, int top, int right, int bottom);
