/*
 * Adapts the typed requester to HVP through small overrides that return a fixed text, test the
 * type number or forward to another method.
 */
#pragma once
// The HVP authentication type with its credentials: as the VNC requester, with the property
// "authTypes" and nothing stored offered (only the user name typed before).

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVTypedPasswordRequesterViewController.h"

class HVHVPPasswordRequesterViewController : public HVTypedPasswordRequesterViewController {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVHVPPasswordRequesterViewController(const YDictionary* properties);
    void* cast(YClassName name) const override;

    int32_t selectedAuthType() const { return selectedType(); }
    // Static, so a type can be named without a requester; nameForType forwards here, which keeps
    // both on the same texts.
    static YSmartPtr<YString> nameForAuthType(int32_t type);

protected:
    const char* logTag() const override { return "HVPPwdRequester"; }
    YSmartPtr<YString> nameForType(int32_t type) const override { return nameForAuthType(type); }
    Fields fieldsForType(int32_t type) const override;
    YSmartPtr<YString> passwordLabelForType(int32_t type) const override;
    // Has to agree with fieldsForType and passwordLabelForType, which also treat 5 as the access
    // code.
    bool isAccessCode(int32_t type) const override { return type == 5; }
    const char* saveSwitchTitle() const override { return "Save credentials"; }
    const char* saveSwitchComment() const override { return "Password Requester - switch"; }
    // A printf-style format whose single %d stands for the type number.
    const char* forcingLine() const override { return "only one auth type available, forcing local auth type to %d."; }
    // The password is focused only when a user name is already filled in; the second flag has no
    // influence here.
    bool focusesPassword(bool usernamePrefilled, bool) const override { return usernamePrefilled; }
};
