#pragma once
// The right pane of the chat window: the selected dialog's rows (newest at the bottom, the
// typing row under them, day separators between days), the input with Return to send, typing
// notices at most once a second, and history asked for as the list nears its top.
//
// Rows are counted as the dialog counts them, from the bottom: row 0 is the typing row and row
// r the dialog's row r - 1. The table beneath draws top-down, so its row t is row count - 1 - t.

#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogView.h"

#include <optional>
#include <string>
#include <functional>

class HVChatDialog;
class YIndexSet;
class YMutableSet;

class HVChatDialogViewController : public YObject, public HVTableViewDataSource, public HVTableViewDelegate, public HVTextViewEditingDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kTypingRowHeight = 38;
    static constexpr double kDateRowHeight = 30;
    // How close to the top of the list (points) asks for older messages.
    static constexpr double kHistoryDistance = 40;
    // Seconds between typing notices.
    static constexpr double kTypingNoticeInterval = 1.0;
    // Fewer rows inserted at once than this fade in.
    static constexpr uint64_t kFadedInsertionLimit = 3;

    HVChatDialogViewController();
    ~HVChatDialogViewController() override;
    void* cast(YClassName name) const override;

    HVChatDialogView* dialogView() const { return m_view.get(); }
    HVChatDialog* dialog() const { return m_dialog.get(); }
    // What a click on a link in a message does with its address.
    void setLinkHandler(std::function<void(const std::string& url)> handler) { m_linkHandler = std::move(handler); }

    // The same conversation again changes nothing; another clears the input and shows the
    // newest rows; null shows the select-chat placeholder.
    void setDialog(HVChatDialog* dialog);
    void showNotLoggedInLabel();
    void windowDidResize();

    // The rows from the bottom (row 0 the typing row).
    int64_t rowCount() const;
    double heightOfRow(int64_t row);
    // The cell of a row as the table shows it (made when needed).
    HVView* viewOfRow(int64_t row, bool makeIfNecessary);

    void dialogDidInsertRows(HVChatDialog* dialog, YIndexSet* rows);
    void dialogDidUpdateRows(HVChatDialog* dialog, YIndexSet* rows, YDictionary* tmpUidsToUids);
    void updateTyping(HVChatDialog* dialog, bool typing);
    void requestHistoryIfContentIsNotEnough();
    void send();
    static bool isOwnMessage(const YDictionary* message, const YString* selfUID);

    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    double tableViewHeightOfRow(HVTableView* tableView, int64_t row) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    bool tableViewShouldSelectRow(HVTableView*, int64_t) override { return false; }
    bool textViewDoCommandBySelector(HVTextView* textView, std::string_view selector) override;
    void textDidChange(HVTextView* textView) override;

private:
    int64_t tableRow(int64_t row) const { return rowCount() - 1 - row; }
    double rowHeightHint(const YDictionary* message, int64_t row);
    bool isOwn(const YDictionary* message) const;
    void unbind();
    void reload();
    void scrollToNewest();

    YSmartPtr<HVChatDialogView> m_view;
    YSmartPtr<HVChatDialog> m_dialog;
    YSmartPtr<YMutableSet> m_firstMessageUids;
    YSmartPtr<YMutableSet> m_firstMessageTmpUids;
    // Monotonic seconds of the last typing notice; none since the dialog was set.
    std::optional<double> m_lastTyping;
    std::function<void(const std::string&)> m_linkHandler;
    bool m_typing = false;
    bool m_historyRequestedByScrolling = false;
};
