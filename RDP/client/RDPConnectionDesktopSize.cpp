/*
 * Turns size changes into a resize request that stays set, however often nextStep is asked, until
 * the caller reports the send through resizeSent.
 */
#include "RDP/client/RDPConnectionDesktopSize.h"

void RDPConnectionDesktopSize::setScales(double scale, double retinaScale)
{
    scale_ = scale;
    retinaScale_ = retinaScale;
}

void RDPConnectionDesktopSize::propose(int64_t width, int64_t height, bool autofit)
{
    // A size stored by setSize counts too: after setSize(800, 600), proposing 800 by 600 with
    // autofit requests nothing.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (autofit) resizeRequested_ = true;
}

void RDPConnectionDesktopSize::setSize(int64_t width, int64_t height)
{
    width_ = width;
    height_ = height;
}

void RDPConnectionDesktopSize::scaledSize(bool retina, int64_t* width, int64_t* height) const
{
    const double scale = retina ? retinaScale_ : scale_;
    *width = int64_t(double(width_) * scale);
    *height = int64_t(double(height_) * scale);
}

RDPConnectionDesktopSize::ResizeStep RDPConnectionDesktopSize::nextStep(bool channelLoaded)
{
    if (!resizeRequested_) return ResizeStep::kNone;
    if (displayControlReady_ && channelLoaded) return ResizeStep::kSend;
    if (waitLogged_) return ResizeStep::kWait;
    // Set once per request; resizeSent clears it so that the next request can log its wait again.
    waitLogged_ = true;
    return ResizeStep::kWaitLogged;
}

void RDPConnectionDesktopSize::resizeSent()
{
    resizeRequested_ = false;
    waitLogged_ = false;
}
