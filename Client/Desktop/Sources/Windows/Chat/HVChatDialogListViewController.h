#pragma once
// The left pane of the chat window: the chat's dialogs, filtered by the search text, one
// 60-point row each. Selecting a row selects the dialog in the chat and tells the delegate.

#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

class HVChat;
class HVChatDialog;
class HVChatDialogListViewController;

class HVChatDialogListViewControllerDelegate {
public:
    virtual ~HVChatDialogListViewControllerDelegate() = default;
    // dialogSelected:inDialogList: the dialog now selected, or null.
    virtual void dialogSelectedInDialogList(HVChatDialog* dialog, HVChatDialogListViewController* list) = 0;
};

class HVChatDialogListViewController : public YObject, public HVTableViewDataSource, public HVTableViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kRowHeight = 60;

    HVChatDialogListViewController();
    ~HVChatDialogListViewController() override;
    void* cast(YClassName name) const override;

    HVView* view() const { return m_view.get(); }
    HVTableView* tableView() const { return m_tableView.get(); }
    YArray* dialogs() const { return m_dialogs.get(); }

    void setChat(HVChat* chat);
    void setSearchString(const YString* search);
    // Rebuilds the list from the chat and restores the chat's selection in it (clearing it
    // when the search hides the selected dialog).
    void updateDialogs();
    // Selects and reveals the dialog's row; null or a dialog not listed changes nothing.
    void selectDialog(HVChatDialog* dialog);
    void setSelectedDialog(HVChatDialog* dialog);
    void clearSelectedDialog();
    // Not retained.
    void setDelegate(HVChatDialogListViewControllerDelegate* delegate) { m_delegate = delegate; }

    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    double tableViewHeightOfRow(HVTableView* tableView, int64_t row) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    void tableViewSelectionDidChange(HVTableView* tableView) override;

private:
    int64_t rowOfDialog(const HVChatDialog* dialog) const;

    YSmartPtr<HVChat> m_chat;
    YSmartPtr<YString> m_searchString;
    YSmartPtr<YArray> m_dialogs;
    YSmartPtr<HVView> m_view;
    YSmartPtr<HVTableView> m_tableView;
    HVChatDialogListViewControllerDelegate* m_delegate = nullptr;
    bool m_reloading = false;
};
