/*
 * Builds the chat window's plain labels and answers type queries by class name, with HVTextField
 * as the fallback.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatURLTextField.h"

const YClassName HVChatURLTextField::kClassName = "HVChatURLTextField";

void* HVChatURLTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

YSmartPtr<HVChatURLTextField> HVChatURLTextField::label(double fontSize)
{
    // A starting frame, 16 high for 10-point text; the cells replace it in layout().
    YSmartPtr<HVChatURLTextField> field = YMake<HVChatURLTextField>(YRect{0, 0, 100, fontSize + 6});
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style = field->textStyle();
    style.fontSize = fontSize;
    style.truncatesTail = true;
    field->setTextStyle(style);
    return field;
}
