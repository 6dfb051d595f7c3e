#include "Client/Desktop/Sources/Windows/MainWindow/HVServerStatusTextFieldCell.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVServerStatusTextFieldCell::kClassName = "HVServerStatusTextFieldCell";

namespace {
// The online dot's green.
constexpr HVColorValue kHVServerStatusOnlineColor{0.2, 0.78, 0.35, 1};
}

void* HVServerStatusTextFieldCell::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVServerTextFieldCell::cast(name);
}

void HVServerStatusTextFieldCell::setOnline(bool online)
{
    m_online = online;
    setNeedsDisplay();
}

YRect HVServerStatusTextFieldCell::titleRectForBounds(YRect bounds) const
{
    YRect rect = HVServerTextFieldCell::titleRectForBounds(bounds);
    if (m_online) {
        rect.x += 16;
        rect.width = rect.width > 16 ? rect.width - 16 : 0;
    }
    return rect;
}

YRect HVServerStatusTextFieldCell::onlineImageRectForBounds(YRect bounds) const
{
    if (!m_online) return YRect{0, 0, 0, 0};
    const YRect title = titleRectForBounds(bounds);
    return YRect{title.x - 16, bounds.y + (bounds.height - 8) / 2, 8, 8};
}

void HVServerStatusTextFieldCell::drawRect(HVGraphics& graphics, YRect)
{
    const YRect rect = titleRectForBounds(bounds());
    if (rect.width > 0) graphics.drawText(m_shown, rect, m_style);
    if (m_online) graphics.fillRect(onlineImageRectForBounds(bounds()), kHVServerStatusOnlineColor);
}

YSmartPtr<YString> HVServerStatusTextFieldCell::statusText(int32_t state, bool isOnline)
{
    const char* comment = "[Mac] Main Window Server List - status cell";
    switch (state) {
    case 1: return YLocalizedString("Establishing", comment);
    case 2: return YLocalizedString("Active", comment);
    case 3: return YLocalizedString("Error", comment);
    default: return isOnline ? YLocalizedString("Online", comment) : YStr("--");
    }
}
