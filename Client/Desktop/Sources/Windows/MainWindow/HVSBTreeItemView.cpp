#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVSBTreeItemView::kClassName = "HVSBTreeItemView";

namespace {

void HVSBTreeItemLabel(HVTextField* field, HVTextAlignment alignment)
{
    HVTextStyle style;
    style.fontSize = 11;
    style.alignment = alignment;
    style.truncatesTail = true;
    style.color = HVColor::sidebarTreeTitleColor();
    field->setTextStyle(style);
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
}

void HVSBTreeItemColor(HVTextField* field, HVColorValue color)
{
    HVTextStyle style = field->textStyle();
    style.color = color;
    field->setTextStyle(style);
}

double HVSBTreeItemTextHeight()
{
    HVUIBackend* backend = HVUIBackend::shared();
    return backend ? std::max(1.0, backend->textSize(YStr("Xg").get(), 11).height) : 15;
}

} // namespace

HVSBTreeItemView::HVSBTreeItemView(YRect frame) : HVView(frame)
{
    m_titleField = YMake<HVSBTreeItemViewTitleTextField>();
    HVSBTreeItemLabel(m_titleField, HVTextAlignment::left);
    m_serverCountBadge = YMake<HVTextField>();
    HVSBTreeItemLabel(m_serverCountBadge, HVTextAlignment::right);
    m_scannerIcon = YMake<HVSBTreeItemIconView>();
    addSubview(m_scannerIcon);
    addSubview(m_titleField);
    addSubview(m_serverCountBadge);
    m_serverCountBadge->setHidden(true);
    setupConstraints();
}

void* HVSBTreeItemView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVSBTreeItemView::setNameEditable(bool editable)
{
    m_titleField->setEditable(editable);
    setupConstraints();
}

void HVSBTreeItemView::setServerCountBadgeVisible(bool visible)
{
    m_serverCountBadgeVisible = visible;
    m_serverCountBadge->setHidden(!visible);
    setupConstraints();
}

void HVSBTreeItemView::setupConstraints()
{
    const YRect b = bounds();
    const double textHeight = HVSBTreeItemTextHeight();
    m_scannerIcon->setFrame(YRect{9, (b.height - 14) / 2, 14, 14});
    const double badgeWidth =
        m_serverCountBadgeVisible ? std::max(25.0, m_serverCountBadge->intrinsicContentSize().width) : 0;
    const double badgeX = std::max(28.0, b.width - 9 - badgeWidth);
    const double titleY = (b.height - textHeight) / 2;
    // The badge stands on the title's centre line.
    m_serverCountBadge->setFrame(YRect{badgeX, titleY, badgeWidth, textHeight});
    m_titleField->setFrame(YRect{28, titleY, std::max(0.0, badgeX - 8 - 28), textHeight});
}

void HVSBTreeItemView::setBackgroundStyle(int64_t style)
{
    HVView::setBackgroundStyle(style);
    if (style != kHVBackgroundStyleNormal && style != kHVBackgroundStyleEmphasized) return;
    const bool emphasized = style == kHVBackgroundStyleEmphasized;
    const HVColorValue color =
        emphasized ? HVColor::sidebarTreeSelectedTitleColor() : HVColor::sidebarTreeTitleColor();
    HVSBTreeItemColor(m_titleField, color);
    HVSBTreeItemColor(m_serverCountBadge, color);
    m_scannerIcon->setSelected(emphasized);
    m_scannerIcon->setNeedsDisplay();
}
