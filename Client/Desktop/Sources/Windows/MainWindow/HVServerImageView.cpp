#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"

#include <algorithm>
#include <cmath>

const YClassName HVServerImageView::kClassName = "HVServerImageView";

HVServerImageView::HVServerImageView(YRect frame, bool isForCollectionView)
    : HVView(frame), m_centerOnActualImageCenter(isForCollectionView)
{
    m_progressIndicator = YMake<HVProgressIndicator>();
    m_progressIndicator->setDisplayedWhenStopped(false);
    addSubview(m_progressIndicator);
    setNeedsLayout();
}

void* HVServerImageView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerImageView::setImage(HVImage* image)
{
    m_image = image;
    setNeedsLayout();
    setNeedsDisplay();
}

void HVServerImageView::setImageAlignment(HVImageAlignment alignment)
{
    m_imageAlignment = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void HVServerImageView::setDrawOverlay(bool draw)
{
    m_drawOverlay = draw;
    setNeedsDisplay();
}

void HVServerImageView::setDrawBorder(bool draw)
{
    m_drawBorder = draw;
    setNeedsDisplay();
}

YRect HVServerImageView::imageRect() const
{
    if (!m_image || m_image->size().width <= 0 || m_image->size().height <= 0) return YRect{};
    const YSize picture = m_image->size();
    const YRect view = bounds();
    // Only ever scaled down.
    double scale = 1;
    if (picture.width > view.width || picture.height > view.height)
        scale = std::min(view.width / picture.width, view.height / picture.height);
    const double width = picture.width * scale;
    const double height = picture.height * scale;
    YRect rect{0, 0, width, height};
    if (m_imageAlignment == HVImageAlignment::center) {
        rect.x = (view.width - width) / 2;
        rect.y = (view.height - height) / 2;
    } else if (m_imageAlignment == HVImageAlignment::bottom) {
        rect.x = (view.width - width) / 2;
    }
    // A one-point stroke along the rectangle then lies inside the picture's pixels.
    return YRect{rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1};
}

double HVServerImageView::progressIndicatorCenterY() const
{
    if (m_centerOnActualImageCenter) return -m_progressIndicatorCenterYOffset;
    return bounds().height / 2 + m_progressIndicatorCenterYOffset;
}

void HVServerImageView::layout()
{
    if (m_centerOnActualImageCenter) m_progressIndicatorCenterYOffset = -std::round(imageRect().height / 2);
    const YSize side = m_progressIndicator->intrinsicContentSize();
    m_progressIndicator->setFrame(YRect{(bounds().width - side.width) / 2, progressIndicatorCenterY() - side.height / 2,
                                        side.width, side.height});
}

void HVServerImageView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(dirtyRect, HVColorValue{0, 0, 0, 0});
    if (!m_image) return;
    const YRect rect = imageRect();
    graphics.drawImage(m_image.get(), rect);
    if (m_borderColor && m_drawBorder) graphics.strokeRect(rect, *m_borderColor, 1);
    if (m_drawOverlay)
        graphics.fillRect(rect, HVColor::isDarkTheme() ? HVColorValue{0.1, 0.1, 0.1, 0.9} : HVColorValue{1.0, 1.0, 1.0, 0.9});
}
