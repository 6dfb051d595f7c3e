/*
 * Fills the message table from the selected dialog and passes the user's input back to it.
 * setDialog() joins the two by subscribing to the dialog's signals; after that an insertion
 * reloads the table, while an update or a typing change only touches cells that already exist.
 * Scrolling and resizing arrive through the table's bounds observer and may ask the dialog for
 * older rows. Row heights depend on the message text, the table's width and two sets of remembered
 * uids, which are emptied whenever the dialog changes.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogViewController.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageCellView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YIndexSet.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

const YClassName HVChatDialogViewController::kClassName = "HVChatDialogViewController";

namespace {

double monotonicSeconds()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

// White space at either end, not line breaks: a text of line breaks alone is sent.
bool isBlank(const YString* text)
{
    // A null or empty text never enters the loop and counts as blank, so send() ignores it.
    for (uint64_t i = 0; text && i < text->length(); ++i) {
        YUniChar unit = text->characterAtIndex(i);
        if (unit != ' ' && unit != '\t' && unit != 0xA0 && !(unit >= 0x2000 && unit <= 0x200A) && unit != 0x3000 &&
            unit != 0x202F && unit != 0x205F && unit != 0x1680)
            return false;
    }
    return true;
}

} // namespace

HVChatDialogViewController::HVChatDialogViewController()
    : m_view(YMake<HVChatDialogView>()), m_firstMessageUids(YMutableSet::set()), m_firstMessageTmpUids(YMutableSet::set())
{
    m_view->setFrame(YRect{0, 0, 549, 557});
    HVTableView* table = m_view->tableView();
    table->addTableColumn(YMake<HVTableColumn>(YStr("column0")));
    table->setDataSource(this);
    table->setDelegate(this);
    m_view->tableView()->setBoundsObserver([this] { requestHistoryIfContentIsNotEnough(); });
    m_view->textView()->setDelegate(this);
    m_view->sendButton()->setAction([this](HVControl*) { send(); });
    // No dialog is set yet, so this load finds a single row, the typing row.
    table->reloadData();
}

HVChatDialogViewController::~HVChatDialogViewController()
{
    // The observer and the button action capture a plain this, and the dialog's signals hold this
    // as their target. All of them are detached here so that none can call a destroyed controller
    // if the view or the dialog lives longer.
    unbind();
    m_view->tableView()->setBoundsObserver(nullptr);
    m_view->tableView()->setDataSource(nullptr);
    m_view->tableView()->setDelegate(nullptr);
    m_view->textView()->setDelegate(nullptr);
    m_view->sendButton()->setAction(nullptr);
}

void* HVChatDialogViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Works on the dialog m_dialog holds at the moment of the call, so it has to run before m_dialog
// is replaced. Does nothing when no dialog is set.
void HVChatDialogViewController::unbind()
{
    if (!m_dialog) return;
    m_dialog->onRowsInserted.removeTarget(this);
    m_dialog->onRowsUpdated.removeTarget(this);
    m_dialog->onTypingUpdated.removeTarget(this);
}

void HVChatDialogViewController::setDialog(HVChatDialog* dialog)
{
    // The comparison is by chat uid, so another object for the same conversation is ignored too
    // and the input being typed survives. A null dialog never returns here.
    if (dialog && m_dialog && YEqualObjects(dialog->chatUID(), m_dialog->chatUID())) return;
    // The remembered uids only describe runs in the dialog being left; kept, they could give rows
    // of the next one the taller height.
    m_firstMessageUids->removeAllObjects();
    m_firstMessageTmpUids->removeAllObjects();
    unbind();
    m_dialog = dialog;
    if (m_dialog) {
        m_view->showDialog();
        m_dialog->onRowsInserted.addSynchronous(this, &HVChatDialogViewController::dialogDidInsertRows);
        m_dialog->onRowsUpdated.addSynchronous(this, &HVChatDialogViewController::dialogDidUpdateRows);
        m_dialog->onTypingUpdated.addSynchronous(this, &HVChatDialogViewController::updateTyping);
        // Clears the mark on a typing cell left from the previous dialog. Cells built after the
        // reload take their state from the new dialog's isTyping().
        updateTyping(m_dialog, false);
        reload();
        scrollToNewest();
        // The flag may still be set from the previous dialog or from the scrolling just done.
        // Without the reset a short conversation would not ask for its history in the call below.
        m_historyRequestedByScrolling = false;
        requestHistoryIfContentIsNotEnough();
    } else {
        m_view->showSelectChatPlaceholder();
        reload();
    }
    // With no last notice, the first edit in the new dialog sends one at once instead of waiting
    // out the previous dialog's interval.
    m_lastTyping.reset();
    m_view->textView()->setString(YString::string());
    m_view->updateInputHeight();
}

void HVChatDialogViewController::showNotLoggedInLabel()
{
    m_view->showNotLoggedInPlaceholder();
}

void HVChatDialogViewController::windowDidResize()
{
    // Layout comes first because rowHeightHint() wraps text to the table's current width; heights
    // asked for earlier would be measured against the old one.
    m_view->layoutSubtreeIfNeeded();
    m_view->tableView()->noteHeightOfRowsWithIndexesChanged();
    m_view->setNeedsLayout();
}

void HVChatDialogViewController::reload()
{
    m_view->tableView()->reloadData();
    m_view->setNeedsLayout();
    m_view->layoutSubtreeIfNeeded();
}

void HVChatDialogViewController::scrollToNewest()
{
    m_view->tableView()->scrollRowToVisible(tableRow(0));
}

int64_t HVChatDialogViewController::rowCount() const
{
    // The extra row is the typing row, so the count is at least 1. With 4 dialog rows it is 5: row
    // 0 is table row 4, and the dialog's oldest, index 3, is row 4 and table row 0.
    return (m_dialog ? static_cast<int64_t>(m_dialog->rowCount()) : 0) + 1;
}

// A missing message, sender or own uid gives false, so such a message is shown as someone else's.
bool HVChatDialogViewController::isOwnMessage(const YDictionary* message, const YString* selfUID)
{
    YSmartPtr<YString> from = message ? message->stringForKey(YStr("from")) : nullptr;
    return from && selfUID && from->isEqualToString(selfUID);
}

bool HVChatDialogViewController::isOwn(const YDictionary* message) const
{
    MHVChat* chat = m_dialog ? m_dialog->chat() : nullptr;
    YSmartPtr<YString> self = chat ? chat->selfUID() : nullptr;
    return isOwnMessage(message, self);
}

double HVChatDialogViewController::heightOfRow(int64_t row)
{
    // Row 0 has no counterpart in the dialog, so it must be caught before the subtraction below,
    // which would wrap around as an unsigned index.
    if (row <= 0 || !m_dialog) return kTypingRowHeight;
    YSmartPtr<YObject> content = m_dialog->rowAtIndex(static_cast<uint64_t>(row - 1));
    YSmartPtr<YDictionary> message = YCast<YDictionary>(content.get());
    return message ? rowHeightHint(message, row) : kDateRowHeight;
}

// The laid-out text plus the fixed part of a first-of-run row, or of a row that once measured
// as one (so it keeps its height when older messages of its sender come in above it).
double HVChatDialogViewController::rowHeightHint(const YDictionary* message, int64_t row)
{
    YSmartPtr<YNumber> tmpuid = HVChatPackets::numberKey(message->numberForKey(YStr("tmpuid")));
    YSmartPtr<YNumber> uid = HVChatPackets::numberKey(message->numberForKey(YStr("uid")));
    YSmartPtr<YString> body = message->stringForKey(YStr("body"));
    bool first = m_dialog->isFirstMessageOfRun(static_cast<uint64_t>(row - 1));
    // Only the uid set is consulted here. A message that has just a tmpuid is noted in the other
    // set, and dialogDidUpdateRows() moves it over once its uid is known.
    bool remembered = uid && m_firstMessageUids->containsObject(uid);
    if (first && uid) m_firstMessageUids->addObject(uid);
    if (first && tmpuid) m_firstMessageTmpUids->addObject(tmpuid);
    double textHeight = 0;
    HVUIBackend* backend = HVUIBackend::shared();
    if (body && body->length() && backend) {
        // The lower bound keeps the wrapping width positive when the table is narrower than the
        // inset, as it can be before the first layout.
        double width = std::max(1.0, m_view->tableView()->bounds().width - HVChatMessageCellView::kTextWidthInset);
        textHeight = HVChatMessageTextView::textHeight(body, HVChatMessageCellView::kTextFontSize, width);
    }
    return textHeight + (first || remembered ? HVChatMessageCellView::kFirstExtraHeight : HVChatMessageCellView::kNotFirstExtraHeight);
}

HVView* HVChatDialogViewController::viewOfRow(int64_t row, bool makeIfNecessary)
{
    return m_view->tableView()->viewAtColumnRow(0, tableRow(row), makeIfNecessary);
}

int64_t HVChatDialogViewController::numberOfRowsInTableView(HVTableView*)
{
    return rowCount();
}

double HVChatDialogViewController::tableViewHeightOfRow(HVTableView*, int64_t row)
{
    // tableRow() is its own inverse, so it also turns a table index into a row from the bottom:
    // with 5 rows, 4 becomes 0 and 0 becomes 4.
    return heightOfRow(tableRow(row));
}

YSmartPtr<HVView> HVChatDialogViewController::tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn*, int64_t tableIndex)
{
    int64_t row = tableRow(tableIndex);
    if (row <= 0 || !m_dialog) {
        YSmartPtr<HVChatMessageTypingCellView> cell =
            YCast<HVChatMessageTypingCellView>(tableView->makeViewWithIdentifier(YStr("typing_message_cell"), this).get());
        if (!cell) cell = YMake<HVChatMessageTypingCellView>();
        cell->setTyping(m_dialog && m_dialog->isTyping());
        return cell;
    }
    YSmartPtr<YObject> content = m_dialog->rowAtIndex(static_cast<uint64_t>(row - 1));
    if (YSmartPtr<YDate> date = YCast<YDate>(content.get())) {
        YSmartPtr<HVChatMessageDateCellView> cell =
            YCast<HVChatMessageDateCellView>(tableView->makeViewWithIdentifier(YStr("date_separator_message_cell"), this).get());
        if (!cell) cell = YMake<HVChatMessageDateCellView>();
        // A reused cell may still be fading for its former row; its timer would go on changing the
        // opacity under the new content.
        cell->fade()->stop();
        cell->setDate(date);
        return cell;
    }
    // The two forms of message cell have separate reuse identifiers, so a cell made for the start
    // of a run is not handed to a row inside one.
    bool first = m_dialog->isFirstMessageOfRun(static_cast<uint64_t>(row - 1));
    YSmartPtr<HVChatMessageCellView> cell = YCast<HVChatMessageCellView>(
        tableView->makeViewWithIdentifier(YStr(first ? "first_message_cell" : "not_first_message_cell"), this).get());
    if (!cell) cell = first ? HVChatMessageCellView::cellForFirstMessage() : HVChatMessageCellView::cellForNotFirstMessage();
    YSmartPtr<YDictionary> message = YCast<YDictionary>(content.get());
    cell->fade()->stop();
    cell->setMessage(message, isOwn(message));
    cell->messageTextView()->setLinkHandler(m_linkHandler);
    return cell;
}

// A message or two fade in; a page of history comes in at once, as a batch that large would
// only flicker.
void HVChatDialogViewController::dialogDidInsertRows(HVChatDialog*, YIndexSet* rows)
{
    // The reload has to come first: the new rows shift table indexes, and the lookups below need
    // the cells of the new arrangement.
    reload();
    if (!rows || rows->count() >= kFadedInsertionLimit) return;
    for (uint64_t index = rows->firstIndex(); index != static_cast<uint64_t>(YNotFound); index = rows->indexGreaterThanIndex(index)) {
        // Dialog index i is row i + 1 here, since row 0 is the typing row. Passing false makes no
        // cells, so only rows that already have one fade.
        HVView* view = viewOfRow(static_cast<int64_t>(index) + 1, false);
        if (HVChatMessageCellView* cell = YCastPtr<HVChatMessageCellView>(view)) cell->fade()->start();
        else if (HVChatMessageDateCellView* date = YCastPtr<HVChatMessageDateCellView>(view)) date->fade()->start();
    }
}

void HVChatDialogViewController::dialogDidUpdateRows(HVChatDialog*, YIndexSet* rows, YDictionary* tmpUidsToUids)
{
    YSmartPtr<YArray> keys = tmpUidsToUids ? tmpUidsToUids->allKeys() : nullptr;
    // Carries the first-of-run memory from temporary to final uids. If tmpuid 1 was measured as a
    // first message and is confirmed as uid 101, 1 leaves one set and 101 enters the other, so the
    // row keeps its height.
    for (uint64_t i = 0; keys && i < keys->count(); ++i) {
        YSmartPtr<YNumber> tmpuid = HVChatPackets::numberKey(keys->numberAtIndex(i));
        YSmartPtr<YNumber> uid = HVChatPackets::numberKey(tmpUidsToUids->numberForKey(keys->objectAtIndex(i)));
        if (!tmpuid || !uid || !m_firstMessageTmpUids->containsObject(tmpuid)) continue;
        m_firstMessageTmpUids->removeObject(tmpuid);
        m_firstMessageUids->addObject(uid);
    }
    for (uint64_t index = rows ? rows->firstIndex() : static_cast<uint64_t>(YNotFound); index != static_cast<uint64_t>(YNotFound);
         index = rows->indexGreaterThanIndex(index)) {
        // A row without a cell is skipped; it reads the dialog's current content when the table
        // asks for its view.
        HVChatMessageCellView* cell = YCastPtr<HVChatMessageCellView>(viewOfRow(static_cast<int64_t>(index) + 1, false));
        YSmartPtr<YDictionary> message = YCast<YDictionary>(m_dialog->rowAtIndex(index).get());
        if (cell && message) cell->setMessage(message, isOwn(message));
    }
}

void HVChatDialogViewController::updateTyping(HVChatDialog*, bool typing)
{
    m_typing = typing;
    if (HVChatMessageTypingCellView* cell = YCastPtr<HVChatMessageTypingCellView>(viewOfRow(0, false))) cell->setTyping(typing);
}

// Within 40 points of the list's top (or a list shorter than its space): one request per
// approach; moving away from the top lets the next approach ask again.
void HVChatDialogViewController::requestHistoryIfContentIsNotEnough()
{
    if (!m_dialog) return;
    // The flag allows one request per approach: offsets 60, 35, 20 ask once, at 35, and a later 50
    // followed by 30 asks again. This runs on each bounds change, so without the flag every small
    // scroll near the top would send a request.
    if (m_view->tableView()->scrollOffset() < kHistoryDistance) {
        if (m_historyRequestedByScrolling) return;
        m_historyRequestedByScrolling = true;
        m_dialog->requestHistory();
    } else {
        m_historyRequestedByScrolling = false;
    }
}

void HVChatDialogViewController::send()
{
    YSmartPtr<YString> text = m_view->textView()->string();
    // Nothing is cleared on this path, so text typed without a dialog stays in the input.
    if (!m_dialog || isBlank(text)) return;
    m_dialog->sendText(text);
    m_view->textView()->setString(YString::string());
    m_view->updateInputHeight();
    scrollToNewest();
}

bool HVChatDialogViewController::textViewDoCommandBySelector(HVTextView* textView, std::string_view selector)
{
    if (selector == "insertLineBreak:") {
        send();
        return true;
    }
    if (selector == "insertNewline:") {
        YSmartPtr<YString> text = textView->string();
        textView->setString(text ? text->stringByAppendingString(YStr("\n")) : YStr("\n"));
        m_view->updateInputHeight();
        return true;
    }
    return false;
}

void HVChatDialogViewController::textDidChange(HVTextView*)
{
    double now = monotonicSeconds();
    // Edits at 10.0, 10.5 and 11.2 seconds send notices at 10.0 and 11.2. The clock is monotonic,
    // so a change of the system time cannot hold notices back.
    if (m_dialog && (!m_lastTyping || now > *m_lastTyping + kTypingNoticeInterval)) {
        m_lastTyping = now;
        m_dialog->sendTyping();
    }
    m_view->updateInputHeight();
}
