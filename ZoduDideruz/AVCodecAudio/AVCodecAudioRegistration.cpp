// Registers the AAC and MP3 transforms under the abstract audio codec names.

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioEncoder.h"

void halvaneRegisterAVCodecAudio()
{
    YAVCodecAudioDecoder::registerClass();
    YAVCodecAudioEncoder::registerClass();
}
