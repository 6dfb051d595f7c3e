/*
 * Makes the YVS decoder known to the class factory through its registerClass.
 */
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"

void halvaneRegisterHVPCodecs()
{
    HVPYVSDecoder::registerClass();
}
