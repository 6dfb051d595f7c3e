#pragma once
// The one field editor of every text field in the main window. When a field begins editing it
// keeps the field's text; Return ends the edit (the typed text stands), Escape puts the kept
// text back and then ends the edit, so the field keeps what it had. A name field of the server
// table draws its background and frame while it is edited, and a name or group title being
// renamed is selected whole once the field has the keyboard. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVMainWindowFieldEditor : public YObject, public HVFieldEditor {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    void fieldDidBeginEditing(HVTextField* field) override;
    void fieldDidEndEditing(HVTextField* field) override;
    bool doCommandBySelector(HVTextField* field, std::string_view selector) override;

    // The text the edited field had when editing began.
    YString* initialString() const { return m_initialString; }
    HVTextField* editedField() const { return m_field; }

private:
    void selectWholeText();

    YSmartPtr<YString> m_initialString;
    YSmartPtr<HVTextField> m_field;
    // Whether the edited field drew its background before the edit.
    bool m_fieldDrewBackground = false;
    bool m_fieldWasBezeled = false;
};
