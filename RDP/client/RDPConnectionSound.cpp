/*
 * Turns the entry's "rdp.redirectSound" value into sound flags on the client settings and a
 * quality mode for the rdpsnd plugin. loadSoundPlugin writes the flags that setUpAudioSession
 * reads, so it has to run first. loadSoundCompanion looks at the plugins already loaded, so it
 * belongs after the others.
 */
#include "RDP/channels/rdpsndPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/update/RdpSettings.h"

#include "Engine/ServerList/RDPSettings.h"
#include "ZoduDideruz/AppServices/YDeviceAudioSession.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kRDPConnectionSoundTag = "RDPConnection";

// The values of "rdp.redirectSound" that play here, with their quality modes.
struct RDPConnectionSoundRule {
    const char* value;
    int32_t qualityMode;
};
constexpr RDPConnectionSoundRule kRDPConnectionSoundRules[] = {
    {"rdp.redirectSoundQualityHigh", 2},
    {"rdp.redirectSoundQualityMedium", 1},
    {"rdp.redirectSoundQualityDynamic", 0},
};

} // namespace

int32_t RDPConnection::applySoundRule(const YString* value, rdpClientSettings* settings)
{
    // Clearing all three first drops what an earlier call left, and also a recording flag set
    // before this call.
    settings->soundOnServer = false;
    settings->soundPlayback = false;
    settings->soundRecording = false;
    if (value && value->isEqual(YStr("rdp.redirectSoundNone").get())) return -1;
    if (value && value->isEqual(YStr("rdp.redirectSoundPlayOnComputer").get())) {
        settings->soundOnServer = true;
        return 2;
    }
    for (const RDPConnectionSoundRule& rule : kRDPConnectionSoundRules) {
        if (!value || !value->isEqual(YStr(rule.value).get())) continue;
        settings->soundPlayback = true;
        return rule.qualityMode;
    }
    // A null or unknown value ends here: mode 2 with all three flags false.
    return 2;
}

int32_t RDPConnection::audioSessionMode(bool playback, bool capture)
{
    // Tested before playback alone, which would otherwise answer 2 and lose the capture half.
    if (playback && capture) return 4;
    if (playback) return 2;
    return capture ? 3 : 0;
}

void RDPConnection::loadSoundPlugin(rdpClientSettings* settings)
{
    RDPSettings* entry = rdpSettings();
    YSmartPtr<YString> value = entry ? entry->stringForKey(YStr("rdp.redirectSound").get()) : nullptr;
    const int32_t qualityMode = applySoundRule(value.get(), settings);
    // Mode 0 is a real mode and still loads the plugin; only the -1 of "rdp.redirectSoundNone"
    // skips it.
    if (qualityMode >= 0) attempt_.channels()->loadPlugin(settings, YMake<rdpsndPlugin>(uint16_t(qualityMode)).get());
}

void RDPConnection::setUpAudioSession(const rdpClientSettings* settings) const
{
    const int32_t mode = audioSessionMode(settings->soundPlayback, settings->soundRecording);
    if (mode == 0) return;
    YSmartPtr<YDeviceAudioSession> session = YDeviceAudioSession::sharedSession();
    // A failure is only logged, so the caller carries on without the mode.
    if (!session || session->setMode(mode, 0) < 0)
        YLog(kRDPConnectionSoundTag, this, kYLogLevelInfo, "cannot setup proper play/record audiosession");
}

void RDPConnection::loadSoundCompanion(rdpClientSettings* settings)
{
    // With "rdp.redirectSoundNone" and rdpdr loaded, rdpsnd is still added here at mode 0, while
    // the sound flags stay false.
    if (!attempt_.channels()->pluginWithName("rdpdr") || attempt_.channels()->pluginWithName("rdpsnd")) return;
    attempt_.channels()->loadPlugin(settings, YMake<rdpsndPlugin>(uint16_t(0)).get());
}
