// The form half of RDPSettings: the editors of the RDP keys and the checks of the port, the
// redirected folder and the inline gateway.

#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/SettingsFormItems.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <initializer_list>

using rfb_settings::isEmpty;
using rfb_settings::isOneOf;
using rfb_settings::sameText;
using rfb_settings::text;
using settings_form::limited;
using settings_form::numbers;
using settings_form::prompted;
using settings_form::select;
using settings_form::texts;
using settings_form::Title;
using settings_form::titles;
using settings_form::typed;

namespace {

constexpr Title fixed(const char* size)
{
    return Title{size, nullptr, false};
}

YSmartPtr<YDictionary> sizeProfileItem()
{
    return select(texts({"rdp.desktopSizeProfileAutofit", "rdp.desktopSizeProfileFullscreen",
                         "rdp.desktopSizeProfile2048x1536", "rdp.desktopSizeProfile1920x1080",
                         "rdp.desktopSizeProfile1440x900", "rdp.desktopSizeProfile1334x750",
                         "rdp.desktopSizeProfile1280x1024", "rdp.desktopSizeProfile1280x800",
                         "rdp.desktopSizeProfile1136x640", "rdp.desktopSizeProfile1024x768",
                         "rdp.desktopSizeProfile1024x640", "rdp.desktopSizeProfile960x640",
                         "rdp.desktopSizeProfile800x600", "rdp.desktopSizeProfileCustom"}),
                  titles({{"Autofit", "RDP desktop size profile autofit"},
                          {"Fullscreen", "RDP desktop size profile fullscreen"},
                          fixed("2048 x 1536"),
                          fixed("1920 x 1080"),
                          fixed("1440 x 900"),
                          fixed("1334 x 750"),
                          fixed("1280 x 1024"),
                          fixed("1280 x 800"),
                          fixed("1136 x 640"),
                          fixed("1024 x 768"),
                          fixed("1024 x 640"),
                          fixed("960 x 640"),
                          fixed("800 x 600"),
                          {"Custom", "RDP desktop size custom"}}));
}

// The choice lists other than the desktop size, or null.
YSmartPtr<YDictionary> rdpChoiceItem(const YString* key)
{
    if (sameText(key, "rdp.desktopSizeProfile")) return sizeProfileItem();
    if (sameText(key, "rdp.desktopScaleProfile"))
        return select(
            texts({"rdp.desktopScaleProfileAuto", "rdp.desktopScaleProfile100", "rdp.desktopScaleProfile125",
                   "rdp.desktopScaleProfile150", "rdp.desktopScaleProfile175", "rdp.desktopScaleProfile200"}),
            titles({{"Auto", "Auto scale"},
                    fixed("100%"),
                    fixed("125%"),
                    fixed("150%"),
                    fixed("175%"),
                    fixed("200%")}));
    if (sameText(key, "rdp.performanceProfile"))
        return select(texts({"rdp.performanceProfileAuto", "rdp.performanceProfile3G",
                             "rdp.performanceProfileBroadband", "rdp.performanceProfileLAN",
                             "rdp.performanceProfileCustom"}),
                      titles({{"Auto", "RDP perf profile auto"},
                              {"3G", "RDP perf profile modem/3g"},
                              {"Broadband", "RDP perf profile broadband"},
                              {"LAN", "RDP perf profile LAN"},
                              {"Custom", "RDP perf profile custom"}}));
    if (sameText(key, "rdp.redirectSound"))
        return select(texts({"rdp.redirectSoundNone", "rdp.redirectSoundPlayOnComputer",
                             "rdp.redirectSoundQualityDynamic", "rdp.redirectSoundQualityMedium",
                             "rdp.redirectSoundQualityHigh"}),
                      titles({{"None", "RDP sound no redirection"},
                              {"Play on Computer", "RDP sound play on computer"},
                              {"Dynamic Quality", "RDP sound quality dynamic"},
                              {"Medium Quality", "RDP sound quality"},
                              {"High Quality", "RDP sound quality high"}}));
    if (sameText(key, "rdp.redirectFilesMode"))
        return select(texts({"rdp.redirectDisksMode.none", "rdp.redirectDisksMode.allDisks",
                             "rdp.redirectDisksMode.home", "rdp.redirectDisksMode.documents",
                             "rdp.redirectDisksMode.customFolder"}),
                      titles({{"None", "RDP disk redirection none"},
                              {"All Files", "RDP disk redirection all disks"},
                              {"Home Folder", "RDP disk redirection home folder"},
                              {"Documents Folder", "RDP disk redirection documents folder"},
                              {"Custom Folder", "RDP disk redirection custom folder"}}));
    if (sameText(key, "rdp.RemoteFXMode"))
        return select(texts({"rdp.RemoteFXMode.video", "rdp.RemoteFXMode.image"}),
                      titles({{"Video", "RDP RemoteFX mode video"}, {"Image", "RDP RemoteFX mode image"}}));
    if (sameText(key, "rdp.colorDepth"))
        return select(numbers({8, 15, 16, 24, 32}),
                      titles({{"8 bits", "HV settings bpp 8"},
                              {"15 bits", "HV settings bpp 15"},
                              {"16 bits", "HV settings bpp 16"},
                              {"24 bits", "HV settings bpp 24"},
                              {"32 bits", "HV settings bpp 32"}}));
    if (sameText(key, "rdp.keyboardMode"))
        return select(texts({"vnc.keyboardModeUnicode", "vnc.keyboardModeKeysyms"}), nullptr);
    return nullptr;
}

// The text and number fields, or null.
YSmartPtr<YDictionary> fieldItem(const YString* key)
{
    if (sameText(key, "rdp.port")) return prompted("int", "promptPortRDP");
    if (sameText(key, "rdp.tsgPort")) return prompted("int", "promptTSGPort");
    if (sameText(key, "rdp.desktopWidth")) return prompted("int", "promptRDPDesktopWidth");
    if (sameText(key, "rdp.desktopHeight")) return prompted("int", "promptRDPDesktopHeight");
    if (sameText(key, "rdp.tsgHost")) return prompted("string", "promptAddress");
    if (isOneOf(key, {"rdp.domain", "rdp.tsgDomain"})) return prompted("string", "promptRDPDomain");
    if (isOneOf(key, {"rdp.username", "rdp.tsgUsername"})) return prompted("string", "promptRDPUsername");
    if (isOneOf(key, {"rdp.password", "rdp.tsgPassword"})) return prompted("password", "promptRDPPassword");
    if (sameText(key, "rdp.alternateShell"))
        return prompted("string",
                        YLocalizedString("For example c:\\windows\\notepad.exe", "RDP alternate shell"));
    if (sameText(key, "rdp.shellWorkingDirectory"))
        return prompted("string", YLocalizedString("For example c:\\windows", "RDP work dir"));
    if (isOneOf(key, {"rdp.remoteAppProgram", "rdp.remoteAppWorkDir"})) return typed("string");
    if (sameText(key, "rdp.remoteAppCmdLine")) return limited("string", 16000);
    if (sameText(key, "rdp.redirectDisksCustomFolderBookmark")) return typed("sandboxFolderBookmark");
    if (sameText(key, "rdp.redirectDisksCustomFolder")) return typed("folderpath");
    return nullptr;
}

constexpr std::initializer_list<const char*> kSwitches = {
    "rdp.enableWallpaper",      "rdp.enableFullWindowDrag",
    "rdp.enableMenuAnimations", "rdp.enableTheming",
    "rdp.enableCursorShadow",   "rdp.enableCursorSettings",
    "rdp.enableFontSmoothing",  "rdp.enableDesktopComposition",
    "rdp.enableNSCodec",        "rdp.enableRemoteFX",
    "rdp.enableEGFX",           "rdp.enableUSBDR",
    "rdp.consoleSession",       "rdp.redirectSoundRecording",
    "rdp.redirectPrinters",     "rdp.compression",
    "rdp.tsgEnabled",           "rdp.tsgUseSameCredentials",
    "rdp.remoteAppMode",        "rdp.tsmfEnabled",
    "rdp.tsgBypassLocal",       "rdp.disableEGFXH264",
    "rdp.disableExtRAIL",       "rdp.disableRAILMultiwindow",
};

} // namespace

YSmartPtr<YDictionary> RDPSettings::formItemForKey(const YString* key) const
{
    if (YSmartPtr<YDictionary> item = fieldItem(key)) return item;
    if (YSmartPtr<YDictionary> item = rdpChoiceItem(key)) return item;
    if (isOneOf(key, kSwitches)) return typed("bool");
    return RFBServerSettings::formItemForKey(key);
}

YSmartPtr<YMutableArray> RDPSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::arrayWithArray(RFBServerSettings::validate());
    auto report = [this, &errors](const char* key, const char* message) {
        addValidateError(errors, this, text(key), text(message));
    };
    int64_t port = this->port();
    if (port < 1 || port > 65535) report("rdp.port", "errorServerPort");
    if (sameText(stringForKey(text("rdp.redirectFilesMode")), "rdp.redirectDisksMode.customFolder") &&
        isEmpty(stringForKey(text("rdp.redirectDisksCustomFolder"))))
        report("rdp.redirectDisksCustomFolder", "errorRedirectFolder");
    if (!boolForKey(text("rdp.tsgEnabled"))) return errors;
    if (isEmpty(stringForKey(text("rdp.tsgHost")))) report("rdp.tsgHost", "errorRDPTSGHost");
    // An absent gateway port is the gateway's standard one.
    if (YSmartPtr<YNumber> gatewayPort = numberForKey(text("rdp.tsgPort"))) {
        int64_t value = gatewayPort->longValue();
        if (value < 1 || value > 65535) report("rdp.tsgPort", "errorRDPTSGPort");
    }
    return errors;
}
