/*
 * Makes the small widgets that preferences panes share and fills in their localised texts. The
 * makers add the new view to the pane and also return it, so that the caller can set its text,
 * size and action afterwards. Labels, switches and pop-ups start at x 0 with a provisional width,
 * which sizeToFit can later replace by the width of the content.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "RizuDuvadudova/YLocalizedString.h"

#include <cmath>

namespace HVPrefsPaneRows {

YSmartPtr<HVTextField> label(HVView* pane, double y, double lift)
{
    // A row at y 40 with the default lift of 1 puts the label at 41.
    YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{0, y + lift, 100, 17});
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle right;
    right.alignment = HVTextAlignment::right;
    right.fontSize = kFontSize;
    label->setTextStyle(right);
    pane->addSubview(label.get());
    return label;
}

// A missing string and a string of length 0 count alike.
bool isEmpty(const HVTextField* field) { return !field->stringValue() || field->stringValue()->length() == 0; }

void sizeToFit(HVView* view)
{
    YSize natural = view->intrinsicContentSize();
    // A negative width means that the view has no natural one, and its frame then stays as it is.
    // Otherwise 61.2 becomes 62, rounded up so that no text is cut off, and the height is kept.
    if (natural.width >= 0) view->setFrameSize(YSize{std::ceil(natural.width), view->frame().height});
}

YSmartPtr<HVAlert> confirmAlert(const char* message, const char* messageComment, const char* informative,
                                const char* informativeComment, const char* button, const char* buttonComment)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString(message, messageComment).get());
    alert->setInformativeText(YLocalizedString(informative, informativeComment).get());
    // The action's button goes in before "Cancel"; code that tells the answers apart by position
    // depends on this order.
    alert->addButtonWithTitle(YLocalizedString(button, buttonComment).get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "").get());
    return alert;
}

YSmartPtr<HVButton> switchButton(HVView* pane, double y, HVButtonType type)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, y, 200, kRowHeight});
    button->setButtonType(type);
    pane->addSubview(button.get());
    return button;
}

YSmartPtr<HVPopUpButton> popUp(HVView* pane, double y)
{
    // The pop-up is 8 points taller than a row, so it starts 4 lower: for y 100 it spans 96 to
    // 122, centred on 109 like a switch at 100 to 118.
    YSmartPtr<HVPopUpButton> button = YMake<HVPopUpButton>(YRect{0, y - 4, 200, kPopUpHeight});
    pane->addSubview(button.get());
    return button;
}

void setTitles(HVPopUpButton* button, std::initializer_list<const char*> titles, const char* comment)
{
    // Clearing first lets the titles be set again, for example in another language, without
    // doubling the items.
    button->removeAllItems();
    for (const char* title : titles)
        button->addItemWithTitle(YLocalizedString(title, comment).get());
}

void setLabel(HVTextField* label, const char* text)
{
    label->setStringValue(YLocalizedString(text, "[Mac] App Settings - label").get());
}

void setSwitch(HVButton* button, const char* text)
{
    button->setTitle(YLocalizedString(text, "[Mac] App Settings - switch").get());
}

} // namespace HVPrefsPaneRows
