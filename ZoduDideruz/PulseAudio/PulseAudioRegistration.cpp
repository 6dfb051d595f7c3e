// Registers the PulseAudio back ends under the abstract sound device names.

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioIn.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioOut.h"

void halvaneRegisterPulseAudio()
{
    YPulseAudioDevices::registerClass();
    YPulseAudioOut::registerClass();
    YPulseAudioIn::registerClass();
}
