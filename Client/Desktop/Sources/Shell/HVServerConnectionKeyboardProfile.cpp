#include "Client/Desktop/Sources/Shell/HVServerConnectionKeyboardProfile.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"

namespace {

bool keyboardProfileTextEquals(const YString* text, const char* literal)
{
    return text && text->isEqualToString(YString::stringWithUTF8String(literal).get());
}

} // namespace

YSmartPtr<YString> HVServerConnectionKeyboardProfile::profileForSettings(const HVCommonSettings* settings)
{
    const RFBServerSettings* entry = YCastPtr<RFBServerSettings>(settings);
    YSmartPtr<YString> os = entry ? entry->hostOS() : nullptr;
    bool hvp = settings && keyboardProfileTextEquals(settings->connectionType().get(), "connectionTypeHVP");
    const char* profile = "other";
    if (keyboardProfileTextEquals(os.get(), "macosx")) {
        const RFBSettings* vnc = YCastPtr<RFBSettings>(settings);
        if (hvp)
            profile = "macVESK";
        else if (vnc && vnc->isAppleServer())
            profile = "macSS";
    } else if (keyboardProfileTextEquals(os.get(), "windows")) {
        if (hvp)
            profile = "winVESK";
        else if (YCastPtr<RDPSettings>(settings))
            profile = "winRDP";
    }
    return YString::stringWithUTF8String(profile);
}

void HVServerConnectionKeyboardProfile::takeMode(HVKeyMapper* mapper)
{
    if (profile_ && mapper) mode_ = mapper->mode(profile_);
}
