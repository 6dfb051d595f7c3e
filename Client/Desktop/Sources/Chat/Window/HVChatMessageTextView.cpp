#include "Client/Desktop/Sources/Chat/Window/HVChatMessageTextView.h"

const YClassName HVChatMessageTextView::kClassName = "HVChatMessageTextView";

HVChatMessageTextView::HVChatMessageTextView(const HVTextStyle& style) : m_text(YString::string()), m_style(style) {}

void* HVChatMessageTextView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatMessageTextView::setStringValue(const YString* text)
{
    m_text = text ? YSmartPtr<YString>(const_cast<YString*>(text)) : YString::string();
    setNeedsDisplay();
}

void HVChatMessageTextView::setTextStyle(const HVTextStyle& style)
{
    m_style = style;
    setNeedsDisplay();
}

void HVChatMessageTextView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    if (m_text->length()) graphics.drawText(m_text, bounds(), m_style);
}
