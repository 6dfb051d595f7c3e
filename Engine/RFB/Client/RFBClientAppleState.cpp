#include "Engine/RFB/Client/RFBClientAppleState.h"

bool RFBClientAppleState::takeDisplayFlag(bool bit)
{
    if (displayFlagKnown_ && bit == displayFlag_) return false;
    displayFlagKnown_ = true;
    displayFlag_ = bit;
    return true;
}
