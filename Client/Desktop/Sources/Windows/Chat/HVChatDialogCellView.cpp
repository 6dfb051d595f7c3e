#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogCellView.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatDialogCellView::kClassName = "HVChatDialogCellView";
const YClassName HVChatDialogBadgeButton::kClassName = "HVChatDialogBadgeButton";

namespace {

constexpr double kMarkSide = 11;

} // namespace

HVChatDialogCellView::HVChatDialogCellView()
    : m_titleField(HVChatURLTextField::label(14)), m_subtitleField(HVChatURLTextField::label(12)),
      m_unreadCountBadge(YMake<HVChatDialogBadgeButton>(YRect{0, 0, 15, 16})), m_typingIcon(YMake<HVChatIconView>("icon_typing", kMarkSide)),
      m_statusIcon(YMake<HVChatIconView>("mark_offline", kMarkSide))
{
    setIdentifier(YStr("dialog_cell"));
    m_typingIcon->setHidden(true);
    m_unreadCountBadge->setHidden(true);
    for (HVView* view : std::initializer_list<HVView*>{m_statusIcon, m_titleField, m_subtitleField, m_typingIcon, m_unreadCountBadge})
        addSubview(view);
}

HVChatDialogCellView::~HVChatDialogCellView()
{
    unbind();
}

void* HVChatDialogCellView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatDialogCellView::unbind()
{
    if (!m_dialog) return;
    m_dialog->onUnreadCountUpdated.removeTarget(this);
    m_dialog->onTypingUpdated.removeTarget(this);
    m_dialog->onStatusUpdated.removeTarget(this);
}

void HVChatDialogCellView::setDialog(HVChatDialog* dialog)
{
    unbind();
    m_dialog = dialog;
    if (m_dialog) {
        m_dialog->onUnreadCountUpdated.addSynchronous(this, &HVChatDialogCellView::dialogDidUpdateUnreadCount);
        m_dialog->onTypingUpdated.addSynchronous(this, &HVChatDialogCellView::dialogDidUpdateTypingStatus);
        m_dialog->onStatusUpdated.addSynchronous(this, &HVChatDialogCellView::dialogDidUpdateOnlineStatus);
    }
    updateData();
}

void HVChatDialogCellView::updateData()
{
    if (!m_dialog) return;
    m_statusIcon->setImageName(m_dialog->isOnline() ? "mark_online" : "mark_offline");
    m_titleField->setStringValue(m_dialog->title());
    m_subtitleField->setStringValue(m_dialog->subtitle());
    setUnreadCount(m_dialog->unreadCount());
    m_typingIcon->setHidden(!m_dialog->isTyping());
    setNeedsLayout();
}

void HVChatDialogCellView::setUnreadCount(unsigned long long count)
{
    YSmartPtr<YString> title = YString::stringWithFormat("%llu", count);
    m_unreadCountBadge->setTitle(title);
    m_unreadCountBadge->setHidden(count == 0);
    setNeedsLayout();
}

void HVChatDialogCellView::dialogDidUpdateUnreadCount(HVChatDialog*, unsigned long long count)
{
    setUnreadCount(count);
}

void HVChatDialogCellView::dialogDidUpdateTypingStatus(HVChatDialog*, bool typing)
{
    m_typingIcon->setHidden(!typing);
    setNeedsLayout();
}

void HVChatDialogCellView::dialogDidUpdateOnlineStatus(HVChatDialog*)
{
    if (!m_dialog) return;
    m_statusIcon->setImageName(m_dialog->isOnline() ? "mark_online" : "mark_offline");
    m_subtitleField->setStringValue(m_dialog->subtitle());
}

// "|-13-[status]-12-[title]" then the typing mark 8 after the title and the badge (at least 15
// wide, sized to its text) at least 8 after that, 8 from the trailing edge; the title gives way
// first. Title 11 from the top, status line 14 from the bottom under the same edges.
void HVChatDialogCellView::layout()
{
    YRect b = bounds();
    m_statusIcon->setFrame(YRect{13, (b.height - kMarkSide) / 2, kMarkSide, kMarkSide});
    double titleLeft = 13 + kMarkSide + 12;
    double right = b.width - 8;
    if (!m_unreadCountBadge->isHidden()) {
        HVUIBackend* backend = HVUIBackend::shared();
        double textWidth = backend ? backend->boldTextSize(m_unreadCountBadge->title(), 10).width : 0;
        double badgeWidth = std::max(15.0, textWidth + 10);
        m_unreadCountBadge->setFrame(YRect{right - badgeWidth, (b.height - 16) / 2, badgeWidth, 16});
        right -= badgeWidth + 8;
    }
    if (!m_typingIcon->isHidden()) right -= kMarkSide + 8;
    double titleWidth = std::max(0.0, right - titleLeft);
    double titleHeight = m_titleField->frame().height;
    m_titleField->setFrame(YRect{titleLeft, b.height - 11 - titleHeight, titleWidth, titleHeight});
    double subtitleHeight = m_subtitleField->frame().height;
    m_subtitleField->setFrame(YRect{titleLeft, 14, titleWidth, subtitleHeight});
    if (!m_typingIcon->isHidden())
        m_typingIcon->setFrame(YRect{titleLeft + titleWidth + 8, b.height - 11 - titleHeight / 2 - 2 - kMarkSide / 2, kMarkSide, kMarkSide});
}

void* HVChatDialogBadgeButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVButton::cast(name);
}

void HVChatDialogBadgeButton::mouseDown(const HVEvent& event)
{
    if (superview()) superview()->mouseDown(event);
}

void HVChatDialogBadgeButton::mouseUp(const HVEvent& event)
{
    if (superview()) superview()->mouseUp(event);
}

// Never the target of a click: the row under it takes it.
HVView* HVChatDialogBadgeButton::hitTest(YPoint)
{
    return nullptr;
}
