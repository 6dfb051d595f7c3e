/*
 * Shows a clickable row and turns a press and release on it into the control's action. The mouse
 * handlers change two flags through setters that ask for a redraw, and drawRect picks the
 * background from those flags. The action goes out from mouseUp, provided that the pressed flag
 * has survived until then.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVAPItem.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName HVAPItem::kClassName = "HVAPItem";

HVAPItem::HVAPItem(const YString* iconName, const YString* title)
    : m_iconName(const_cast<YString*>(iconName))
{
    m_titleField = YMake<HVTextField>();
    m_titleField->setEditable(false);
    m_titleField->setBezeled(false);
    m_titleField->setDrawsBackground(false);
    HVTextStyle style = m_titleField->textStyle();
    style.fontSize = 11;
    style.color = HVColor::systemLabel();
    m_titleField->setTextStyle(style);
    m_titleField->setStringValue(title);
    // Icon 22 points wide 12 points in, the title 8 points after it, both centred on the 32 rows.
    m_titleField->setFrame(YRect{42, 8, 200, 16});
    addSubview(m_titleField);
}

void* HVAPItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

YSmartPtr<YString> HVAPItem::iconNameForType(const YString* type)
{
    static const char* const table[][2] = {
        {"observe", "APObserveTemplate"},       {"control", "APControlTemplate"},
        {"curtain", "APCurtainTemplate"},       {"multiView", "APMultiViewTemplate"},
        {"chat", "APChatTemplate"},             {"fileTransfer", "APFileTransferTemplate"},
        {"hubReports", "APHubReportTemplate"},  {"hubActions", "APHubActionsTemplate"},
        {"hubLaunchApps", "APHubLaunchTemplate"}, {"edit", "APEditTemplate"},
    };
    // A null type becomes empty text, which matches no entry and so gives null.
    const std::string word = YUTF8OrEmpty(type);
    for (const auto& row : table)
        if (word == row[0]) return YStr(row[1]);
    return nullptr;
}

void HVAPItem::setHovered(bool hovered)
{
    m_isHovered = hovered;
    setNeedsDisplay();
}

void HVAPItem::setClicked(bool clicked)
{
    m_isClicked = clicked;
    setNeedsDisplay();
}

void HVAPItem::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVColorValue selected = HVColor::systemSystemBlue();
    // Pressed wins over hovered, since both flags are set during a normal click. Hovering uses the
    // same blue at 0.7 alpha.
    if (m_isClicked) {
        graphics.fillRect(bounds(), selected);
    } else if (m_isHovered) {
        selected.alpha = 0.7;
        graphics.fillRect(bounds(), selected);
    }
    HVControl::drawRect(graphics, dirtyRect);
}

void HVAPItem::mouseEntered(const HVEvent&)
{
    setHovered(true);
}

void HVAPItem::mouseExited(const HVEvent&)
{
    // Dropping the pressed flag cancels the click. Coming back with the button still down sets
    // just the hover, so the release then sends nothing.
    if (m_isClicked) setClicked(false);
    setHovered(false);
}

void HVAPItem::mouseDown(const HVEvent&)
{
    setClicked(true);
}

void HVAPItem::mouseUp(const HVEvent&)
{
    // The flag is read before it is cleared, and the action goes last, so its handler finds the
    // row no longer pressed.
    const bool run = m_isClicked;
    setClicked(false);
    if (run) sendAction();
}
