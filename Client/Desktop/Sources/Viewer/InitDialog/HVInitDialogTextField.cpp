/*
 * Sizes a wrapping label by its text's height at the present frame width, so the width must be set
 * before the size is asked; without wrapping the base class decides.
 */
#include "Client/Desktop/Sources/Viewer/InitDialog/HVInitDialogTextField.h"

#include "Client/Desktop/Sources/UI/HVUIBackend.h"

const YClassName HVInitDialogTextField::kClassName = "HVInitDialogTextField";

void* HVInitDialogTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

YSize HVInitDialogTextField::intrinsicContentSize() const
{
    if (!m_wraps) return HVTextField::intrinsicContentSize();
    double width = frame().width;
    return YSize{width, HVUIBackend::shared()->wrappedTextSize(stringValue(), textStyle().fontSize, width).height};
}
