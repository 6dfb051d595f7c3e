#include "Engine/ServerList/HVKioskModel.h"

#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"

const YClassName HVKioskModel::kClassName = "HVKioskModel";

void* HVKioskModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonModel::cast(name);
}

void HVKioskModel::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVSettingsModelImpl::kClassName,
                                                           &create, 1);
}

YObject* HVKioskModel::create()
{
    return new HVKioskModel;
}

bool HVKioskModel::acceptsKind(const YString* kind, const YObject*) const
{
    return kindIs(kind, "settingsModelKind.AndroidKiosk") || kindIs(kind, "settingsModelKind.iOSVNCKiosk") ||
           kindIs(kind, "settingsModelKind.iOSRDPKiosk") || kindIs(kind, "settingsModelKind.WinRDPKiosk");
}

YSmartPtr<YMutableArray> HVKioskModel::formItems(const YString* kind, const YObject*,
                                                 HVSettingsModel* settings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    if (!settings || YCastPtr<HVCloudSettings>(settings)) return list;
    addHeader(list, "Connection", "HV settings connection section header", 0, nullptr, nullptr);
    addKeys(list, {"address", "port"});
    addHeader(list, "Authentication", "HV settings section server auth", 0, nullptr, nullptr);
    addKeys(list, {"securityType"});
    addKioskCredentialItems(settings, list);
    addSSHTunnelItems(settings, list);
    addKioskRDPItems(kind, settings, list);
    addKioskSwitches(kind, settings, list);
    return list;
}

// The VNC security type's keys; VeNCrypt's plain logon has none on a kiosk.
void HVKioskModel::addKioskCredentialItems(HVSettingsModel* settings, YMutableArray* list)
{
    if (connectionTypeIs(settings, "connectionTypeVNC")) addVNCSecurityKeys(settings, list, false);
}

void HVKioskModel::addSSHTunnelItems(HVSettingsModel* settings, YMutableArray* list)
{
    addHeader(list, "SSH Tunnel", "SSH section", 0, nullptr, nullptr);
    addBoolItem(list, "ssh.useTunnel", "Use SSH Tunnel", "Use SSH tunnel");
    if (!flagIsOn(settings, "ssh.useTunnel")) return;
    addKeys(list, {"ssh.tunnelHost", "ssh.tunnelPort", "ssh.tunnelUsername", "ssh.tunnelAuthType"});
    if (stringIs(settings, "ssh.tunnelAuthType", rfb_settings::kAuthPassword))
        addKeys(list, {"ssh.tunnelPassword"});
    else if (stringIs(settings, "ssh.tunnelAuthType", rfb_settings::kAuthPublicKey))
        addKeys(list, {"ssh.tunnelPrivateKeyPathContent", "ssh.tunnelPublicKeyPassphrase"});
}

void HVKioskModel::addKioskRDPItems(const YString* kind, HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"rdp.port"});
    addHeader(list, "Authentication", "HV settings section RDP auth", 0, nullptr, nullptr);
    addKeys(list, {"rdp.domain", "rdp.username", "rdp.password"});
    addHeader(list, "RDP Settings", "HV settings section RDP settings", 0, nullptr, nullptr);
    addKeys(list, {"rdp.desktopSizeProfile"});
    if (stringIs(settings, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom"))
        addKeys(list, {"rdp.desktopWidth", "rdp.desktopHeight"});
    addKeys(list, {"rdp.performanceProfile", "rdp.compression", "rdp.colorDepth"});
    if (stringIs(settings, "rdp.performanceProfile", "rdp.performanceProfileCustom"))
        addRDPExperienceKeys(list);
    addKeys(list, {"rdp.keyboardMode"});
    if (kindIs(kind, "settingsModelKind.AndroidKiosk"))
        addKeys(list, {"droid.keyboardType", "serverKeyboardLayout"});
}

void HVKioskModel::addKioskSwitches(const YString* kind, HVSettingsModel* settings, YMutableArray* list)
{
    bool android = kindIs(kind, "settingsModelKind.AndroidKiosk");
    addHeader(list, "Kiosk Settings", "Kiosk section settings", 0, nullptr, nullptr);
    addKeys(list, {"kiosk.masterPassword", "kiosk.autoReconnect"});
    if (android) addKeys(list, {"kiosk.droidImmersiveMode", "kiosk.droidShowToolbar"});
    addKeys(list, {"kiosk.fitAndLockScreen"});
    if (flagIsOn(settings, "kiosk.fitAndLockScreen")) addKeys(list, {"kiosk.longTapForDrag"});
    addKeys(list, {"kiosk.dontDimScreen"});
    if (android) addKeys(list, {"kiosk.keepWIFI"});
    addKeys(list, {"kiosk.visualizeClicks", "kiosk.clickSounds", "kiosk.hideMouseCursor"});
}
