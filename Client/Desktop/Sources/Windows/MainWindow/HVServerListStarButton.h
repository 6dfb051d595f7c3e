#pragma once
// The star of a found computer that matches a stored entry: a borderless button showing only
// the star picture, in the label colour of the row or tile it stands on.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"

class HVServerListStarButton : public HVButton {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerListStarButton();
    void* cast(YClassName name) const override;

    bool drawsItself() const override { return true; }
    YSize intrinsicContentSize() const override { return YSize{18, 18}; }
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    // The picture it shows: the star, or the gear of the settings button.
    void setImageName(const char* name) { m_imageName = name; }
    const char* imageName() const { return m_imageName; }

private:
    const char* m_imageName = "SLStarLargeTemplate";
};
