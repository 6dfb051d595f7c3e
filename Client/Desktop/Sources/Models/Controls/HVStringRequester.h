#pragma once
// A sheet that asks for one line of text: a label, the field with a placeholder and a default
// value, OK and Cancel; Return in the field is OK, Escape Cancel. The caller reads categoryName
// (the text trimmed) in its completion. Its kind says the rest: a name is at most 255 characters
// long and must be none of the refused values (names already in use), OK being enabled and Return
// taking it only then, and the sheet ends with 1 for OK and 0 for Cancel; the lock message of a
// remote screen takes any text and ends with 0 for OK and 1 for Cancel.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YArray.h"

#include <functional>

class HVStringRequester : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // What tells the requesters apart.
    struct Kind {
        const char* logTag;
        double width;
        int64_t okCode;
        int64_t cancelCode;
        bool checksValue; // the length limit, a non-empty value and the refused values
    };
    static const Kind kName;
    static const Kind kLockMessage;

    explicit HVStringRequester(const Kind& kind = kName);
    // The lock message's sheet: the prompt "Please provide a message for user:", the message
    // "Screen locked by" and the local user's full name, the title "Lock Message".
    static YSmartPtr<HVStringRequester> lockMessageRequester();
    ~HVStringRequester() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    HVTextField* label() const { return m_label.get(); }
    HVTextField* textField() const { return m_textField.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }
    int64_t okCode() const { return m_kind.okCode; }
    int64_t cancelCode() const { return m_kind.cancelCode; }

    // The sheet's window title, which says what the name is for.
    void setTitle(const YString* title);
    void setLabelText(const YString* text);
    void setDefaultText(const YString* text);
    void setOkButtonTitle(const YString* title);
    void setPlaceholderText(const YString* text);
    // A YArray of YString, kept (not copied).
    void setUnallowedStrings(YArray* strings);

    // The field's value without white space and line breaks at either end.
    YSmartPtr<YString> categoryName() const;
    bool isValueCorrect() const;

    void okAction();
    void cancelAction();

    // Shows the requester as a sheet of the window; the completion gets okCode or cancelCode.
    void beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t returnCode)> completion);

    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

private:
    // The local user's full name from the passwd entry, else the login name; empty without either.
    static YSmartPtr<YString> userFullName();
    void localizeThis();
    void awakeFromNib();
    void updateOkButton();
    void endSheet(int64_t code);

    const Kind m_kind;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_label;
    YSmartPtr<HVTextField> m_textField;
    YSmartPtr<HVButton> m_okButton;
    YSmartPtr<HVButton> m_cancelButton;
    YSmartPtr<YString> m_labelText;
    YSmartPtr<YString> m_defaultText;
    YSmartPtr<YString> m_okButtonTitle;
    YSmartPtr<YString> m_placeholderText;
    YSmartPtr<YArray> m_unallowedStrings;
};
