// Registers the OpenH264 decoder under the abstract video codec name.

#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

void halvaneRegisterOpenH264()
{
    YOpenH264Decoder::registerClass();
}
