/*
 * Maps scene button numbers onto the session's mask bits and tracks presence, focus and autofocus,
 * with the return values telling callers whether there's anything to pass on.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLPointer.h"

bool HVViewerRendererViewOpenGLPointer::setButton(int32_t button, bool pressed)
{
    uint8_t bit = 0;
    switch (button) {
    case 1: bit = 1; break;
    case 4: bit = 2; break;
    case 2: bit = 4; break;
    default: return false;
    }
    // Pressing 1 then 2 gives 1 | 4 = 5; releasing 1 leaves 4.
    buttons_ = pressed ? uint8_t(buttons_ | bit) : uint8_t(buttons_ & ~bit);
    return true;
}

void HVViewerRendererViewOpenGLPointer::gone()
{
    in_ = false;
    buttons_ = 0;
}

bool HVViewerRendererViewOpenGLPointer::changeFocus(bool focused)
{
    if (focused == focused_) return false;
    focused_ = focused;
    return true;
}

bool HVViewerRendererViewOpenGLPointer::changeAutofocus(bool enabled)
{
    if (enabled == autofocus_) return false;
    autofocus_ = enabled;
    return true;
}
