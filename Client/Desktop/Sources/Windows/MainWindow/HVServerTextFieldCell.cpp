/*
 * Keeps a text beside the one line cut from it, and measures and draws only that line.
 * setStringValue() refreshes both, and textSize() feeds the title rectangle and the intrinsic
 * size. A null text is kept as null but shown as an empty string, which is also what the
 * constructor starts with.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName HVServerTextFieldCell::kClassName = "HVServerTextFieldCell";

namespace {
constexpr uint64_t kHVServerTextFieldCellMaxLength = 256;
}

HVServerTextFieldCell::HVServerTextFieldCell()
{
    m_style.fontSize = 11;
    m_style.color = HVColor::systemLabel();
    m_shown = YStr("");
}

void* HVServerTextFieldCell::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

// Counts in UTF-16 units: "ab\ncd" gives "ab", and 300 plain units give the first 256, or 255 when
// unit 255 opens a surrogate pair. A text that needs no cut is returned itself, not copied.
YSmartPtr<YString> HVServerTextFieldCell::displayText(const YString* text)
{
    if (!text) return YStr("");
    const uint64_t length = text->length();
    uint64_t end = 0;
    while (end < length && end < kHVServerTextFieldCellMaxLength) {
        const uint16_t unit = text->characterAtIndex(end);
        if (unit == '\n' || unit == '\r' || unit == 0x2028 || unit == 0x2029 || unit == 0x85) break;
        ++end;
    }
    // A cut never splits a surrogate pair.
    if (end > 0 && end < length && (text->characterAtIndex(end - 1) & 0xFC00) == 0xD800) --end;
    if (end == length) return YSmartPtr<YString>(const_cast<YString*>(text));
    return text->substringWithRange(YRange{0, end});
}

void HVServerTextFieldCell::setStringValue(const YString* text)
{
    m_text = const_cast<YString*>(text);
    m_shown = displayText(text);
    setNeedsDisplay();
}

void HVServerTextFieldCell::setTextColor(HVColorValue color)
{
    m_style.color = color;
    setNeedsDisplay();
}

YSize HVServerTextFieldCell::textSize() const
{
    HVUIBackend* backend = HVUIBackend::shared();
    return backend ? backend->textSize(m_shown, m_style.fontSize) : YSize{0, 0};
}

// Bounds of 200 by 24 at the origin and text 14 high give x 8, y 5, width 184. Bounds narrower
// than 16 give width 0, and drawRect() then draws nothing.
YRect HVServerTextFieldCell::titleRectForBounds(YRect bounds) const
{
    const YSize size = textSize();
    YRect rect{bounds.x + 8, bounds.y + (bounds.height - size.height) / 2, bounds.width - 16, size.height};
    if (rect.width < 0) rect.width = 0;
    return rect;
}

YSize HVServerTextFieldCell::intrinsicContentSize() const
{
    const YSize size = textSize();
    return YSize{size.width + 16, size.height};
}

void HVServerTextFieldCell::drawRect(HVGraphics& graphics, YRect)
{
    const YRect rect = titleRectForBounds(bounds());
    if (rect.width > 0) graphics.drawText(m_shown, rect, m_style);
}
