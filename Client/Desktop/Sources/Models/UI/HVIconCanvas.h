#pragma once
// A small square picture drawn in code for the toolbar and sheet icons: RGBA pixels, rows from
// the top, drawing clipped to the square. Template pictures take the appearance's text colour as
// their ink, as the system tints them; the others name every colour they use.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

#include <cstdint>
#include <functional>
#include <span>

class YBitmapGeneric;

struct HVIconCanvas {
    YBitmapGeneric* bitmap;
    int side;
    uint32_t ink;

    void dot(int x, int y, uint32_t rgba) const;
    void fill(int x, int y, int width, int height, uint32_t rgba) const;
    void fill(int x, int y, int width, int height) const { fill(x, y, width, height, ink); }
    // A one-pixel outline of the rectangle.
    void frame(int x, int y, int width, int height) const;
    // A disc, or a ring of one pixel, around the centre.
    void circle(double cx, double cy, double radius, bool filled, uint32_t rgba) const;
    void circle(double cx, double cy, double radius, bool filled) const
    {
        circle(cx, cy, radius, filled, ink);
    }

    // The picture of that side the function draws on a clear square, named; null when no
    // bitmap of that size can be made.
    static YSmartPtr<HVImage> image(const char* name, int side, bool isTemplate,
                                    const std::function<void(const HVIconCanvas&)>& draw);
    // The ink of template pictures on the current appearance (0xRRGGBBAA).
    static uint32_t templateInk();
    // A template picture of a 32-bit bitmap's shape (its alpha; its colours are ignored), inked
    // like the drawn ones and named; the bitmap is tinted in place. Null for another format.
    static YSmartPtr<HVImage> templateImage(const char* name, YBitmap* shape);
};

// A named picture of an icon set and how it is drawn.
struct HVIconDrawing {
    const char* name;
    bool isTemplate;
    void (*draw)(const HVIconCanvas&);

    // The set's picture of the name, drawn at that side; null for a name the set lacks.
    static YSmartPtr<HVImage> imageNamed(const char* name, int side, std::span<const HVIconDrawing> drawings);
};
