// The form half of RFBServerSettings: the editors of the keys every screen entry has, of the
// kiosk and pointer options of the mobile clients, and the checks every entry must pass.

#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/SettingsFormItems.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YNumber.h"

#include <initializer_list>

using rfb_settings::isEmpty;
using rfb_settings::isOneOf;
using rfb_settings::sameText;
using rfb_settings::text;
using settings_form::prompted;
using settings_form::select;
using settings_form::texts;
using settings_form::typed;

namespace {

YSmartPtr<YArray> localized(std::initializer_list<const char*> values)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const char* value : values)
        list->addObject(YLocalizedString(value, nullptr));
    return list;
}

YSmartPtr<YDictionary> range(int32_t minimum, int32_t maximum)
{
    return YDictionary::dictionaryWithObjectsAndKeys(
        text("range").get(), text("type").get(), YNumber::numberWithInt(minimum).get(),
        text("minValue").get(), YNumber::numberWithInt(maximum).get(), text("maxValue").get(), nullptr);
}

constexpr std::initializer_list<const char*> kKioskSwitches = {
    "kiosk.fitAndLockScreen",
    "kiosk.lockScreen",
    "kiosk.fitScreen",
    "kiosk.longTapForDrag",
    "kiosk.threeFingerTapExit",
    "kiosk.dontDimScreen",
    "kiosk.keepWIFI",
    "kiosk.visualizeClicks",
    "kiosk.clickSounds",
    "kiosk.hideMouseCursor",
    "kiosk.lowBatteryNotifier",
    "kiosk.droidImmersiveMode",
    "kiosk.droidShowToolbar",
    "kiosk.iOSShowToolbar",
    "kiosk.askMasterPasswordForToolbar",
    "kiosk.lineaPassthroughSync",
    "kiosk.lineaKioskMode",
    "kiosk.autoReconnect",
};

// Editors of the entry's own connection keys, or null.
YSmartPtr<YDictionary> connectionItem(const YString* key)
{
    if (sameText(key, "address")) return prompted("string", "promptAddress");
    if (sameText(key, "ssh.tunnelHost")) return prompted("string", "promptSSHTunnelHost");
    if (sameText(key, "ssh.tunnelPort")) return prompted("int", "promptSSHTunnelPort");
    if (sameText(key, "agent.port")) return prompted("int", "promptAgentPort");
    if (sameText(key, "hostOS"))
        return select(texts({"other", "macosx", "windows", "linux"}),
                      localized({"Auto", "macOS", "Windows", "Linux"}));
    if (sameText(key, "ssh.tunnelUsername")) return prompted("string", "promptSSHTunnelUsername");
    if (sameText(key, "ssh.tunnelPassword")) return prompted("password", "promptSSHTunnelPassword");
    if (sameText(key, "ssh.tunnelPrivateKeyPathContent"))
        return prompted("privatekey", "promptSSHTunnelPrivateKeyContent");
    if (sameText(key, "ssh.tunnelPublicKeyPassphrase"))
        return prompted("password", "promptSSHTunnelPublicKeyPassphrase");
    if (isOneOf(key, {"hideLocalCursor", "alwaysShowCursor", "ssh.useTunnel", "clipboard.isAutoSyncEnabled"}))
        return typed("bool");
    if (sameText(key, "serverKeyboardLayout"))
        return select(texts({"ar_AR", "cs_CZ", "da_DK", "en_US", "en_GB", "en_IE", "fi_FI", "fr_FR",
                             "fr_CH", "fr_CA", "fr_BE", "de_DE", "de_CH", "gr_EL", "he_IL", "hu_HU",
                             "it_IT", "ko_KO", "nb_NO", "ru_RU", "es_ES", "sv_SE", "tr_TR"}),
                      nullptr);
    if (sameText(key, "droid.keyboardType"))
        return select(
            texts({"droid.keyboardType.auto", "droid.keyboardType.software", "droid.keyboardType.hardware"}),
            nullptr);
    if (sameText(key, "ssh.tunnelAuthType"))
        return select(texts({"ssh.tunnelAuthType.passwordOrInteractive", "ssh.tunnelAuthType.publickey"}),
                      nullptr);
    return nullptr;
}

// Editors of the kiosk, pointer and agent options of the mobile clients, or null.
YSmartPtr<YDictionary> kioskItem(const YString* key)
{
    if (sameText(key, "kiosk.masterPassword")) return prompted("password", "promptKioskMasterPassword");
    if (isOneOf(key, kKioskSwitches)) return typed("bool");
    if (sameText(key, "kiosk.magtekMode"))
        return select(texts({"kiosk.magtekModeRaw", "kiosk.magtekModeDiag"}),
                      localized({"Normal", "Diagnostic"}));
    if (sameText(key, "kiosk.lineaBarcodeScanMode"))
        return select(texts({"kiosk.lineaBarcodeScanSingleScan", "kiosk.lineaBarcodeScanMultiScan",
                             "kiosk.lineaBarcodeScanMotionDetect", "kiosk.lineaBarcodeScanSingleScanRelease",
                             "kiosk.lineaBarcodeScanModeNoDuplicates"}),
                      localized({"Single Scan", "Multi Scan", "Motion Detect", "Single Scan Release",
                                 "Multi Scan, No Duplicates"}));
    if (sameText(key, "kiosk.lineaUSBChargeCurrent"))
        return select(texts({"kiosk.lineaUSBChargeCurrent0_5A", "kiosk.lineaUSBChargeCurrent1_0A",
                             "kiosk.lineaUSBChargeCurrent2_1A", "kiosk.lineaUSBChargeCurrent2_4A"}),
                      localized({"0.5 A", "1 A", "2.1 A", "2.4 A"}));
    if (sameText(key, "kiosk.magtekProtocolString")) return typed("string");
    if (isOneOf(key, {"displayOnInViewer", "kHVAppSettingScrollInverted"})) return typed("bool");
    if (sameText(key, "kHVAppSettingCursorScale"))
        return select(
            YArray::arrayWithObjects({YNumber::numberWithInt(1).get(), YNumber::numberWithInt(2).get(),
                                      YNumber::numberWithInt(3).get()}),
            localized({"1x", "2x", "3x"}));
    if (sameText(key, "kHVAppSettingMouseSensitivity")) return range(1, 3);
    if (sameText(key, "kHVAppSettingMouseScrollSensitivity")) return range(1, 5);
    if (sameText(key, "agent.useAgentKind"))
        return select(texts({"agent.useAgentNone", "agent.useCloud"}), localized({"No", "Yes"}));
    return nullptr;
}

} // namespace

YSmartPtr<YDictionary> RFBServerSettings::formItemForKey(const YString* key) const
{
    if (YSmartPtr<YDictionary> item = connectionItem(key)) return item;
    if (YSmartPtr<YDictionary> item = kioskItem(key)) return item;
    return HVCommonSettings::formItemForKey(key);
}

YSmartPtr<YMutableArray> RFBServerSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    auto report = [this, &errors](const char* key, const char* message) {
        addValidateError(errors, this, text(key), text(message));
    };
    YSmartPtr<YString> kind = agentKind();
    if (isEmpty(dictionary()->stringForKey(text("name")))) report("name", "errorServerName");
    if (sameText(kind, "agent.useCloud") && isEmpty(agentMachineUID()))
        report("agent.machineUID", "errorAgentMachineUID");
    if (isEmpty(address()) && (sameText(kind, "agent.useAgentNone") || sameText(kind, "agent.useLocal")))
        report("address", "errorServerHost");
    // A tunnel through a stored SSH host is checked with that host.
    if (sshTunnelUID()) return errors;
    YSmartPtr<SSHServerSettings> tunnel = sshTunnelSettings();
    if (!tunnel) return errors;
    if (isEmpty(tunnel->username())) report("ssh.tunnelUsername", "errorSSHTunnelUsername");
    if (tunnel->usesPublicKey() && !tunnel->privateKeyContent())
        report("ssh.tunnelPrivateKeyPathContent", "errorSSHTunnelPrivateKeyContent");
    if (tunnel->port() < 1 || tunnel->port() > 65535) report("ssh.tunnelPort", "errorSSHTunnelPort");
    return errors;
}
