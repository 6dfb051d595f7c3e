#pragma once
// The name of a grid tile. A right click on it goes to the tile, so the tile's context menu
// opens over the name too.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVServerCollectionViewNameTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    void rightMouseDown(const HVEvent& event) override;
    bool acceptsFirstResponder() const override { return isEditable(); }
};
