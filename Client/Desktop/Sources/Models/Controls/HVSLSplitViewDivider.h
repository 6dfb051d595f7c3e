#pragma once
// The server list's divider: 1 point wide, filled by a 2-point line in the divider colour; its
// mouse events go to the split view as the sidebar divider's do.

#include "Client/Desktop/Sources/Models/Controls/HVSplitViewDivider.h"

class HVSLSplitViewDivider : public HVSplitViewDivider {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
