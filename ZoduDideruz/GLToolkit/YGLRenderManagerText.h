#pragma once
// A render manager's text measuring, in pixels: with a bitmap through its drawing interface,
// else through a 1 × 1 scratch bitmap made on first use; nothing (zero, empty) without a drawing
// interface, text or font. The manager's mutex guards it.

#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSize.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YBitmap;
class YFont;
class YString;

class YGLRenderManagerText {
public:
    YGLRenderManagerText();
    ~YGLRenderManagerText();

    YBitmap* scratchBitmap();
    void release();
    YSize size(const YString* text, const YFont* font, YBitmap* bitmap, int32_t lineBreakMode,
               double maxWidth, double maxHeight);
    YRect imageBounds(const YString* text, const YFont* font, YBitmap* bitmap);
    // The font itself when contentsScale × textScale is exactly 1, else the same face at its
    // size times that product; null for null.
    static YSmartPtr<YFont> scaledFont(const YFont* font, float contentsScale, float textScale);
    // Whether a scaled font still fits the scales: same name and style, size within 0.1.
    static bool fontMatchesScale(const YFont* scaled, const YFont* font, float contentsScale,
                                 float textScale);
    void glyphWidths(const YString* text, const YFont* font, YTRawArray<double>& widths, YBitmap* bitmap);

private:
    YSmartPtr<YBitmap> scratchBitmap_;
};
