#pragma once
// One row of the dialog list: the online mark, the title over the status line, the typing mark
// and the unread badge. It follows its dialog's unread, typing and status lists while it shows
// the dialog.

#include "Client/Desktop/Sources/Windows/Chat/HVChatIconView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatURLTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"

class HVChatDialog;

class HVChatDialogCellView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVChatDialogCellView();
    ~HVChatDialogCellView() override;
    void* cast(YClassName name) const override;

    HVChatDialog* dialog() const { return m_dialog.get(); }
    void setDialog(HVChatDialog* dialog);
    void updateData();

    void dialogDidUpdateUnreadCount(HVChatDialog* dialog, unsigned long long count);
    void dialogDidUpdateTypingStatus(HVChatDialog* dialog, bool typing);
    void dialogDidUpdateOnlineStatus(HVChatDialog* dialog);

    HVTextField* titleField() const { return m_titleField.get(); }
    HVTextField* subtitleField() const { return m_subtitleField.get(); }
    HVButton* unreadCountBadge() const { return m_unreadCountBadge.get(); }
    HVView* typingIcon() const { return m_typingIcon.get(); }
    // Its identifier names the image shown: "mark_online" or "mark_offline".
    HVView* statusIcon() const { return m_statusIcon.get(); }

    void layout() override;

private:
    void setUnreadCount(unsigned long long count);
    void unbind();

    YSmartPtr<HVChatDialog> m_dialog;
    YSmartPtr<HVChatURLTextField> m_titleField;
    YSmartPtr<HVChatURLTextField> m_subtitleField;
    YSmartPtr<HVButton> m_unreadCountBadge;
    YSmartPtr<HVChatIconView> m_typingIcon;
    YSmartPtr<HVChatIconView> m_statusIcon;
};

// The badge passes clicks on to the row, so a click on it selects the row.
class HVChatDialogBadgeButton : public HVButton {
    Y_DECLARE_CLASS_NAME()
public:
    using HVButton::HVButton;
    void* cast(YClassName name) const override;
    void mouseDown(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    HVView* hitTest(YPoint pointInSuperview) override;
};
