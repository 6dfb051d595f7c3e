/*
 * Works out where a ticked slider's marks go and strokes them into the layer's bitmap. drawContent
 * reads the applied tick width, colour, step count and contents scale from the parent, turns
 * points into pixels and draws one line at each x that markPositions returns. The layer keeps no
 * copy of these values.
 */
#include "ZoduDideruz/GLToolkit/YGLSliderTicks.h"

#include "ZoduDideruz/GLToolkit/YGLTickedSlider.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <cmath>

const YClassName YGLSliderTicks::kClassName = "YGLSliderTicks";

YSmartPtr<YGLSliderTicks> YGLSliderTicks::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLSliderTicks> ticks = YMake<YGLSliderTicks>();
    ticks->setDefaultsFromRenderManager(manager);
    return ticks;
}

void* YGLSliderTicks::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayer::cast(name);
}

std::vector<double> YGLSliderTicks::markPositions(double width, int32_t positions, double scale, double thumbWidth,
                                                  double lineWidth)
{
    std::vector<double> marks;
    if (positions <= 0) return marks;
    // A line of odd width is centred on half a pixel to cover whole pixels: width 1 at x 20.5
    // fills pixel 20.
    const double half = (int64_t(std::trunc(lineWidth)) % 2 != 0) ? 0.5 : 0.0;
    // Width 200, scale 2, a 20 point thumb, 5 positions and line width 1 give track 160, start 20
    // and marks at 20.5, 60.5, 100.5, 140.5 and 180.5.
    const double track = width - scale * thumbWidth;
    const double start = std::trunc(scale * thumbWidth / 2);
    for (int32_t i = 0; i < positions; ++i) {
        // One position has no spacing: its mark sits at the start of the track.
        const double along = positions > 1 ? std::round(track * double(i) / double(positions - 1)) : 0.0;
        marks.push_back(along + start + half);
    }
    return marks;
}

void YGLSliderTicks::drawContent(YRect rect, YBitmapCanvas* canvas)
{
    YSmartPtr<YGLSceneObject> owner = parent();
    YGLTickedSlider* slider = YCastPtr<YGLTickedSlider>(owner.get());
    // Under another kind of parent the canvas is left as it is, not even cleared.
    if (!slider || !canvas) return;
    const double scale = slider->appliedContentsScale();
    const double lineWidth = double(slider->appliedTickWidth()) * scale;
    canvas->fillWithColor(YColor::clearColor().get());
    canvas->setLineWidth(float(lineWidth));
    canvas->setStrokeColor(slider->appliedTickColor());
    const double thumbWidth = slider->thumb() ? double(slider->thumb()->scaledBitmapSize().width) : 0.0;
    for (double x : markPositions(rect.width, slider->appliedNumberOfSteps(), scale, thumbWidth, lineWidth))
        canvas->drawLine(x, -1.0, x, rect.height);
}
