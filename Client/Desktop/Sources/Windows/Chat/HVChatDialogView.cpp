#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogView.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatDialogTableView::kClassName = "HVChatDialogTableView";
const YClassName HVChatDialogTextView::kClassName = "HVChatDialogTextView";
const YClassName HVChatDialogView::kClassName = "HVChatDialogView";

namespace {

constexpr double kSendButtonSide = 24;
constexpr double kInputFontSize = 12;

} // namespace

void* HVChatDialogTableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableView::cast(name);
}

void HVChatDialogTableView::tile()
{
    HVTableView::tile();
    if (m_observer) m_observer();
}

void* HVChatDialogTextView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextView::cast(name);
}

void HVChatDialogTextView::keyDown(const HVEvent& event)
{
    if (event.keyCode == kReturnKeyCode) {
        doCommandBySelector((event.modifierFlags & kHVEventModifierShift) ? "insertNewline:" : "insertLineBreak:");
        return;
    }
    HVTextView::keyDown(event);
}

HVChatDialogView::HVChatDialogView()
    : m_tableView(YMake<HVChatDialogTableView>(YRect{0, 42, 549, 515})), m_textView(YMake<HVChatDialogTextView>(YRect{20, 0, 473, 41})),
      m_sendButton(YMake<HVButton>(YRect{509, 8, kSendButtonSide, kSendButtonSide})), m_placeholderLabel(HVChatURLTextField::label(13))
{
    m_textView->setFont("", kInputFontSize);
    m_sendButton->setBordered(false);
    m_sendButton->setIdentifier(YStr("sendTemplate"));
    HVTextStyle style = m_placeholderLabel->textStyle();
    style.alignment = HVTextAlignment::center;
    style.truncatesTail = false;
    m_placeholderLabel->setTextStyle(style);
    for (HVView* view : std::initializer_list<HVView*>{m_tableView, m_textView, m_sendButton, m_placeholderLabel}) addSubview(view);
    showSelectChatPlaceholder();
}

void* HVChatDialogView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatDialogView::showDialog()
{
    m_tableView->setHidden(false);
    m_textView->setHidden(false);
    m_sendButton->setHidden(false);
    m_placeholderLabel->setHidden(true);
    setNeedsDisplay();
    if (HVUIWindow* owner = window()) owner->makeFirstResponder(m_textView.get());
}

void HVChatDialogView::showPlaceholder(YSmartPtr<YString> text)
{
    m_tableView->setHidden(true);
    m_textView->setHidden(true);
    m_sendButton->setHidden(true);
    m_placeholderLabel->setStringValue(text);
    m_placeholderLabel->setClickable(false);
    m_placeholderLabel->setHidden(false);
    setNeedsDisplay();
}

void HVChatDialogView::showSelectChatPlaceholder()
{
    showPlaceholder(YLocalizedString("Select a chat to start messaging", "[Mac] Chat Window - empty dialog label"));
}

void HVChatDialogView::showNotLoggedInPlaceholder()
{
    showPlaceholder(YLocalizedString("Chat needs a Halvane Cloud account. Log in to start messaging.", "[Mac] Chat Window - not logged in label"));
}

double HVChatDialogView::inputTextWidth() const
{
    return std::max(1.0, bounds().width - 20 - 16 - kSendButtonSide - 16);
}

// One line of 12-point text gives 41 points; the area grows with the text to 126 and then
// scrolls inside.
void HVChatDialogView::updateInputHeight()
{
    HVUIBackend* backend = HVUIBackend::shared();
    YString* text = m_textView->string();
    double lineHeight = backend ? backend->textSize(YStr("X"), kInputFontSize).height : 15;
    double textHeight = backend && text && text->length() ? backend->wrappedTextSize(text, kInputFontSize, inputTextWidth()).height : lineHeight;
    double height = std::min(std::max(textHeight, lineHeight), kMaxInputTextHeight) + kInputExtraHeight;
    if (height == m_inputHeight) return;
    m_inputHeight = height;
    setNeedsLayout();
}

// The input area along the bottom, the list 1 point above it; while the rows are fewer than
// the space, the list sits on the input area so that it grows upwards.
void HVChatDialogView::layout()
{
    YRect b = bounds();
    m_textView->setFrame(YRect{20, 0, inputTextWidth(), m_inputHeight});
    m_sendButton->setFrame(YRect{b.width - 16 - kSendButtonSide, (m_inputHeight - kSendButtonSide) / 2, kSendButtonSide, kSendButtonSide});
    double space = std::max(0.0, b.height - m_inputHeight - 1);
    double listHeight = std::min(space, m_tableView->contentHeight());
    m_tableView->setFrame(YRect{0, m_inputHeight + 1, b.width, listHeight});
    m_placeholderLabel->setFrame(YRect{0, (b.height - 20) / 2, b.width, 20});
}
