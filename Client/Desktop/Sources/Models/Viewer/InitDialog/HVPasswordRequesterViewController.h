/*
 * Fits the shared typed requester to VNC: the protected overrides supply the names, fields, stored
 * credentials and wording for a security type.
 */
#pragma once
// The VNC security type with its credentials. Properties: "settings" (the entry; its stored
// credentials of the chosen type are offered), "availableTypes", "oldUsername", "isMultiViewer",
// "useTheseCredentials", "showSaveCredentialsSwitch", "shouldSaveCredentials".

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVTypedPasswordRequesterViewController.h"

// Declared only, so the destructor is defined in the .cpp, where m_rfbSettings can release a
// complete type.
class RFBSettings;

class HVPasswordRequesterViewController : public HVTypedPasswordRequesterViewController {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPasswordRequesterViewController(const YDictionary* properties);
    ~HVPasswordRequesterViewController() override;
    void* cast(YClassName name) const override;

    int32_t selectedSecurityType() const { return selectedType(); }
    static YSmartPtr<YString> nameForSecurityType(int32_t type);

protected:
    const char* logTag() const override { return "PwdRequester"; }
    YSmartPtr<YString> nameForType(int32_t type) const override { return nameForSecurityType(type); }
    Fields fieldsForType(int32_t type) const override;
    Stored storedCredentials(int32_t type) const override;
    const char* saveSwitchTitle() const override { return "Save password"; }
    const char* saveSwitchComment() const override { return "Password Requester - switch"; }
    // The %d takes one int, so whoever formats this line has to pass the type along.
    const char* forcingLine() const override { return "only one security type available, forcing local security type to %d."; }
    // True only when the name is filled in and the password is missing; with both filled or
    // neither, the answer is false.
    bool focusesPassword(bool usernamePrefilled, bool passwordPrefilled) const override
    {
        return usernamePrefilled && !passwordPrefilled;
    }

private:
    YSmartPtr<RFBSettings> m_rfbSettings;
};
