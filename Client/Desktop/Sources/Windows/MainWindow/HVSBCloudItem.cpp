#include "Client/Desktop/Sources/Windows/MainWindow/HVSBCloudItem.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVSBCloudItem::kClassName = "HVSBCloudItem";

HVSBCloudItem::HVSBCloudItem()
{
    m_iconView = YMake<HVPictureView>();
    m_label = makeLabel(12);
    m_sublabel = makeLabel(10);
    m_sublabel->setHidden(true);
    for (HVView* view : std::initializer_list<HVView*>{m_iconView, m_label, m_sublabel})
        addSubview(view);
    setSelected(false);
    updateLayout();
}

void* HVSBCloudItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSBFixedItem::cast(name);
}

void HVSBCloudItem::showSublabel(bool show)
{
    m_shouldShowSublabel = show;
    m_sublabel->setHidden(!show);
    updateLayout();
}

void HVSBCloudItem::updateLayout()
{
    const YRect b = bounds();
    m_iconView->setFrame(YRect{8, b.height - 11 - 16, 16, 16});
    const double textWidth = std::max(0.0, b.width - 29 - 8);
    const double labelHeightNow = labelHeight(m_label);
    const double labelY = b.height - (m_shouldShowSublabel ? 4 : 11) - labelHeightNow;
    m_label->setFrame(YRect{29, labelY, textWidth, labelHeightNow});
    const double subHeight = labelHeight(m_sublabel);
    m_sublabel->setFrame(YRect{29, labelY - 2 - subHeight, textWidth, subHeight});
}

void HVSBCloudItem::setSelected(bool selected)
{
    setLabelColor(m_label,
                  selected ? HVColor::sidebarFixedSelectedTitleColor() : HVColor::sidebarFixedTitleColor());
    setLabelColor(m_sublabel, selected ? HVColor::sidebarFixedSelectedTitleColor()
                                       : HVColor::sidebarFixedSubtitleColor());
    HVSBFixedItem::setSelected(selected);
}
