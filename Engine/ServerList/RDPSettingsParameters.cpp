// The parameter half of RDPSettings: the keys a connection URL or the command line sets, and the
// desktop size a size profile asks for. Parameter names and values compare exactly, case and all.

#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <initializer_list>

using rfb_settings::sameText;
using rfb_settings::text;

namespace {

YSmartPtr<YString> parameter(const YDictionary* parameters, const char* name)
{
    return parameters->stringForKey(text(name));
}

// A parameter text that reads completely as a 32-bit decimal integer.
bool readInt(const YString* value, int32_t* out)
{
    return value && value->getIntValue(out, 10) == kYResultOK;
}

struct Choice {
    const char* given;
    const char* stored;
};

// Stores the value the parameter's text chooses; any other text is ignored.
void applyChoice(HVSettingsModel* settings, const YDictionary* parameters, const char* name,
                 std::initializer_list<Choice> choices, const char* key)
{
    YSmartPtr<YString> given = parameter(parameters, name);
    for (const Choice& choice : choices) {
        if (!sameText(given, choice.given)) continue;
        settings->setValueForKey(text(choice.stored), text(key));
        return;
    }
}

void copyText(HVSettingsModel* settings, const YDictionary* parameters, const char* name, const char* key)
{
    if (YSmartPtr<YString> value = parameter(parameters, name)) settings->setValueForKey(value, text(key));
}

struct Fixed {
    const char* profile;
    int64_t width;
    int64_t height;
};

constexpr Fixed kFixedSizes[] = {
    {"rdp.desktopSizeProfile2048x1536", 2048, 1536}, {"rdp.desktopSizeProfile1920x1080", 1920, 1080},
    {"rdp.desktopSizeProfile1440x900", 1440, 900},   {"rdp.desktopSizeProfile1334x750", 1334, 750},
    {"rdp.desktopSizeProfile1280x1024", 1280, 1024}, {"rdp.desktopSizeProfile1280x800", 1280, 800},
    {"rdp.desktopSizeProfile1136x640", 1136, 640},   {"rdp.desktopSizeProfile1024x768", 1024, 768},
    {"rdp.desktopSizeProfile1024x640", 1024, 640},   {"rdp.desktopSizeProfile960x640", 960, 640},
    {"rdp.desktopSizeProfile800x600", 800, 600},     {"rdp.desktopSizeProfile2732x2048", 2732, 2048},
    {"rdp.desktopSizeProfile2208x1242", 2208, 1242},
};

} // namespace

bool RDPSettings::desktopSizeForProfile(const HVSettingsModel* settings, int64_t* width, int64_t* height)
{
    if (!settings || !width || !height) return false;
    YSmartPtr<YString> profile = settings->stringForKey(text("rdp.desktopSizeProfile"));
    if (sameText(profile, "rdp.desktopSizeProfileCustom")) {
        *width = settings->intForKey(text("rdp.desktopWidth"));
        *height = settings->intForKey(text("rdp.desktopHeight"));
        return true;
    }
    for (const Fixed& fixed : kFixedSizes) {
        if (!sameText(profile, fixed.profile)) continue;
        *width = fixed.width;
        *height = fixed.height;
        return true;
    }
    return false;
}

bool RDPSettings::applyBoolParameter(HVSettingsModel* settings, const YDictionary* parameters,
                                     const char* name, const char* key)
{
    if (!settings || !parameters) return false;
    YSmartPtr<YString> value = parameter(parameters, name);
    if (!value) return false;
    settings->setBool(value->intValue() != 0, text(key));
    return true;
}

void RDPSettings::applyCredentialParameters(const YDictionary* parameters)
{
    if (YSmartPtr<YString> username = parameter(parameters, "rdpUsername")) {
        loadCredentialsIfNeeded();
        setValueForKey(username, text("rdp.username"));
        copyText(this, parameters, "rdpPassword", "rdp.password");
        copyText(this, parameters, "rdpDomain", "rdp.domain");
    } else if (YSmartPtr<YString> user = urlUserInfo(parameters, "urlUser")) {
        // The URL's own user information ("rdp://user:secret@host").
        loadCredentialsIfNeeded();
        setValueForKey(user, text("rdp.username"));
        if (YSmartPtr<YString> secret = urlUserInfo(parameters, "urlPassword")) setValueForKey(secret, text("rdp.password"));
    }
    if (YSmartPtr<YString> username = parameter(parameters, "rdgUsername")) {
        loadCredentialsIfNeeded();
        setBool(false, text("rdp.tsgUseSameCredentials"));
        setValueForKey(username, text("rdp.tsgUsername"));
        copyText(this, parameters, "rdgPassword", "rdp.tsgPassword");
        copyText(this, parameters, "rdgDomain", "rdp.tsgDomain");
    } else if (parameter(parameters, "rdgHost")) {
        // A gateway named without a login of its own uses the computer's. Parameters that name no
        // gateway leave a stored gateway's own login alone.
        setBool(true, text("rdp.tsgUseSameCredentials"));
    }
}

void RDPSettings::applyDisplayParameters(const YDictionary* parameters)
{
    int32_t width = 0;
    int32_t height = 0;
    if (readInt(parameter(parameters, "rdpDesktopWidth"), &width) &&
        readInt(parameter(parameters, "rdpDesktopHeight"), &height)) {
        setValueForKey(text("rdp.desktopSizeProfileCustom"), text("rdp.desktopSizeProfile"));
        setInt(width, text("rdp.desktopWidth"));
        setInt(height, text("rdp.desktopHeight"));
    }
    YSmartPtr<YString> bpp = parameter(parameters, "bpp");
    if (sameText(bpp, "16") || sameText(bpp, "32")) setInt(bpp->intValue(), text("rdp.colorDepth"));

    static const char* const kPerformance[][2] = {
        {"fontSmoothing", "rdp.enableFontSmoothing"},
        {"desktopComposition", "rdp.enableDesktopComposition"},
        {"wallpaper", "rdp.enableWallpaper"},
        {"fullWindowDrag", "rdp.enableFullWindowDrag"},
        {"menuAnimations", "rdp.enableMenuAnimations"},
        {"theming", "rdp.enableTheming"},
        {"cursorShadow", "rdp.enableCursorShadow"},
        {"cursorBlinking", "rdp.enableCursorSettings"},
    };
    bool anySwitch = false;
    for (const auto& entry : kPerformance)
        anySwitch = applyBoolParameter(this, parameters, entry[0], entry[1]) || anySwitch;
    if (anySwitch) setValueForKey(text("rdp.performanceProfileCustom"), text("rdp.performanceProfile"));

    applyChoice(this, parameters, "scale",
                {{"auto", "rdp.desktopScaleProfileAuto"},
                 {"100", "rdp.desktopScaleProfile100"},
                 {"125", "rdp.desktopScaleProfile125"},
                 {"150", "rdp.desktopScaleProfile150"},
                 {"175", "rdp.desktopScaleProfile175"},
                 {"200", "rdp.desktopScaleProfile200"}},
                "rdp.desktopScaleProfile");
}

void RDPSettings::applyGatewayParameters(const YDictionary* parameters)
{
    YSmartPtr<YString> host = parameter(parameters, "rdgHost");
    if (!host) return;
    setBool(true, text("rdp.tsgEnabled"));
    setValueForKey(host, text("rdp.tsgHost"));
    int32_t port = 0;
    if (readInt(parameter(parameters, "rdgPort"), &port)) setInt(port, text("rdp.tsgPort"));
}

void RDPSettings::applyChannelParameters(const YDictionary* parameters)
{
    applyChoice(this, parameters, "sound",
                {{"none", "rdp.redirectSoundNone"},
                 {"remote", "rdp.redirectSoundPlayOnComputer"},
                 {"dynamic", "rdp.redirectSoundQualityDynamic"},
                 {"high", "rdp.redirectSoundQualityHigh"},
                 {"medium", "rdp.redirectSoundQualityMedium"}},
                "rdp.redirectSound");
    applyBoolParameter(this, parameters, "printers", "rdp.redirectPrinters");
    applyBoolParameter(this, parameters, "nscodec", "rdp.enableNSCodec");
    applyBoolParameter(this, parameters, "remotefx", "rdp.enableRemoteFX");
    applyChoice(this, parameters, "rfxmode",
                {{"video", "rdp.RemoteFXMode.video"}, {"image", "rdp.RemoteFXMode.image"}},
                "rdp.RemoteFXMode");
    applyBoolParameter(this, parameters, "egfx", "rdp.enableEGFX");
    // Only a switch-off is taken: H.264 is on unless the key says otherwise.
    YSmartPtr<YString> h264 = parameter(parameters, "h264");
    if (h264 && h264->intValue() == 0) setBool(true, text("rdp.disableEGFXH264"));
}

void RDPSettings::applyProgramParameters(const YDictionary* parameters)
{
    applyBoolParameter(this, parameters, "remoteAppMode", "rdp.remoteAppMode");
    copyText(this, parameters, "remoteAppProgram", "rdp.remoteAppProgram");
    copyText(this, parameters, "remoteAppCmdLine", "rdp.remoteAppCmdLine");
    copyText(this, parameters, "remoteAppWorkDir", "rdp.remoteAppWorkDir");
    copyText(this, parameters, "altShell", "rdp.alternateShell");
    copyText(this, parameters, "shellWorkDir", "rdp.shellWorkingDirectory");
}

void RDPSettings::applyURLParameters(const YDictionary* parameters)
{
    if (!parameters) return;
    applyCredentialParameters(parameters);
    YSmartPtr<YNumber> port = parameters->numberForKey(text("urlPort"));
    if (!port) port = parameters->numberForKey(text("port"));
    if (port) setInt(port->intValue(), text("rdp.port"));
    applyDisplayParameters(parameters);
    applyBoolParameter(this, parameters, "ignoreCert", "rdp.ignoreCert");
    applyGatewayParameters(parameters);
    applyChannelParameters(parameters);
    applyProgramParameters(parameters);
    applyChoice(this, parameters, "redirectFiles",
                {{"all", "rdp.redirectDisksMode.allDisks"},
                 {"home", "rdp.redirectDisksMode.home"},
                 {"documents", "rdp.redirectDisksMode.documents"}},
                "rdp.redirectFilesMode");
    RFBServerSettings::applyURLParameters(parameters);
}
