#include "Engine/RFB/Session/RFBConnectionUpdates.h"

void RFBConnectionUpdates::resetForConnect(bool reconnecting, bool scaleAgain)
{
    scale_.setActive(false);
    requests_.setContinuous(false);
    if (reconnecting) {
        scale_.forgetPending();
        if (scaleAgain) scale_.schedule();
    }
    picture_.setFirstFrameDone(false);
    requests_.resetForConnect();
}

bool RFBConnectionUpdates::isFullUpdateDue() const
{
    return requests_.isFullUpdateNeeded() && !scale_.isActive() && !requests_.isAnyUnanswered();
}

bool RFBConnectionUpdates::mayRequest() const
{
    return !requests_.isContinuous() && !scale_.isActive() && !requests_.isAnyUnanswered();
}

bool RFBConnectionUpdates::mayRequestAhead() const
{
    return picture_.isFirstFrameDone() && mayRequest() && !scale_.isPending() &&
           !requests_.isFullUpdateNeeded();
}

bool RFBConnectionUpdates::mayTurnContinuousOn() const
{
    return !scale_.isActive() && !requests_.isContinuous() && picture_.isFirstFrameDone();
}

void RFBConnectionUpdates::noDataAfter(double now, double age)
{
    if (!requests_.isContinuous() || !picture_.isFirstFrameDone()) requests_.stopAwaitingAfter(now, age);
}
