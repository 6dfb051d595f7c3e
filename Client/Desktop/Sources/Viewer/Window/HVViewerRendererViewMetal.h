#pragma once
// The Metal renderer view. There is no Metal on this platform: constructing one only reports
// that to the viewer, which then takes the OpenGL view.

#include "Client/Desktop/Sources/UI/HVView.h"

class HVViewerWithActions;

class HVViewerRendererViewMetal : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVViewerRendererViewMetal(YRect frame, HVViewerWithActions* viewer);
    void* cast(YClassName name) const override;
};
