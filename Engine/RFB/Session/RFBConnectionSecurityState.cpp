/*
 * Derives input encryption from the chosen type; the initial -1 gives false.
 */
#include "Engine/RFB/Session/RFBConnectionSecurityState.h"

bool RFBConnectionSecurityState::isInputEncrypted() const
{
    return chosenType_ == 30 || chosenType_ == 32;
}
