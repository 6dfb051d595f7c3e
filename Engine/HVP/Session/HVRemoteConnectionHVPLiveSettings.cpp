// Settings the user changes in a running HVP session's panel: each changed value is stored in
// the session's copy and acts at once on the channels that exist; the user interface hears once
// when something it shows changed.

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>
#include <string>

namespace {

constexpr const char* kHVPLiveSettingsTag = "HVRemoteConnHVP";

bool HVPLiveSettingsSame(const YObject* a, const YObject* b)
{
    if (!a || !b) return a == b;
    return a->isEqual(b);
}

// Stores the new value of the key when it differs from the current one; true when it did.
bool HVPLiveSettingsTake(HVPSettings* current, HVPSettings* changed, const char* key)
{
    YSmartPtr<YString> name = YStr(key);
    YSmartPtr<YObject> now = current->valueForKey(name.get());
    YSmartPtr<YObject> wanted = changed->valueForKey(name.get());
    if (HVPLiveSettingsSame(now.get(), wanted.get())) return false;
    current->setValueForKey(wanted.get(), name.get());
    return true;
}

} // namespace

void HVRemoteConnectionHVP::applyLiveSettings(RFBServerSettings* settings)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVPSettings* changed = YCast<HVPSettings>(static_cast<YObject*>(settings)).get();
    HVPSettings* current = hvp();
    if (!changed || !current) return;
    YLog(kHVPLiveSettingsTag, this, kYLogLevelDebug, "applyLiveSettings.");
    bool anyChange = applyClipboardSettings(current, changed);
    if (HVPLiveSettingsTake(current, changed, "hvp.qualityLevel")) {
        startVideo();
        anyChange = true;
    }
    const bool displayChange = HVPLiveSettingsTake(current, changed, "hvp.activeDisplayID");
    const bool scalingChange = HVPLiveSettingsTake(current, changed, "hvp.enableScaling");
    anyChange = displayChange || scalingChange || anyChange;
    anyChange = HVPLiveSettingsTake(current, changed, "hideLocalCursor") || anyChange;
    anyChange = HVPLiveSettingsTake(current, changed, "alwaysShowCursor") || anyChange;
    // Kept for later starts; nothing shown depends on it.
    HVPLiveSettingsTake(current, changed, "generic.appSpecificSettings");
    applyDisplayModes(current, changed);
    applySound(current, changed);
    if (anyChange) fire(onSettingsChanged);
    if (displayChange) publishDisplayList();
    if (displayChange || scalingChange) startVideo();
}

void HVRemoteConnectionHVP::applySound(HVPSettings* current, HVPSettings* changed)
{
    if (!HVPLiveSettingsTake(current, changed, "hvp.enableSound")) return;
    if (current->boolForKey(YStr("hvp.enableSound").get()))
        startSound(-1);
    else
        stopSound();
}
