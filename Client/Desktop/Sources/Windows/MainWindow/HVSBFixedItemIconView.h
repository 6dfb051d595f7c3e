#pragma once
// The icon of a fixed sidebar item: its template image drawn in the item's text colour (the
// selected one while selected), so it follows the selection and the appearance with the texts.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVSBFixedItemIconView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    HVImage* templateImage() const { return m_templateImage; }
    void setTemplateImage(HVImage* image);
    bool isSelected() const { return m_isSelected; }
    // Only stored: the owning item's redisplay repaints the icon.
    void setSelected(bool selected) { m_isSelected = selected; }
    // The colour the template is drawn in now.
    virtual HVColorValue tintColor() const;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVImage> m_templateImage;
    bool m_isSelected = false;
};
