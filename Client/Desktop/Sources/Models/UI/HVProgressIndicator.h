#pragma once
// The spinner role (a progress indicator of the spinning style): twelve spokes round the centre,
// the brightest one stepping on while it animates. Not shown while stopped unless told to be; a
// small one is 16 points square. It draws itself, so both toolkits show the same picture.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class YTimer;

class HVProgressIndicator : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kSmallSide = 16;
    static constexpr int kSpokes = 12;

    HVProgressIndicator();
    ~HVProgressIndicator() override;
    void* cast(YClassName name) const override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    void setDisplayedWhenStopped(bool displayed);
    bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
    // The spoke drawn brightest; it steps on with each tick of the animation.
    int phase() const { return phase_; }
    void advance();

    YSize intrinsicContentSize() const override { return YSize{kSmallSide, kSmallSide}; }
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    void tick(YTimer* timer);
    void updateShown();

    bool animating_ = false;
    bool displayedWhenStopped_ = false;
    int phase_ = 0;
    YSmartPtr<YTimer> timer_;
};
