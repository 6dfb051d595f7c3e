/*
 * Keeps the wrap flag inside the text style rather than in a field of its own and, while it is
 * set, has the shared backend measure the text wrapped at the frame's present width.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVInitDialogTextField::kClassName = "HVInitDialogTextField";

HVInitDialogTextField::HVInitDialogTextField(YRect frame) : HVTextField(frame) { setWraps(true); }

void HVInitDialogTextField::setWraps(bool wraps)
{
    // The style is read, changed and written back whole, so the font size and the other settings
    // stay as they were.
    HVTextStyle style = textStyle();
    style.wraps = wraps;
    setTextStyle(style);
}

void* HVInitDialogTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

YSize HVInitDialogTextField::intrinsicContentSize() const
{
    if (!wraps()) return HVTextField::intrinsicContentSize();
    double width = frame().width;
    return YSize{width, HVUIBackend::shared()->wrappedTextSize(stringValue(), textStyle().fontSize, width).height};
}
