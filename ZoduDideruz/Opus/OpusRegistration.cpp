// Registers the Opus decoder and encoder under the abstract audio codec names.

#include "ZoduDideruz/Opus/YOpusDecoder.h"
#include "ZoduDideruz/Opus/YOpusEncoder.h"

void halvaneRegisterOpus()
{
    YOpusDecoder::registerClass();
    YOpusEncoder::registerClass();
}
