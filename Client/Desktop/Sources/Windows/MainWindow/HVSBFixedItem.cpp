#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItem.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVSBFixedItem::kClassName = "HVSBFixedItem";

HVSBFixedItem::HVSBFixedItem()
{
    m_appearanceObserver = HVAppearance::addObserver([this](bool) { setSelected(m_isSelected); });
}

HVSBFixedItem::~HVSBFixedItem()
{
    HVAppearance::removeObserver(m_appearanceObserver);
}

void* HVSBFixedItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

void HVSBFixedItem::setSelected(bool selected)
{
    m_isSelected = selected;
    setNeedsDisplay();
}

void HVSBFixedItem::setClicked(bool clicked)
{
    m_isClicked = clicked;
    setNeedsDisplay();
}

YSmartPtr<HVMenu> HVSBFixedItem::contextMenu()
{
    return m_delegate ? m_delegate->contextMenuForItem(this) : nullptr;
}

void HVSBFixedItem::drawRect(HVGraphics& graphics, YRect)
{
    graphics.fillRect(bounds(),
                      m_isSelected ? HVColor::sidebarSelectedRowColor() : HVColor::sidebarBackgroundColor());
}

bool HVSBFixedItem::isInside(const HVEvent& event) const
{
    const YPoint point = convertPointFromWindow(event.locationInWindow);
    const YRect b = bounds();
    return point.x >= 0 && point.y >= 0 && point.x < b.width && point.y < b.height;
}

void HVSBFixedItem::mouseDown(const HVEvent&)
{
    setClicked(true);
}

void HVSBFixedItem::mouseDragged(const HVEvent& event)
{
    // The pointer left the item while pressed: the click is cancelled.
    if (m_isClicked && !isInside(event)) setClicked(false);
}

void HVSBFixedItem::mouseUp(const HVEvent& event)
{
    YSmartPtr<HVSBFixedItem> keep(this);
    const bool fire = m_isClicked && isInside(event);
    setClicked(false);
    if (fire) sendAction();
}

void HVSBFixedItem::mouseExited(const HVEvent&)
{
    setClicked(false);
}

void HVSBFixedItem::rightMouseDown(const HVEvent& event)
{
    YSmartPtr<HVSBFixedItem> keep(this);
    YSmartPtr<HVMenu> menu = contextMenu();
    if (menu && HVUIBackend::shared())
        HVUIBackend::shared()->popUpContextMenu(menu.get(), this,
                                                convertPointFromWindow(event.locationInWindow));
}

YSmartPtr<HVTextField> HVSBFixedItem::makeLabel(double fontSize, HVTextAlignment alignment)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>();
    HVTextStyle style;
    style.fontSize = fontSize;
    style.alignment = alignment;
    style.truncatesTail = true;
    label->setTextStyle(style);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    return label;
}

void HVSBFixedItem::setLabelColor(HVTextField* label, HVColorValue color)
{
    if (!label) return;
    HVTextStyle style = label->textStyle();
    style.color = color;
    label->setTextStyle(style);
}

double HVSBFixedItem::labelHeight(const HVTextField* label)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!backend || !label) return label ? label->textStyle().fontSize + 4 : 0;
    return std::max(1.0, backend->textSize(YStr("Xg").get(), label->textStyle().fontSize).height);
}
