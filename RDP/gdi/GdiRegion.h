#pragma once
// Rectangles (inclusive edges) and regions (origin and size), the clipping of a drawing request
// against a context, and the invalid area that records what drawing touched.

#include "RDP/gdi/GdiTypes.h"

GDI_RGN* gdi_CreateRectRgn(int left, int top, int right, int bottom);
GDI_RECT* gdi_CreateRect(int left, int top, int right, int bottom);
void gdi_RectToCRgn(const GDI_RECT* rect, int* x, int* y, int* w, int* h);
void gdi_CRectToCRgn(int left, int top, int right, int bottom, int* x, int* y, int* w, int* h);
void gdi_RgnToRect(const GDI_RGN* rgn, GDI_RECT* rect);
void gdi_CRgnToRect(int x, int y, int w, int h, GDI_RECT* rect);
void gdi_RgnToCRect(const GDI_RGN* rgn, int* left, int* top, int* right, int* bottom);
void gdi_CRgnToCRect(int x, int y, int w, int h, int* left, int* top, int* right, int* bottom);
int gdi_SetRect(GDI_RECT* rect, int left, int top, int right, int bottom);
int gdi_SetRgn(GDI_RGN* rgn, int x, int y, int w, int h);
int gdi_SetRectRgn(GDI_RGN* rgn, int left, int top, int right, int bottom);
int gdi_EqualRgn(const GDI_RGN* a, const GDI_RGN* b);
int gdi_CopyRect(GDI_RECT* dst, const GDI_RECT* src);
int gdi_PtInRect(const GDI_RECT* rect, int x, int y);
int gdi_CopyOverlap(int x, int y, int width, int height, int srcx, int srcy);

int gdi_SetClipRgn(GDI_DC* dc, int x, int y, int w, int h);
GDI_RGN* gdi_GetClipRgn(GDI_DC* dc);
int gdi_SetNullClipRgn(GDI_DC* dc);
// 1 with the request cut to the clip rectangle (a cut left or top edge moves srcx or srcy with
// it); 0 with (0, 0, 1, 1) when nothing of it remains. srcx and srcy may be null.
int gdi_ClipCoords(GDI_DC* dc, int* x, int* y, int* w, int* h, int* srcx, int* srcy);

int gdi_InvalidateRegion(GDI_DC* dc, int x, int y, int w, int h);

GDI_INVALID_AREA* gdi_CreateInvalidArea();
void gdi_FreeInvalidArea(GDI_INVALID_AREA* area);

// The clipping above on 64-bit requests, for callers whose sizes come from inclusive edges
// that may lie anywhere in the 32-bit range.
struct GdiClipRect {
    int64_t x, y, w, h;
};
bool gdi_clip_request(GDI_DC* dc, GdiClipRect& r, int64_t* srcx, int64_t* srcy);
