/*
 * Makes a plain label from a text field by switching off editing, bezel and background; a null
 * text leaves the field's initial string in place.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsLabel.h"

YSmartPtr<HVTextField> HVServerSettingsMakeLabel(const YString* text, double fontSize)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{});
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle style = label->textStyle();
    style.fontSize = fontSize;
    label->setTextStyle(style);
    if (text) label->setStringValue(text);
    return label;
}
