/*
 * Defines the name by which a cast asks for MVideoOut.
 */
#include "Engine/HVP/Client/VideoClient/MVideoOut.h"

const YClassName MVideoOut::kClassName = "MVideoOut";
