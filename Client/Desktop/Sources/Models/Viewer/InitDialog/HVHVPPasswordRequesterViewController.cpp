/*
 * Fills in what is particular to HVP in the typed requester: the name of each authentication type,
 * the fields it needs and the label of its password field. The types are bare numbers tested
 * separately in each method, so a change to one has to be carried through the name switch,
 * fieldsForType, passwordLabelForType and the header's isAccessCode.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPPasswordRequesterViewController.h"

#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVHVPPasswordRequesterViewController::kClassName = "HVHVPPasswordRequesterViewController";

HVHVPPasswordRequesterViewController::HVHVPPasswordRequesterViewController(const YDictionary* properties)
{
    // Called from this constructor's body, where virtual calls already reach this class's
    // overrides; during the base's constructor they would not.
    readProperties(properties, "authTypes");
}

void* HVHVPPasswordRequesterViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVHVPPasswordRequesterViewController::nameForAuthType(int32_t type)
{
    switch (type) {
    case 0: return YLocalizedString("with no security", "hvp auth no pass");
    case 2: return YLocalizedString("by asking for observe", "hvp auth ask for observe");
    case 3: return YLocalizedString("by asking for control", "hvp auth ask for control");
    case 5: return YLocalizedString("with Access Code", "hvp auth access code");
    case 6: return YLocalizedString("with System Logon", "hvp auth system logon");
    case 8: return YLocalizedString("by asking for file transfer", "hvp auth ask for file transfer");
    default: return YLocalizedString("Unknown", "unknown auth");
    }
}

HVTypedPasswordRequesterViewController::Fields HVHVPPasswordRequesterViewController::fieldsForType(int32_t type) const
{
    // Types 5 and 6 alone ask for input; 8, for example, gets no fields, and neither does an
    // unknown number.
    if (type == 5) return Fields::password;
    if (type == 6) return Fields::usernameAndPassword;
    return Fields::none;
}

YSmartPtr<YString> HVHVPPasswordRequesterViewController::passwordLabelForType(int32_t type) const
{
    if (type == 5) return YLocalizedString("Access Code:", "Password Requester - label");
    return HVTypedPasswordRequesterViewController::passwordLabelForType(type);
}
