#pragma once
// Text fields that frame themselves in the system red while their content is invalid: a 1-point
// rectangle inset by half a point, drawn without anti-aliasing over the field. Only a field that
// draws its background shows the frame. Changing the state redraws once; setting the same
// state again does nothing.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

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

// The error state and its drawing on a field class.
template <class Field> class HVErrorIndicatingField : public Field, public HVViewWithErrorIndication {
public:
    using Field::Field;
    bool isErrorIndicatingShown() const override { return m_isErrorIndicatingShown; }
    void setIsErrorIndicatingShown(bool shown) override
    {
        if (m_isErrorIndicatingShown == shown) return;
        m_isErrorIndicatingShown = shown;
        this->setNeedsDisplay();
    }
    void drawRect(HVGraphics& graphics, YRect) override
    {
        HVDrawErrorIndication(graphics, this->bounds(), m_isErrorIndicatingShown, this->drawsBackground());
    }

private:
    bool m_isErrorIndicatingShown = false;
};

class HVTextFieldWithErrorIndication : public HVErrorIndicatingField<HVTextField> {
    Y_DECLARE_CLASS_NAME()
public:
    using HVErrorIndicatingField::HVErrorIndicatingField;
    void* cast(YClassName name) const override;
};

class HVSecureTextFieldWithErrorIndication : public HVErrorIndicatingField<HVSecureTextField> {
    Y_DECLARE_CLASS_NAME()
public:
    using HVErrorIndicatingField::HVErrorIndicatingField;
    void* cast(YClassName name) const override;
};
