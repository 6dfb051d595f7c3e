#pragma once
// Text fields that frame themselves in the system red while their content is invalid: a 1-point
// rectangle inset by half a point, drawn without anti-aliasing over the field. Only a field that
// draws its background shows the frame. Changing the state redraws once; setting the same
// state again does nothing.

#include "Client/Desktop/Sources/UI/HVTextField.h"

// Adopted by the fields that can show an error (the error-sign container asks for it).
class HVViewWithErrorIndication {
public:
    virtual ~HVViewWithErrorIndication() = default;
    virtual bool isErrorIndicatingShown() const = 0;
    virtual void setIsErrorIndicatingShown(bool shown) = 0;
};

// The red of the current appearance.
HVColorValue HVSystemRedColor();

// The shared drawing of both fields.
void HVDrawErrorIndication(HVGraphics& graphics, YRect bounds, bool shown, bool drawsBackground);

class HVTextFieldWithErrorIndication : public HVTextField, public HVViewWithErrorIndication {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;
    bool isErrorIndicatingShown() const override { return m_isErrorIndicatingShown; }
    void setIsErrorIndicatingShown(bool shown) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool m_isErrorIndicatingShown = false;
};

class HVSecureTextFieldWithErrorIndication : public HVSecureTextField, public HVViewWithErrorIndication {
    Y_DECLARE_CLASS_NAME()
public:
    using HVSecureTextField::HVSecureTextField;
    void* cast(YClassName name) const override;
    bool isErrorIndicatingShown() const override { return m_isErrorIndicatingShown; }
    void setIsErrorIndicatingShown(bool shown) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool m_isErrorIndicatingShown = false;
};
