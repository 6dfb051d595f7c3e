#pragma once
// How big an HVP session asks the agent to make its video: whether the agent lets the view
// resize the remote screen, whether the session uses a desktop size of its own (the agent has
// custom modes: the user interface is asked once per connection for the size), and the scale the
// user interface set for the agent's pictures, which shrinks each display's physical size while
// scaling is on (never above 1). The session's mutex guards it.

#include "RizuDuvadudova/YIntSize.h"

class HVRemoteConnectionHVPDesktopSize {
public:
    // A new connection: neither resizable nor of a size of its own until the agent says so; the
    // scale stays.
    void reset();

    void setViewResizable(bool resizable) { viewResizable_ = resizable; }
    bool isViewResizable() const { return viewResizable_; }

    // The agent has custom modes: the session uses a size of its own from now on. True when the
    // user interface is to be asked for it (the first time in a connection).
    bool useCustomSize();
    bool usesCustomSize() const { return useCustomSize_; }

    double serverScale() const { return scale_; }
    // A scale already capped at 1: true when it differs from the one before (or goes back to 1).
    bool takeServerScale(double scale);
    // A display's physical size at the scale, while scaling is on.
    YIntSize scaled(YIntSize physical, bool scalingEnabled) const;

private:
    bool viewResizable_ = false;
    bool useCustomSize_ = false;
    bool sizeAsked_ = false;
    double scale_ = 1.0;
};
