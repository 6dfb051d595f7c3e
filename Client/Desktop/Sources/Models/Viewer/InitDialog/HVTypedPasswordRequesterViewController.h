#pragma once
// The requesters that choose an authentication type first (VNC security types, HVP
// authentication types) and then ask for the type's user name and password: a hint "Connect:",
// the type selector (a label for a single type, a radio matrix for several), the field rows the
// chosen type needs, and the save, show-password and multi-viewer switches, stacked from the
// bottom up in a 440-wide view. A user name typed survives a change of type.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRadioMatrix.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "RizuDuvadudova/YArray.h"

class HVTypedPasswordRequesterViewController : public HVInitDialogRequesterViewController {
public:
    ~HVTypedPasswordRequesterViewController() override;

    void disableControls() override;
    bool validateControls() const override;
    YSmartPtr<YString> username() const override;
    // The type of the selected row (the only type when one is offered; 0 when none is).
    int32_t selectedType() const;
    void updateControls();
    void updateLayout();
    void typeSelectorAction();
    // The dialog's line above the requester: a choice of type where there is one, else what the
    // only type asks for.
    const char* promptText() const;

    HVTextField* hintLabel() const { return m_hintLabel.get(); }
    HVTextField* singleTypeLabel() const { return m_singleSecurityTypeLabel.get(); }
    HVInitDialogRadioMatrix* radioButtons() const { return m_radioButtons.get(); }
    HVTextField* usernameLabel() const { return m_usernameLabel.get(); }
    HVTextField* usernameField() const { return m_usernameField.get(); }
    HVTextField* passwordLabel() const { return m_passwordLabel.get(); }

protected:
    enum class Fields { none, password, usernameAndPassword };
    struct Stored {
        YSmartPtr<YString> username;
        YSmartPtr<YString> password;
    };

    // Reads the properties both kinds share; the types under their own key.
    void readProperties(const YDictionary* properties, const char* typesKey);
    virtual const char* logTag() const = 0;
    virtual YSmartPtr<YString> nameForType(int32_t type) const = 0;
    virtual Fields fieldsForType(int32_t type) const = 0;
    // The label of the password row for the type.
    virtual YSmartPtr<YString> passwordLabelForType(int32_t type) const;
    // Whether the type's password row takes an access code (named so in the texts about it).
    virtual bool isAccessCode(int32_t type) const
    {
        (void)type;
        return false;
    }
    // What the entry stores for the type; nothing by default.
    virtual Stored storedCredentials(int32_t type) const;
    virtual const char* saveSwitchTitle() const = 0;
    virtual const char* saveSwitchComment() const = 0;
    virtual const char* forcingLine() const = 0;
    // Whether the password row gets the keyboard though the user name is filled in.
    virtual bool focusesPassword(bool usernamePrefilled, bool passwordPrefilled) const = 0;

    void loadView() override;
    void passwordFieldReplaced() override { updateLayout(); }

    YSmartPtr<YArray> m_types;
    YSmartPtr<YString> m_oldUsername;
    bool m_isMultiViewer = false;
    bool m_useTheseCredentials = false;
    bool m_showSaveCredentialsSwitch = false;
    bool m_shouldSaveCredentials = false;
    YSmartPtr<HVTextField> m_hintLabel;
    YSmartPtr<HVTextField> m_singleSecurityTypeLabel;
    YSmartPtr<HVInitDialogRadioMatrix> m_radioButtons;
    YSmartPtr<HVTextField> m_usernameLabel;
    YSmartPtr<HVTextField> m_usernameField;
    YSmartPtr<HVTextField> m_passwordLabel;

private:
    int32_t typeAt(uint64_t index) const;
    void removeFieldRows();
    void addUsernameRow(const Stored& stored, bool* prefilled);
    void addPasswordRow(int32_t type, const Stored& stored, bool* prefilled);
};
