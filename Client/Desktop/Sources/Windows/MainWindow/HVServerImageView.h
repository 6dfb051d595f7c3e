#pragma once
// The thumbnail of one server-list entry in the list rows and the grid tiles: the last screen
// picture (or the picture of the entry's system) scaled down to fit without distortion, never
// up, with an optional one-point border around the drawn picture and, while a session of the
// entry is under way, a nearly opaque overlay with a small spinner above it. In a grid tile the
// picture sits on the bottom edge and the spinner follows the picture's centre.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <optional>

class HVProgressIndicator;

enum class HVImageAlignment { center, bottom, bottomLeft };

class HVServerImageView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerImageView(YRect frame, bool isForCollectionView);
    void* cast(YClassName name) const override;

    HVImage* image() const { return m_image.get(); }
    void setImage(HVImage* image);
    HVImageAlignment imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(HVImageAlignment alignment);
    bool drawOverlay() const { return m_drawOverlay; }
    void setDrawOverlay(bool draw);
    bool drawBorder() const { return m_drawBorder; }
    void setDrawBorder(bool draw);
    std::optional<HVColorValue> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<HVColorValue> color) { m_borderColor = color; }
    HVProgressIndicator* progressIndicator() const { return m_progressIndicator; }
    // Where the spinner's centre sits above the bottom edge.
    double progressIndicatorCenterY() const;

    // The rectangle the picture is drawn in, inset by half a point; empty without a picture.
    YRect imageRect() const;
    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    // The offset of the spinner's centre: from the view's middle, or (following the picture)
    // from the bottom edge.
    double m_progressIndicatorCenterYOffset = 0;
    bool m_centerOnActualImageCenter = false;
    bool m_drawOverlay = false;
    bool m_drawBorder = true;
    std::optional<HVColorValue> m_borderColor;
    YSmartPtr<HVProgressIndicator> m_progressIndicator;
    YSmartPtr<HVImage> m_image;
    HVImageAlignment m_imageAlignment = HVImageAlignment::center;
};
