/*
 * Measures text by drawing-interface calls on a bitmap and picks fonts for a given scale. The
 * three measuring methods use the caller's bitmap or else a shared 1 × 1 scratch bitmap, and wrap
 * the call in beginDrawing() and endDrawing(). If no bitmap can be had, the result keeps its
 * initial value. The two font functions use no state and pair up: one makes a scaled font, the
 * other tells whether it still fits.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerText.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"

#include <cmath>

namespace {

// Runs one measurement on a bitmap's drawing interface between the bitmap's drawing hooks.
template <typename Measure> void measureOnBitmap(YBitmap* target, Measure measure)
{
    target->beginDrawing();
    measure(*YBitmapCanvas::create(target));
    target->endDrawing();
}

} // namespace

// Defined here, where YBitmap is a complete type; the header only forward-declares it.
YGLRenderManagerText::YGLRenderManagerText() = default;
YGLRenderManagerText::~YGLRenderManagerText() = default;

void YGLRenderManagerText::release()
{
    scratchBitmap_ = nullptr;
}

YBitmap* YGLRenderManagerText::scratchBitmap()
{
    if (!scratchBitmap_) {
        scratchBitmap_ = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
        // If creation fails the member stays null, so the next call tries again.
        if (scratchBitmap_) scratchBitmap_->setSize(1, 1);
    }
    return scratchBitmap_.get();
}

YSize YGLRenderManagerText::size(const YString* text, const YFont* font, YBitmap* bitmap,
                                 int32_t lineBreakMode, double maxWidth, double maxHeight)
{
    YBitmap* target = bitmap ? bitmap : scratchBitmap();
    YSize size{0, 0};
    if (target)
        measureOnBitmap(target, [&](YBitmapCanvas& canvas) {
            size = canvas.sizeOfText(text, font, lineBreakMode, YSize{maxWidth, maxHeight});
        });
    return size;
}

YRect YGLRenderManagerText::imageBounds(const YString* text, const YFont* font, YBitmap* bitmap)
{
    YBitmap* target = bitmap ? bitmap : scratchBitmap();
    YRect bounds{};
    if (target)
        measureOnBitmap(target,
                        [&](YBitmapCanvas& canvas) { bounds = canvas.imageBoundsOfText(text, font); });
    return bounds;
}

void YGLRenderManagerText::glyphWidths(const YString* text, const YFont* font, YTRawArray<double>& widths,
                                       YBitmap* bitmap)
{
    YBitmap* target = bitmap ? bitmap : scratchBitmap();
    if (target)
        measureOnBitmap(target, [&](YBitmapCanvas& canvas) { canvas.glyphAdvances(text, font, widths); });
}

YSmartPtr<YFont> YGLRenderManagerText::scaledFont(const YFont* font, float contentsScale, float textScale)
{
    if (!font) return nullptr;
    float factor = contentsScale * textScale;
    // Hands out the caller's own font, not a copy, so it must not be modified through the result.
    // Scales of 2 and 0.5 also end here.
    if (factor == 1.0f) return YSmartPtr<YFont>(const_cast<YFont*>(font));
    return YFont::fontWithFont(font, font->pointSize() * factor);
}

bool YGLRenderManagerText::fontMatchesScale(const YFont* scaled, const YFont* font, float contentsScale,
                                            float textScale)
{
    // Two missing fonts match; one missing font does not.
    if (!scaled || !font) return !scaled && !font;
    YSmartPtr<YString> a = scaled->fontName();
    YSmartPtr<YString> b = font->fontName();
    bool sameName = (!a && !b) || (a && b && a->isEqual(b.get()));
    if (!sameName || scaled->style() != font->style() || scaled->isMonospaced() != font->isMonospaced())
        return false;
    // A 12 point font at scales 2 and 1 needs 24, so 24.05 still fits and 24.2 does not.
    return std::fabs(scaled->pointSize() - font->pointSize() * contentsScale * textScale) < 0.1f;
}
