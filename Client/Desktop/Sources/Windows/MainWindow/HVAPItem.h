#pragma once
// One row of the actions pane: icon and title, hovered and pressed looks, and its action sent on
// release only while the press stayed inside the row.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YString.h"

class HVAPItem : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    HVAPItem(const YString* iconName, const YString* title);
    void* cast(YClassName name) const override;

    YString* iconName() const { return m_iconName; }
    HVTextField* titleField() const { return m_titleField; }
    bool isHovered() const { return m_isHovered; }
    bool isClicked() const { return m_isClicked; }
    void setHovered(bool hovered);
    void setClicked(bool clicked);
    // The icon that an action type shows; null for none.
    static YSmartPtr<YString> iconNameForType(const YString* type);

    YSize intrinsicContentSize() const override { return YSize{-1, 32}; }
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    bool tracksMouseMoved() const override { return true; }
    void mouseEntered(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void mouseDown(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;

private:
    YSmartPtr<YString> m_iconName;
    YSmartPtr<HVTextField> m_titleField;
    bool m_isHovered = false;
    bool m_isClicked = false;
};
