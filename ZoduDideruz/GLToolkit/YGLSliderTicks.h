#pragma once
// The strip of tick marks over a ticked slider's track: one vertical line per position of its
// parent, drawn into its own bitmap with the parent's tick colour and width whenever the parent
// marks it. Marks start half a thumb in and end half a thumb before the far edge, each on a whole
// pixel (a pixel centre for an odd line width). One position draws its one mark at the start.

#include "ZoduDideruz/GLToolkit/YGLLayer.h"

#include <vector>

class YGLSliderTicks : public YGLLayer {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLSliderTicks> create(YGLRenderManager* manager);
    YGLSliderTicks() = default;
    void* cast(YClassName name) const override;

    void drawContent(YRect rect, YBitmapCanvas* canvas) override;
    // Draw again at the next prepare pass.
    void redraw() { markDirty(); }

    // The x of each mark on a canvas this many pixels wide, for a line this many pixels wide,
    // at the contents scale with a thumb this many points wide.
    static std::vector<double> markPositions(double width, int32_t positions, double scale, double thumbWidth,
                                             double lineWidth);
};
