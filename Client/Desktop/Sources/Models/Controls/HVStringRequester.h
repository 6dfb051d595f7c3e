#pragma once
// A sheet that asks for one line of text (a name): a label, the field with a placeholder and a
// default value, OK and Cancel. The value is trimmed, at most 255 characters long, and must be
// none of the refused values (names already in use); OK is enabled only for such a value, and
// Return takes it only then. The sheet ends with 1 for OK and 0 for Cancel; the caller reads
// categoryName in its completion.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YArray.h"

#include <functional>

class HVStringRequester : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVStringRequester();
    ~HVStringRequester() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    HVTextField* label() const { return m_label.get(); }
    HVTextField* textField() const { return m_textField.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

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

    // Shows the requester as a sheet of the window; the completion gets 1 (OK) or 0 (Cancel).
    void beginSheetForWindow(HVUIWindow* parent, std::function<void(int64_t returnCode)> completion);

    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

private:
    void localizeThis();
    void awakeFromNib();
    void updateOkButton();
    void endSheet(int64_t code);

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
