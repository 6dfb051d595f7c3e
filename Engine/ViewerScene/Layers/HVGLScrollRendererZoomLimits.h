#pragma once
// The scroll renderer's zoom limits, made from the scale that fits the desktop into the view:
// a locked fit holds the zoom at the fit; otherwise the minimum is the fit (capped at one when
// asked and the fit is above one) and the maximum twice the contents scale (the minimum when the
// fit is above that), unless the view set the maximum itself. The zoom follows the fit when
// locked, forced or outside free zoom.

#include <cstdint>
#include <optional>

class HVGLScrollRendererZoomLimits {
public:
    struct Limits {
        float minimum;
        // None keeps the maximum the view set.
        std::optional<float> maximum;
        bool zoomFollowsFit;
    };

    void setFitLocked(bool locked) { fitLocked_ = locked; }
    void setCapMinimumAtOne(bool cap) { capMinimumAtOne_ = cap; }
    bool maximumFromView() const { return maximumFromView_; }
    void setMaximumFromView(bool fromView) { maximumFromView_ = fromView; }
    float lastFitScale() const { return lastFitScale_; }
    void setLastFitScale(float scale) { lastFitScale_ = scale; }
    // True before any fit, or when the zoom is the last fit's.
    bool isAtFit(float zoom) const;

    Limits limits(float fitScale, float contentsScale, bool follow) const;

private:
    bool fitLocked_ = false;
    bool capMinimumAtOne_ = false;
    bool maximumFromView_ = false;
    float lastFitScale_ = 0;
};
