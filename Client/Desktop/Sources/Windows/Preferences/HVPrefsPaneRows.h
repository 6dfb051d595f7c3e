#pragma once
// The rows the preferences panes are laid out with, as the window resource has them: labels of
// 10-point right-aligned text, switches and pop-ups at a row's y (their x is the shared layout's),
// and their localised texts.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include <initializer_list>

namespace HVPrefsPaneRows {

constexpr double kRowHeight = 18;
constexpr double kPopUpHeight = 26;
// The labels' text, as large as the controls' own.
constexpr double kFontSize = 10;

// A label whose text stands `lift` points below the row's y (3 beside the host panes' 22-point fields).
YSmartPtr<HVTextField> label(HVView* pane, double y, double lift = 1);
// A field that shows no text.
bool isEmpty(const HVTextField* field);
// The view sized to its content's width in whole points, so that every pane and the window stay on pixels.
void sizeToFit(HVView* view);
// A question with its localised texts, the action's button and "Cancel".
YSmartPtr<HVAlert> confirmAlert(const char* message, const char* messageComment, const char* informative,
                                const char* informativeComment, const char* button, const char* buttonComment);
YSmartPtr<HVButton> switchButton(HVView* pane, double y, HVButtonType type = HVButtonType::switchButton);
YSmartPtr<HVPopUpButton> popUp(HVView* pane, double y);
// The pop-up's items, the titles localised in their order.
void setTitles(HVPopUpButton* button, std::initializer_list<const char*> titles, const char* comment);
void setLabel(HVTextField* label, const char* text);
void setSwitch(HVButton* button, const char* text);

} // namespace HVPrefsPaneRows
