#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogTitleView.h"

const YClassName HVChatDialogTitleView::kClassName = "HVChatDialogTitleView";

HVChatDialogTitleView::HVChatDialogTitleView()
    : m_titleField(HVChatURLTextField::label(14)), m_subtitleField(HVChatURLTextField::label(12))
{
    for (HVChatURLTextField* field : {m_titleField.get(), m_subtitleField.get()}) {
        HVTextStyle style = field->textStyle();
        style.alignment = HVTextAlignment::center;
        field->setTextStyle(style);
        addSubview(field);
    }
}

void* HVChatDialogTitleView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatDialogTitleView::setTitle(const YString* title)
{
    if (title) m_titleField->setStringValue(title);
}

void HVChatDialogTitleView::setSubtitle(const YString* subtitle)
{
    if (subtitle) m_subtitleField->setStringValue(subtitle);
}

// Title 4 points below the top, the status line right under it; 14 points on either side.
void HVChatDialogTitleView::layout()
{
    double width = std::max(0.0, bounds().width - 28);
    double titleHeight = m_titleField->frame().height;
    double top = bounds().height - 4 - titleHeight;
    m_titleField->setFrame(YRect{14, top, width, titleHeight});
    double subtitleHeight = m_subtitleField->frame().height;
    m_subtitleField->setFrame(YRect{14, top - subtitleHeight, width, subtitleHeight});
}
