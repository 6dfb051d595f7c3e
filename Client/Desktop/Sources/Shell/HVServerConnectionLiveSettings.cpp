// Live settings: each change is written on a copy of the session's settings and applied to the
// running session at once. A change meant for another kind of entry does nothing, silently.

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

const char* const kHVServerConnectionLiveSettingsTag = "ServerConnection";

} // namespace

YSmartPtr<RFBServerSettings> HVServerConnection::liveSettingsCopy(YClassName required) const
{
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    if (!copy || (required && !copy->cast(required))) return nullptr;
    return copy;
}

void HVServerConnection::applyLiveSettings(RFBServerSettings* copy)
{
    if (remoteConnection()) remoteConnection()->applyLiveSettings(copy);
}

void HVServerConnection::setLiveString(YClassName required, const char* format, const char* key, YString* value)
{
    YSmartPtr<RFBServerSettings> copy = liveSettingsCopy(required);
    if (!copy) return;
    YLog(kHVServerConnectionLiveSettingsTag, this, kYLogLevelDebug, format, HVPrintable(value, "NULL"));
    copy->setValueForKey(value, YStr(key).get());
    applyLiveSettings(copy.get());
}

void HVServerConnection::toggleLiveFlag(YClassName required, const char* format, const char* key)
{
    YSmartPtr<RFBServerSettings> copy = liveSettingsCopy(required);
    if (!copy) return;
    YSmartPtr<YString> name = YStr(key);
    const bool value = !copy->boolForKey(name.get());
    YLog(kHVServerConnectionLiveSettingsTag, this, kYLogLevelDebug, format, int(value));
    copy->setBool(value, name.get());
    applyLiveSettings(copy.get());
}

void HVServerConnection::setServerOS(YString* name)
{
    setLiveString(RFBSettings::kClassName, "setting Server OS to %s.", "hostOS", name);
}

void HVServerConnection::setAppleQuality(YString* level)
{
    setLiveString(RFBSettings::kClassName, "setting Apple Quality to %s.", "apple.qualityLevel", level);
}

void HVServerConnection::setRDPScale(YString* profile)
{
    setLiveString(RDPSettings::kClassName, "setting RDP scale to %s.", "rdp.desktopScaleProfile", profile);
}

void HVServerConnection::setVESKQuality(YString* level)
{
    setLiveString(nullptr, "setting VESK Quality to %s.", "hvp.qualityLevel", level);
}

void HVServerConnection::setDisplay(int64_t display)
{
    YSmartPtr<RFBServerSettings> copy = liveSettingsCopy(nullptr);
    if (!copy) return;
    YLog(kHVServerConnectionLiveSettingsTag, this, kYLogLevelDebug, "setting display to %d.", int(display));
    copy->setInt64(display, YStr("displayId").get());
    applyLiveSettings(copy.get());
}

void HVServerConnection::setBPP(int32_t bitsPerPixel)
{
    YSmartPtr<RFBServerSettings> copy = liveSettingsCopy(RFBSettings::kClassName);
    if (!copy) return;
    YLog(kHVServerConnectionLiveSettingsTag, this, kYLogLevelDebug, "setting BPP to %d.", bitsPerPixel);
    copy->setInt(bitsPerPixel, YStr("generic.preferredBpp").get());
    applyLiveSettings(copy.get());
}

void HVServerConnection::setDisplayMode(int64_t display, int64_t modeID)
{
    YSmartPtr<RFBServerSettings> copy = liveSettingsCopy(HVPSettings::kClassName);
    YSmartPtr<YString> key = HVPSettings::displayModeIDKey(display);
    if (!copy || !key) return;
    YLog(kHVServerConnectionLiveSettingsTag, this, kYLogLevelDebug, "setting Display Mode: %d: %lld.", int(display),
         static_cast<long long>(modeID));
    copy->setInt64(modeID, key.get());
    applyLiveSettings(copy.get());
}

void HVServerConnection::toggleAppleServerScaling()
{
    toggleLiveFlag(RFBSettings::kClassName, "setting Apple Server Scaling to %d.", "apple.serverScalingEnabled");
}

void HVServerConnection::toggleHideLocalCursor()
{
    toggleLiveFlag(nullptr, "setting hideLocalCursor to %d.", "hideLocalCursor");
}

void HVServerConnection::toggleAlwaysShowCursor()
{
    toggleLiveFlag(nullptr, "setting alwaysShowCursor to %d.", "alwaysShowCursor");
}

void HVServerConnection::toggleSound()
{
    toggleLiveFlag(HVPSettings::kClassName, "setting sound: %d.", "hvp.enableSound");
}
