#pragma once
// The title band of the dialog pane: the conversation's title over its status line, both
// centred.

#include "Client/Desktop/Sources/Windows/Chat/HVChatURLTextField.h"

class HVChatDialogTitleView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVChatDialogTitleView();
    void* cast(YClassName name) const override;

    HVTextField* titleField() const { return m_titleField.get(); }
    HVTextField* subtitleField() const { return m_subtitleField.get(); }
    // A null text leaves the old one.
    void setTitle(const YString* title);
    void setSubtitle(const YString* subtitle);

    void layout() override;

private:
    YSmartPtr<HVChatURLTextField> m_titleField;
    YSmartPtr<HVChatURLTextField> m_subtitleField;
};
