#pragma once
// The Metal renderer view. There is no Metal on this platform, so the viewer makes the OpenGL
// view without trying this one; constructing one anyway only reports that to the viewer.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVViewerWithActions;

class HVViewerRendererViewMetal : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVViewerRendererViewMetal(YRect frame, HVViewerWithActions* viewer);
    void* cast(YClassName name) const override;
};
