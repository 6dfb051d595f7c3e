#pragma once
// The main window's content: the split view pinned to all four edges, over the sidebar's
// selected-row colour.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVMainWindowContentView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
