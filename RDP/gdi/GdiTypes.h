#pragma once
// The records of the software GDI: pixel surfaces, device contexts, pens, brushes, rectangles,
// regions, palettes and the invalid area. Plain records from the C allocator, owned as the
// functions creating them say; no locking (one session thread draws).

#include <cstdint>

typedef uint32_t GDI_COLOR; // 0x00RRGGBB

enum : uint8_t {
    GDIOBJECT_BITMAP = 0,
    GDIOBJECT_PEN = 1,
    GDIOBJECT_PALETTE = 2,
    GDIOBJECT_BRUSH = 3,
    GDIOBJECT_REGION = 4,
};

enum : int32_t {
    GDI_BS_SOLID = 0,
    GDI_BS_NULL = 1,
    GDI_BS_HATCHED = 2,
    GDI_BS_PATTERN = 3,
};

struct GDIOBJECT {
    uint8_t object_kind;
};

struct GDI_BITMAP : GDIOBJECT {
    int32_t pixel_bytes;
    int32_t pixel_bits;
    int32_t width;
    int32_t height;
    int32_t row_bytes;
    uint8_t* pixels;
};

struct GDI_PEN : GDIOBJECT {
    int32_t pen_style;
    int32_t pen_width;
    int32_t cur_x;
    int32_t cur_y;
    GDI_COLOR line_color;
};

struct GDI_BRUSH : GDIOBJECT {
    int32_t brush_style;
    GDI_BITMAP* pattern_bitmap;
    GDI_COLOR fill_color;
};

struct GDI_RGN : GDIOBJECT {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t empty;
};

struct GDI_RECT : GDIOBJECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct _GDI_POINT {
    int32_t x;
    int32_t y;
};

struct GDI_PALETTE {
    uint16_t entry_count;
    uint8_t* entries; // entry_count × (red, green, blue)
};

struct GDI_INVALID_AREA {
    int32_t slots;
    int32_t used;
    GDI_RGN* bounds;
    GDI_RGN* rect_list;
};

struct GDI_DC {
    GDIOBJECT* surface;
    int32_t pixel_bytes;
    int32_t pixel_bits;
    GDI_COLOR background;
    GDI_COLOR foreground;
    GDI_BRUSH* fill_brush;
    GDI_RGN* clip_region;
    GDI_PEN* line_pen;
    GDI_INVALID_AREA* invalid_area;
    int32_t line_rop;
    int32_t background_mode;
    int32_t alpha_mode;
    int32_t swap_red_blue;
    int32_t rgb555;
};
