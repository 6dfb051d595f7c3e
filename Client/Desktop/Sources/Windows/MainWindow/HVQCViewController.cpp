#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVQCViewController::kClassName = "HVQCViewController";

namespace {

const char* const kHVQCViewTag = "QCView";
constexpr double kHVQCFieldWidth = 320;
constexpr double kHVQCRowHeight = 24;
constexpr double kHVQCGap = 10;

HVTextField* HVQCLabel(YSmartPtr<HVTextField>* slot, double fontSize, bool bold, HVColorValue color)
{
    *slot = YMake<HVTextField>();
    HVTextStyle style;
    style.fontSize = fontSize;
    style.bold = bold;
    style.alignment = HVTextAlignment::center;
    style.color = color;
    style.wraps = true;
    (*slot)->setTextStyle(style);
    (*slot)->setEditable(false);
    (*slot)->setBezeled(false);
    (*slot)->setDrawsBackground(false);
    return *slot;
}

// The completion list: an opaque box with a frame, over the controls under the field.
class HVQCCompletionListView : public HVView {
public:
    void drawRect(HVGraphics& graphics, YRect) override
    {
        graphics.fillRect(bounds(), HVColor::systemWindowBackground());
        graphics.strokeRect(bounds(), HVColor::separatorColor(), 1);
    }
};

// The pane's root: the controls in one centred column, the completion list over what lies under
// the field.
class HVQCPaneView : public HVView {
public:
    explicit HVQCPaneView(HVQCViewController* owner) : m_owner(owner) {}
    void layout() override
    {
        const YRect b = bounds();
        const double x = (b.width - kHVQCFieldWidth) / 2;
        // Bottom-left origin: the column is laid out from its top, a little above the middle.
        double top = b.height / 2 + 110;
        auto row = [&](HVView* view, double height, double width, double left) {
            top -= height;
            view->setFrame(YRect{left, top, width, height});
            top -= kHVQCGap;
        };
        row(m_owner->titleLabel(), 28, kHVQCFieldWidth, x);
        const double hintWidth = std::min(b.width, kHVQCFieldWidth + 200);
        row(m_owner->hintLabel(), 44, hintWidth, (b.width - hintWidth) / 2);
        row(m_owner->textField(), kHVQCRowHeight, kHVQCFieldWidth, x);
        const double fieldBottom = top + kHVQCGap;
        const double half = kHVQCFieldWidth / 2;
        m_owner->controlButton()->setFrame(YRect{x, top - kHVQCRowHeight, half, kHVQCRowHeight});
        m_owner->ftButton()->setFrame(YRect{x + half, top - kHVQCRowHeight, half, kHVQCRowHeight});
        top -= kHVQCRowHeight + kHVQCGap;
        const YSize connect = m_owner->connectButton()->intrinsicContentSize();
        const double connectWidth = std::max(connect.width, 100.0);
        row(m_owner->connectButton(), std::max(connect.height, kHVQCRowHeight), connectWidth,
            (b.width - connectWidth) / 2);
        HVView* list = m_owner->completionView();
        const double listHeight = static_cast<double>(list->subviews().size()) * kHVQCRowHeight;
        list->setFrame(YRect{x, fieldBottom - listHeight, kHVQCFieldWidth, listHeight});
        for (size_t i = 0; i < list->subviews().size(); ++i)
            list->subviews()[i]->setFrame(
                YRect{0, listHeight - static_cast<double>(i + 1) * kHVQCRowHeight, kHVQCFieldWidth, kHVQCRowHeight});
    }

private:
    HVQCViewController* m_owner;
};

} // namespace

HVQCViewController::HVQCViewController(HVDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

HVQCViewController::~HVQCViewController()
{
    cancelAutocompletionTimer();
    if (m_textField) m_textField->setDelegate(nullptr);
}

void* HVQCViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVView* HVQCViewController::view()
{
    if (!m_view) loadView();
    return m_view;
}

void HVQCViewController::loadView()
{
    m_view = YMake<HVQCPaneView>(this);
    HVQCLabel(&m_title, 20, true, HVColor::systemLabel());
    HVQCLabel(&m_hint, 13, false, HVColor::systemSecondaryLabel());
    m_textField = YMake<HVTextField>();
    m_textField->setDelegate(this);
    m_controlButton = YMake<HVButton>();
    m_ftButton = YMake<HVButton>();
    for (HVButton* radio : {m_controlButton.get(), m_ftButton.get()}) {
        radio->setButtonType(HVButtonType::radio);
        radio->setAction([this](HVControl* sender) { selectConnectionType(static_cast<HVButton*>(sender)); });
    }
    m_controlButton->setState(true);
    m_connectButton = YMake<HVButton>();
    m_connectButton->setAction([this](HVControl*) { connectAction(); });
    m_completionView = YMake<HVQCCompletionListView>();
    m_completionView->setHidden(true);
    for (HVView* view : std::initializer_list<HVView*>{m_title, m_hint, m_textField, m_controlButton, m_ftButton,
                                                       m_connectButton, m_completionView})
        m_view->addSubview(view);
    localizeThis();
    validateControls();
}

void HVQCViewController::localizeThis()
{
    m_title->setStringValue(YLocalizedString("Enter Computer ID", "[Mac] QC Pane - title"));
    m_hint->setStringValue(YLocalizedString("Enter Computer ID as displayed in Halvane Agent on the target computer",
                                            "[Mac] QC Pane - hint"));
    m_textField->setPlaceholderString(YLocalizedString("Computer ID", "[Mac] QC Pane - placeholder"));
    m_controlButton->setTitle(YLocalizedString("Remote Control", "[Mac] QC Pane - radio button"));
    m_ftButton->setTitle(YLocalizedString("File Transfer", "[Mac] QC Pane - radio button"));
    m_connectButton->setTitle(YLocalizedString("Connect", "[Mac] QC Pane - button"));
}

void HVQCViewController::selectConnectionType(HVButton* chosen)
{
    // One of the two is on, as radio buttons of one group are.
    m_controlButton->setState(chosen == m_controlButton.get());
    m_ftButton->setState(chosen == m_ftButton.get());
}

void HVQCViewController::validateControls()
{
    const YString* text = m_textField ? m_textField->stringValue() : nullptr;
    if (m_connectButton) m_connectButton->setEnabled(text && text->length() > 0);
}

void HVQCViewController::connectAction()
{
    const bool isFT = m_ftButton && m_ftButton->state();
    YLogAction(kHVQCViewTag, this, "connect, isFT: %d.", int(isFT));
    hideCompletions();
    // The ID goes on as typed: its form is the service's to judge.
    YSmartPtr<YString> text = m_textField ? YSmartPtr<YString>(m_textField->stringValue()) : nullptr;
    if (!text || text->length() == 0) return;
    if (looksLikeAddress(text)) {
        showNotAComputerIDAlert(text);
        return;
    }
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher()) dispatcher->quickConnect(text, isFT);
}

// A Computer ID never holds a port, a scheme or a user: text with ':', '/' or '@', or four
// numbers between dots, is an address the user meant to reach directly.
bool HVQCViewController::looksLikeAddress(const YString* text)
{
    const std::string typed = YUTF8OrEmpty(text);
    if (typed.find_first_of(":/@") != std::string::npos) return true;
    int dots = 0;
    for (const char c : typed) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

void HVQCViewController::showNotAComputerIDAlert(const YString* text)
{
    const char* comment = "[Desktop] QC Pane - not a Computer ID";
    YSmartPtr<YString> title = YString::stringWithFormat(
        YUTF8OrEmpty(YLocalizedString("\"%s\" is not a Computer ID", comment).get()), YUTF8OrEmpty(text));
    YSmartPtr<YString> message = YLocalizedString(
        "Quick Connect reaches a computer of the Halvane cloud by the Computer ID that Halvane Agent shows on it. "
        "To connect to a host name or an address (with its port), choose File > New Connection.",
        comment);
    HVAlert::beginAlertSheet(title, message, YLocalizedString("OK", comment), nullptr, nullptr,
                             m_view ? m_view->window() : nullptr, {}, HVAlertStyle::informational);
}

YSmartPtr<HVDispatcher> HVQCViewController::dispatcher() const
{
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

YSmartPtr<YArray> HVQCViewController::completions(const YString* text) const
{
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    YSmartPtr<YMutableArray> history = list ? list->quickConnectHistory() : nullptr;
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    for (uint64_t i = 0; history && i < history->count(); ++i) {
        YString* entry = history->objectAtIndexAs<YString>(i).get();
        if (!entry) continue;
        if (!text || text->length() == 0 || (entry->hasPrefix(text) && !entry->isEqualToString(text)))
            found->addObject(entry);
    }
    return found;
}

void HVQCViewController::showCompletions()
{
    view();
    m_shownCompletions = completions(m_textField->stringValue());
    for (const YSmartPtr<HVView>& row : std::vector<YSmartPtr<HVView>>(m_completionView->subviews()))
        row->removeFromSuperview();
    for (uint64_t i = 0; i < m_shownCompletions->count(); ++i) {
        YSmartPtr<YString> entry = m_shownCompletions->objectAtIndexAs<YString>(i);
        YSmartPtr<HVButton> row = YMake<HVButton>();
        row->setTitle(entry);
        row->setBordered(false);
        row->setAction([this, entry](HVControl*) { chooseCompletion(entry); });
        m_completionView->addSubview(row);
    }
    m_completionView->setHidden(m_shownCompletions->count() == 0);
    m_view->setNeedsLayout();
    m_view->layoutSubtreeIfNeeded();
}

void HVQCViewController::hideCompletions()
{
    if (m_completionView) m_completionView->setHidden(true);
}

void HVQCViewController::chooseCompletion(const YString* entry)
{
    cancelAutocompletionTimer();
    hideCompletions();
    m_textField->setStringValue(entry);
    m_textField->moveInsertionPointToEnd();
    validateControls();
}

void HVQCViewController::controlTextDidChange(HVTextField*)
{
    validateControls();
    hideCompletions();
    const YString* text = m_textField->stringValue();
    if (text && text->length() > 0 && !m_wasPressedDelete) resetAutocompletionTimer();
    m_wasPressedDelete = false;
}

bool HVQCViewController::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "insertNewline:") {
        connectAction();
        return true;
    }
    if (selector == "cancelOperation:") {
        cancelAutocompletionTimer();
        hideCompletions();
        m_textField->setStringValue(YStr(""));
        validateControls();
        return true;
    }
    if (selector == "moveDown:" || selector == "complete:") {
        showCompletions();
    } else if (selector == "deleteBackward:") {
        cancelAutocompletionTimer();
        m_wasPressedDelete = true;
    }
    return false;
}

void HVQCViewController::controlTextDidEndEditing(HVTextField*)
{
    // A completion that comes after the edit ended finds nothing to complete.
    cancelAutocompletionTimer();
}

void HVQCViewController::resetAutocompletionTimer()
{
    cancelAutocompletionTimer();
    m_autocompletionTimer = YTimer::scheduledTimer(
        YMakeSelectorMethod(this, &HVQCViewController::autocompletionTimerFired).get(), false, nullptr,
        kAutocompletionDelay);
}

void HVQCViewController::cancelAutocompletionTimer()
{
    if (m_autocompletionTimer) m_autocompletionTimer->invalidate();
    m_autocompletionTimer = nullptr;
}

void HVQCViewController::autocompletionTimerFired(YTimer*)
{
    m_autocompletionTimer = nullptr;
    const YString* text = m_textField->stringValue();
    if (text && text->length() > 0) showCompletions();
}
