// Registers the OpenH264 decoder and the encoder over the OpenH264 compression session under the
// abstract video codec names.

#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"
#include "ZoduDideruz/OpenH264/YVTH264Encoder.h"

void halvaneRegisterOpenH264()
{
    YOpenH264Decoder::registerClass();
    YVTH264Encoder::registerClass();
}
