#include "Client/Desktop/Sources/Windows/MainWindow/HVSBQuickConnectItem.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVSBQuickConnectItem::kClassName = "HVSBQuickConnectItem";

HVSBQuickConnectItem::HVSBQuickConnectItem()
{
    m_iconView = YMake<HVSBFixedItemIconView>();
    m_iconView->setTemplateImage(HVSidebarImages::imageNamed("SBQuickConnectTemplate"));
    m_label = makeLabel(11);
    m_label->setStringValue(YLocalizedString("Quick Connect", "[Mac] Sidebar - fixed item title").get());
    addSubview(m_iconView);
    addSubview(m_label);
    setSelected(false);
}

void* HVSBQuickConnectItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSBFixedItem::cast(name);
}

void HVSBQuickConnectItem::setSelected(bool selected)
{
    m_iconView->setSelected(selected);
    setLabelColor(m_label,
                  selected ? HVColor::sidebarFixedSelectedTitleColor() : HVColor::sidebarFixedTitleColor());
    HVSBFixedItem::setSelected(selected);
}

void HVSBQuickConnectItem::layout()
{
    // Bottom-left origin: "top 5" is 5 points below the upper edge.
    const YRect b = bounds();
    m_iconView->setFrame(YRect{9, b.height - 5 - 14, 14, 14});
    const double height = labelHeight(m_label);
    m_label->setFrame(YRect{28, b.height - 5 - height, std::max(0.0, b.width - 28 - 8), height});
}
