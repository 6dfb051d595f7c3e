#include "Engine/RFB/Session/RFBConnectionUserWaits.h"

void RFBConnectionUserWaits::answer(Wait wait)
{
    State& state = waits_[index(wait)];
    if (state.armed) state.answered = true;
}

void RFBConnectionUserWaits::answerContinue()
{
    for (Wait wait : {Wait::AuthContinue, Wait::FrameContinue, Wait::SessionSelect})
        answer(wait);
}
