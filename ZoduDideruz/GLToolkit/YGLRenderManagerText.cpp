#include "ZoduDideruz/GLToolkit/YGLRenderManagerText.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"

namespace {

// Runs one measurement on a bitmap's drawing interface between the bitmap's drawing hooks.
template <typename Measure> void measureOnBitmap(YBitmap* target, Measure measure)
{
    target->beginDrawing();
    measure(*YBitmapCanvas::create(target));
    target->endDrawing();
}

} // namespace

YGLRenderManagerText::YGLRenderManagerText() = default;
YGLRenderManagerText::~YGLRenderManagerText() = default;

YBitmap* YGLRenderManagerText::scratchBitmap()
{
    if (!scratchBitmap_) {
        scratchBitmap_ = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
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
