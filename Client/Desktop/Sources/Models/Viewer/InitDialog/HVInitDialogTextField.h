#pragma once
// A label whose natural height follows its text wrapped at its current width, so that a label
// sized by it shows all its lines.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVInitDialogTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    // Wrapping unless told otherwise; a text style set later decides again.
    explicit HVInitDialogTextField(YRect frame);
    void* cast(YClassName name) const override;

    bool wraps() const { return textStyle().wraps; }
    void setWraps(bool wraps);
    YSize intrinsicContentSize() const override;
};
