/*
 * Paints a label's content in three layers: a transparent base, an optional rounded background and
 * the text. Sizes held in points are multiplied by the contents scale before they reach the
 * canvas, while the rectangle passed in is used as it is.
 */
#include "Engine/ViewerScene/Widgets/HVGLRoundedRectLabel.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YColor.h"

const YClassName HVGLRoundedRectLabel::kClassName = "HVGLRoundedRectLabel";

YSmartPtr<HVGLRoundedRectLabel> HVGLRoundedRectLabel::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLRoundedRectLabel> label = YMake<HVGLRoundedRectLabel>();
    label->setDefaultsFromRenderManager(manager);
    return label;
}

void* HVGLRoundedRectLabel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTextLabel::cast(name);
}

void HVGLRoundedRectLabel::drawContent(YRect rect, YBitmapCanvas* canvas)
{
    if (!canvas) return;
    float scale = appliedContentsScale();
    YRect area = textRect();
    // An all-zero text rectangle means the whole frame. At scale 2 a 100 by 20 frame gives a 200
    // by 40 target.
    YRect target = YEqualRects(area, YRect())
                       ? YRect{0, 0, appliedFrame().width * scale, appliedFrame().height * scale}
                       : YRect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
    canvas->fillWithColor(YColor::clearColor().get());
    YSmartPtr<YColor> fill = backgroundColor();
    if (fill) {
        canvas->setFillColor(fill.get());
        canvas->fillRoundedRect(rect, double(cornerRadius) * double(scale));
    }
    YSmartPtr<YColor> color = textColor();
    // A missing text, font or colour still leaves the background drawn.
    if (!appliedText() || !scaledFont() || !color) return;
    canvas->setFillColor(color.get());
    canvas->setTextColor(color.get());
    canvas->drawText(appliedText(), scaledFont(), textAlignment(), lineBreakMode(), target);
}
