#pragma once
// A label whose natural height follows its text wrapped at its current width, so that a label
// sized by it shows all its lines.

#include "Client/Desktop/Sources/UI/HVTextField.h"

class HVInitDialogTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;

    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps) { m_wraps = wraps; }
    YSize intrinsicContentSize() const override;

private:
    bool m_wraps = true;
};
