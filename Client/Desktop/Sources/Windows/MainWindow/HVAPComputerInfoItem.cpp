/*
 * Turns a selection's dictionary into a small header view. The constructor reads the dictionary
 * once and fixes the texts, the online flag and the title's distance from the top; layout and
 * drawRect then work from those. Both compute the subtitle's position from m_titleTop on their
 * own, so a change to the spacing has to be made in both.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVAPComputerInfoItem.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVAPComputerInfoItem::kClassName = "HVAPComputerInfoItem";

namespace {
// Makes a plain, read-only label; null text becomes an empty string.
YSmartPtr<HVTextField> HVAPComputerInfoLabel(const YString* text, double fontSize, HVColorValue color)
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>();
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style = field->textStyle();
    style.fontSize = fontSize;
    style.color = color;
    field->setTextStyle(style);
    field->setStringValue(text ? text : YStr("").get());
    return field;
}
}

HVAPComputerInfoItem::HVAPComputerInfoItem(const YDictionary* description)
{
    YSmartPtr<YString> title = description ? description->objectForKeyAs<YString>(YStr("title").get()) : nullptr;
    YSmartPtr<YString> subtitle = description ? description->objectForKeyAs<YString>(YStr("subtitle").get()) : nullptr;
    YSmartPtr<YNumber> online = description ? description->objectForKeyAs<YNumber>(YStr("isOnline").get()) : nullptr;
    // A missing dictionary or "isOnline" entry counts as offline.
    m_online = online && online->boolValue();
    m_titleField = HVAPComputerInfoLabel(title, 11, HVColor::systemLabel());
    m_subtitleField = HVAPComputerInfoLabel(subtitle, 10, HVColor::systemSecondaryLabel());
    // A header without a subtitle shows its title lower, in the middle of the header.
    const bool hasSubtitle = subtitle && subtitle->length() > 0;
    m_titleTop = hasSubtitle ? 10 : 20;
    m_subtitleField->setHidden(!hasSubtitle);
    addSubview(m_titleField);
    addSubview(m_subtitleField);
}

void* HVAPComputerInfoItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVAPComputerInfoItem::layout()
{
    // Points run up from the bottom edge: the title sits m_titleTop below the top.
    const double width = frame().width;
    // At the intrinsic height of 51 with a top distance of 10, the title starts at 51 - 10 - 14 =
    // 27 and the subtitle at 27 - 4 - 13 = 10. Widths stop at 0 in a view too narrow for the
    // margins.
    const double titleY = frame().height - m_titleTop - 14;
    m_titleField->setFrame(YRect{12, titleY, width > 24 ? width - 24 : 0, 14});
    m_subtitleField->setFrame(YRect{12, titleY - 4 - 13, width > 44 ? width - 44 : 0, 13});
}

void HVAPComputerInfoItem::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(dirtyRect, HVColor::separatorColor());
    if (m_online) {
        // The 8-point dot 12 points from the right edge, level with the subtitle.
        const double width = frame().width;
        // Repeats layout's sum. With the subtitle at 10 and 13 high, the dot runs from 12.5 to
        // 20.5, and both are centred on 16.5.
        const double subtitleY = frame().height - m_titleTop - 14 - 4 - 13;
        graphics.fillRect(YRect{width - 20, subtitleY + 2.5, 8, 8}, HVColorValue{0.2, 0.78, 0.35, 1});
    }
    HVView::drawRect(graphics, dirtyRect);
}
