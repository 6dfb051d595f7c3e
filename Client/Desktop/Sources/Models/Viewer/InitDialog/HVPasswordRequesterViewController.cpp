/*
 * Answers, for each VNC security type, what it is called, which input fields it needs and which
 * stored credentials fill them. The three switches below share the same type numbers, so a new
 * type that takes credentials needs a case in each of them.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"

#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVPasswordRequesterViewController::kClassName = "HVPasswordRequesterViewController";

HVPasswordRequesterViewController::HVPasswordRequesterViewController(const YDictionary* properties)
{
    readProperties(properties, "availableTypes");
    // Without properties the entry stays null, and storedCredentials then has nothing to offer.
    if (properties) m_rfbSettings = YCast<RFBSettings>(properties->objectForKey(YString::stringWithUTF8String("settings").get()).get());
}

HVPasswordRequesterViewController::~HVPasswordRequesterViewController() = default;

void* HVPasswordRequesterViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVPasswordRequesterViewController::nameForSecurityType(int32_t type)
{
    // Stays in place for a number without a case, so type 5 is still listed, as "Unknown".
    const char* name = "Unknown";
    switch (type) {
    case 1: name = "with no security"; break;
    case 2: name = "with VNC password"; break;
    case 30: name = "with macOS login"; break;
    case 31: name = "by asking for observe"; break;
    case 32: name = "by asking for control"; break;
    case 113: name = "with Windows Logon"; break;
    case 259: name = "with Unix Login (VeNCrypt)"; break;
    default: break;
    }
    return YLocalizedString(name, "Password Requester - security type selector");
}

HVTypedPasswordRequesterViewController::Fields HVPasswordRequesterViewController::fieldsForType(int32_t type) const
{
    // Types 1, 31 and 32 take the default along with the unlisted numbers: they ask for neither
    // name nor password.
    switch (type) {
    case 2: return Fields::password;
    case 30:
    case 113:
    case 259: return Fields::usernameAndPassword;
    default: return Fields::none;
    }
}

HVTypedPasswordRequesterViewController::Stored HVPasswordRequesterViewController::storedCredentials(int32_t type) const
{
    if (!m_rfbSettings) return {};
    switch (type) {
    // A VNC password has no user name beside it, hence the null, in step with Fields::password
    // above.
    case 2: return {nullptr, m_rfbSettings->vncPassword()};
    case 30: return {m_rfbSettings->appleUsername(), m_rfbSettings->applePassword()};
    case 113: return {m_rfbSettings->ultraUsername(), m_rfbSettings->ultraPassword()};
    case 259: return {m_rfbSettings->plainUsername(), m_rfbSettings->plainPassword()};
    default: return {};
    }
}
