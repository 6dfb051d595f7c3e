#pragma once
// The sheet that chooses the cloud service: the built-in one ("Halvane Cloud") or a custom
// "http" or "https" address. OK gives the server list the address (a running cloud session
// starts again there) and stores it under "gsURL"; it ends the sheet with 1, Cancel with 0.
// Log tag "GSEditor".

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include <string>

class HVServerList;

class HVGSEditor : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The address chosen goes to the server list and into the settings store (null: the shared one).
    explicit HVGSEditor(HVServerList* serverList, YAppSettings* settings = nullptr);
    ~HVGSEditor() override;
    void* cast(YClassName name) const override;

    // The URL text without the port when it is its scheme's default (":443" of https, ":80" of http).
    static std::string withoutDefaultPort(const std::string& text);
    // The text trimmed of white space and line breaks is an "http" or "https" URL with a host.
    static bool isValidServiceURL(const YString* text);
    // The address the list's cloud session uses (else the list's, else the built-in one).
    static YSmartPtr<YString> currentURLText(HVServerList* serverList);

    HVUIWindow* window() const { return m_window.get(); }
    void updateControlsState();
    void validateField();
    void gsTypeAction();
    void okAction();
    void cancelAction();
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    HVTextField* titleLabel() const { return m_titleLabel.get(); }
    HVButton* standardButton() const { return m_standardButton.get(); }
    HVButton* customButton() const { return m_customButton.get(); }
    HVTextField* gsURLField() const { return m_gsURLField.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    void buildWindow();
    void localizeThis();
    void selectType(bool custom);

    YSmartPtr<HVServerList> m_serverList;
    HVAppSettingsStore m_store;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_titleLabel, m_gsURLField;
    YSmartPtr<HVButton> m_standardButton, m_customButton, m_okButton, m_cancelButton;
};
