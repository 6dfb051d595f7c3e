#pragma once
// The pictures of the viewer's toolbar, drawn here at 16 by 16 points: the buttons' templates
// ("VTZoomActualTemplate", "VTControlTemplate", ...), the selectors' ("VTDisplaysTemplate",
// "VTOtherTemplate", "VTScaleTemplate", "vTemplate"), the slider icons ("VTQMin", "VTBPPHigh",
// ...), the recording indicator ("VTRecIndicator", "VTRecStopTemplate") and "StatusNone" for an
// action without a picture of its own. Templates take the appearance's text colour, light on a
// dark appearance, as the system tints them.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVViewerToolbarImages {
public:
    // Null for any other name.
    static YSmartPtr<HVImage> imageNamed(const char* name);
};
