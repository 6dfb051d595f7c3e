#pragma once
// A button with an icon and two lines of text over its bezel: the icon at (14, 12) in its own
// size, the first line at (80, 16) in 14 points and the second at (80, 36) in 12 points, each
// measured down from the button's top.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVInitDialogTwoLineButton : public HVButton {
    Y_DECLARE_CLASS_NAME()
public:
    using HVButton::HVButton;
    void* cast(YClassName name) const override;

    HVImage* iconImage() const { return m_iconImage.get(); }
    void setIconImage(HVImage* image);
    YString* firstLine() const { return m_firstLine.get(); }
    void setFirstLine(const YString* text);
    YString* secondLine() const { return m_secondLine.get(); }
    void setSecondLine(const YString* text);

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVImage> m_iconImage;
    YSmartPtr<YString> m_firstLine;
    YSmartPtr<YString> m_secondLine;
};
