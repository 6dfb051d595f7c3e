#pragma once
// The dialog pane's views: the message list growing up from the input area (its newest row,
// the typing row, at the bottom), the input area with its send button, and a centred
// placeholder that stands in for both while no dialog is shown or chat is unusable.

#include "Client/Desktop/Sources/Windows/Chat/HVChatURLTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextView.h"

#include <functional>

// The list: it tells each scroll and each new placing of its rows.
class HVChatDialogTableView : public HVTableView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTableView::HVTableView;
    void* cast(YClassName name) const override;
    void setBoundsObserver(std::function<void()> observer) { m_observer = std::move(observer); }

protected:
    void tile() override;

private:
    std::function<void()> m_observer;
};

// The input text: Return sends, Shift-Return starts a new line (as the commands
// "insertLineBreak:" and "insertNewline:", which the delegate sees).
class HVChatDialogTextView : public HVTextView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kReturnKeyCode = 36;
    using HVTextView::HVTextView;
    void* cast(YClassName name) const override;
    void keyDown(const HVEvent& event) override;
};

class HVChatDialogView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // The input area: one line of text plus this, growing with the text up to kMaxInputTextHeight.
    static constexpr double kInputExtraHeight = 26;
    static constexpr double kMaxInputTextHeight = 100;

    HVChatDialogView();
    void* cast(YClassName name) const override;

    HVChatDialogTableView* tableView() const { return m_tableView.get(); }
    HVChatDialogTextView* textView() const { return m_textView.get(); }
    HVButton* sendButton() const { return m_sendButton.get(); }
    HVTextField* placeholderLabel() const { return m_placeholderLabel.get(); }
    double inputHeight() const { return m_inputHeight; }

    void showDialog();
    void showSelectChatPlaceholder();
    void showNotLoggedInPlaceholder();
    // Measures the input text again (after each edit and each change of the text).
    void updateInputHeight();

    void layout() override;

private:
    void showPlaceholder(YSmartPtr<YString> text);
    double inputTextWidth() const;

    YSmartPtr<HVChatDialogTableView> m_tableView;
    YSmartPtr<HVChatDialogTextView> m_textView;
    YSmartPtr<HVButton> m_sendButton;
    YSmartPtr<HVChatURLTextField> m_placeholderLabel;
    double m_inputHeight = 41;
};
