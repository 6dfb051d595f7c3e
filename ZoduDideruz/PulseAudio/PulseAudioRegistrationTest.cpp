/*
 * Creates the sound device list, output and input through their abstract classes, and passes only
 * if each object casts to its PulseAudio class.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioIn.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioOut.h"

#include <gtest/gtest.h>

TEST(PulseAudioRegistration, AbstractNamesFindTheBackEnds)
{
    EXPECT_TRUE(YCast<YPulseAudioDevices>(YAudioDevices::create().get()));
    EXPECT_TRUE(YCast<YPulseAudioOut>(YAudioOut::create().get()));
    EXPECT_TRUE(YCast<YPulseAudioIn>(YAudioIn::create().get()));
}
