#pragma once
// The sheet that asks for the message a remote screen shows while it is locked: a prompt, the
// message field (filled with "Screen locked by" and the user's name), OK and Cancel. Return in
// the field is OK, Escape Cancel. The sheet ends with 0 for OK and 1 for Cancel; the caller reads
// message in its completion. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <functional>

class HVViewerLockMessageRequester : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kReturnOK = 0;
    static constexpr int64_t kReturnCancel = 1;

    HVViewerLockMessageRequester();
    ~HVViewerLockMessageRequester() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    HVTextField* label() const { return m_label.get(); }
    HVTextField* textField() const { return m_textField.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

    void setLabelText(const YString* text);
    void setDefaultText(const YString* text);
    // The field's text without white space and line breaks at either end.
    YSmartPtr<YString> message() const;

    void okAction();
    void cancelAction();
    // Shows the requester as a sheet of the window; the completion gets 0 (OK) or 1 (Cancel).
    void beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t returnCode)> completion);

    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    // The local user's full name from the passwd entry, else the login name; empty without either.
    static YSmartPtr<YString> userFullName();

private:
    void localizeThis();
    void endSheet(int64_t code);

    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_label;
    YSmartPtr<HVTextField> m_textField;
    YSmartPtr<HVButton> m_okButton;
    YSmartPtr<HVButton> m_cancelButton;
    YSmartPtr<YString> m_labelText;
    YSmartPtr<YString> m_defaultText;
};
