#include "Client/Desktop/Sources/Windows/MainWindow/HVSBNearbyItem.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVSBNearbyItem::kClassName = "HVSBNearbyItem";

HVSBNearbyItem::HVSBNearbyItem()
{
    m_iconView = YMake<HVSBFixedItemIconView>();
    m_iconView->setTemplateImage(HVSidebarImages::imageNamed("SBNearbyTemplate"));
    m_label = makeLabel(11);
    m_sublabel = makeLabel(10);
    m_badge = makeLabel(11, HVTextAlignment::right);
    for (HVView* view : std::initializer_list<HVView*>{m_iconView, m_label, m_sublabel, m_badge})
        addSubview(view);
    setSelected(false);
}

void* HVSBNearbyItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSBFixedItem::cast(name);
}

void HVSBNearbyItem::setSelected(bool selected)
{
    m_iconView->setSelected(selected);
    const HVColorValue title =
        selected ? HVColor::sidebarFixedSelectedTitleColor() : HVColor::sidebarFixedTitleColor();
    setLabelColor(m_label, title);
    setLabelColor(m_badge, title);
    setLabelColor(m_sublabel, selected ? HVColor::sidebarFixedSelectedTitleColor()
                                       : HVColor::sidebarFixedSubtitleColor());
    HVSBFixedItem::setSelected(selected);
}

void HVSBNearbyItem::layout()
{
    const YRect b = bounds();
    m_iconView->setFrame(YRect{9, b.height - 12 - 14, 14, 14});
    const double badgeHeight = labelHeight(m_badge);
    const double badgeWidth = std::max(25.0, m_badge->intrinsicContentSize().width);
    const double badgeX = std::max(28.0, b.width - 9 - badgeWidth);
    m_badge->setFrame(YRect{badgeX, (b.height - badgeHeight) / 2, badgeWidth, badgeHeight});
    // The texts end at least 4 points before the badge.
    const double textWidth = std::max(0.0, badgeX - 4 - 28);
    const double labelHeightNow = labelHeight(m_label);
    const double labelY = b.height - 4 - labelHeightNow;
    m_label->setFrame(YRect{28, labelY, textWidth, labelHeightNow});
    const double subHeight = labelHeight(m_sublabel);
    m_sublabel->setFrame(YRect{28, labelY - 2 - subHeight, textWidth, subHeight});
}
