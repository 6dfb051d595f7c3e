#pragma once
// The search field above the dialog list, inset 14 points at the sides and 10 at top and bottom.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVChatDialogListSearchView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVChatDialogListSearchView();
    void* cast(YClassName name) const override;

    HVTextField* searchField() const { return m_searchField.get(); }
    void layout() override;

private:
    YSmartPtr<HVTextField> m_searchField;
};
