#pragma once
// The chat window's labels: a text field that is not edited, without bezel and background.
// Whether it is clickable is kept for the placeholders, which are not.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVChatURLTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    // A label of the system font of that size, on one line that truncates at the tail.
    static YSmartPtr<HVChatURLTextField> label(double fontSize);

    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;

    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable) { m_clickable = clickable; }

private:
    bool m_clickable = false;
};
