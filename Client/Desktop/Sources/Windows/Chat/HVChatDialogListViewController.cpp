#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogListViewController.h"

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogCellView.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatDialogListViewController::kClassName = "HVChatDialogListViewController";

namespace {

// The list fills its pane edge to edge.
class HVChatDialogListPane : public HVView {
public:
    explicit HVChatDialogListPane(HVTableView* table) : m_table(table) { addSubview(table); }
    void layout() override { m_table->setFrame(bounds()); }

private:
    HVTableView* m_table;
};

} // namespace

HVChatDialogListViewController::HVChatDialogListViewController()
    : m_dialogs(YArray::array()), m_tableView(YMake<HVTableView>(YRect{0, 0, 250, 557}))
{
    m_tableView->addTableColumn(YMake<HVTableColumn>(YStr("column0")));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_view = YMake<HVChatDialogListPane>(m_tableView.get());
    m_view->setFrame(YRect{0, 0, 250, 557});
}

HVChatDialogListViewController::~HVChatDialogListViewController()
{
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
}

void* HVChatDialogListViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVChatDialogListViewController::setChat(HVChat* chat)
{
    m_chat = chat;
    updateDialogs();
}

void HVChatDialogListViewController::setSearchString(const YString* search)
{
    m_searchString = const_cast<YString*>(search);
    updateDialogs();
}

int64_t HVChatDialogListViewController::rowOfDialog(const HVChatDialog* dialog) const
{
    for (uint64_t i = 0; dialog && i < m_dialogs->count(); ++i)
        if (m_dialogs->objectAtIndex(i)->isEqual(dialog)) return static_cast<int64_t>(i);
    return -1;
}

void HVChatDialogListViewController::updateDialogs()
{
    m_dialogs = m_chat ? YSmartPtr<YArray>(m_chat->dialogsMatchingSearchString(m_searchString)) : YArray::array();
    // The rows stand for other dialogs now: what the table keeps of its selection says nothing.
    YSmartPtr<HVChatDialog> selected = m_chat ? m_chat->selectedDialog() : nullptr;
    int64_t row = rowOfDialog(selected);
    m_reloading = true;
    m_tableView->reloadData();
    if (row < 0) m_tableView->deselectAll();
    m_reloading = false;
    if (!selected) return;
    if (row < 0) clearSelectedDialog();
    else m_tableView->selectRowIndexes({row}, false);
}

void HVChatDialogListViewController::selectDialog(HVChatDialog* dialog)
{
    int64_t row = rowOfDialog(dialog);
    if (row < 0) return;
    m_tableView->selectRowIndexes({row}, false);
    m_tableView->scrollRowToVisible(row);
}

void HVChatDialogListViewController::setSelectedDialog(HVChatDialog* dialog)
{
    if (m_chat) m_chat->selectDialog(dialog->chatUID());
    if (m_delegate) m_delegate->dialogSelectedInDialogList(dialog, this);
}

void HVChatDialogListViewController::clearSelectedDialog()
{
    if (m_chat) m_chat->clearSelectedDialog();
    if (m_delegate) m_delegate->dialogSelectedInDialogList(nullptr, this);
}

int64_t HVChatDialogListViewController::numberOfRowsInTableView(HVTableView*)
{
    return static_cast<int64_t>(m_dialogs->count());
}

double HVChatDialogListViewController::tableViewHeightOfRow(HVTableView*, int64_t)
{
    return kRowHeight;
}

YSmartPtr<HVView> HVChatDialogListViewController::tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn*, int64_t row)
{
    YSmartPtr<HVChatDialogCellView> cell = YCast<HVChatDialogCellView>(tableView->makeViewWithIdentifier(YStr("dialog_cell"), this).get());
    if (!cell) cell = YMake<HVChatDialogCellView>();
    if (row >= 0 && static_cast<uint64_t>(row) < m_dialogs->count())
        cell->setDialog(static_cast<HVChatDialog*>(m_dialogs->objectAtIndex(static_cast<uint64_t>(row))));
    return cell;
}

void HVChatDialogListViewController::tableViewSelectionDidChange(HVTableView* tableView)
{
    if (m_reloading) return;
    int64_t row = tableView->selectedRow();
    if (row < 0 || static_cast<uint64_t>(row) >= m_dialogs->count()) clearSelectedDialog();
    else setSelectedDialog(static_cast<HVChatDialog*>(m_dialogs->objectAtIndex(static_cast<uint64_t>(row))));
}
