#pragma once
// The pieces the small password and server dialogs of the preferences are laid out with: a
// window with a content view, labels, fields and push buttons added to it, and the end of a sheet
// (or the close of a window shown on its own).

#include "Client/Desktop/Sources/UI/HVButton.h"
#include "Client/Desktop/Sources/UI/HVTextField.h"
#include "Client/Desktop/Sources/UI/HVUIWindow.h"

namespace HVDialogParts {

YSmartPtr<HVUIWindow> window(double width, double height);
// A label of 10-point text; wrapping ones run over several lines from their top.
YSmartPtr<HVTextField> label(HVView* parent, YRect frame, bool wraps = false, bool rightAligned = false);
YSmartPtr<HVTextField> field(HVView* parent, YRect frame, bool secure);
YSmartPtr<HVButton> button(HVView* parent, YRect frame, const char* keyEquivalent = nullptr);
YSmartPtr<HVButton> radio(HVView* parent, YRect frame);
void setLocalized(HVTextField* label, const char* text, const char* comment);
void setLocalized(HVButton* button, const char* text, const char* comment);
// Ends the window's sheet with the code, or closes a window that is no sheet.
void endSheet(HVUIWindow* window, int64_t code);

} // namespace HVDialogParts
