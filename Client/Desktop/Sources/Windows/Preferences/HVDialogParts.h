#pragma once
// The pieces the small password and server dialogs of the preferences are laid out with: a
// window with a content view, labels, fields and push buttons added to it, and the end of a sheet
// (or the close of a window shown on its own).

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <functional>
#include <string_view>

namespace HVDialogParts {

YSmartPtr<HVUIWindow> window(double width, double height);
// A label of 10-point text; wrapping ones run over several lines from their top.
YSmartPtr<HVTextField> label(HVView* parent, YRect frame, bool wraps = false, bool rightAligned = false);
YSmartPtr<HVTextField> field(HVView* parent, YRect frame, bool secure);
YSmartPtr<HVButton> button(HVView* parent, YRect frame, const char* keyEquivalent = nullptr);
YSmartPtr<HVButton> radio(HVView* parent, YRect frame);
void setLocalized(HVTextField* label, const char* text, const char* comment);
void setLocalized(HVButton* button, const char* text, const char* comment);
// A field's Return and Escape in the password dialogs: Return runs OK when its button is enabled,
// Escape runs Cancel; both are handled. Other commands are left to the field (false).
bool doReturnOrEscape(std::string_view selector, HVButton* okButton, const std::function<void()>& ok,
                      const std::function<void()>& cancel);
// Ends the window's sheet with the code, or closes a window that is no sheet.
void endSheet(HVUIWindow* window, int64_t code);

} // namespace HVDialogParts
