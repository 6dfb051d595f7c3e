/*
 * Picks the shown image again after each change to either image or to the background style.
 */
#include "Client/Desktop/Sources/Models/Controls/HVImageView.h"

const YClassName HVImageView::kClassName = "HVImageView";

void* HVImageView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPictureView::cast(name);
}

void HVImageView::setLightImage(HVImage* image)
{
    m_lightImage = image;
    updateForBackgroundStyle();
}

void HVImageView::setDarkImage(HVImage* image)
{
    m_darkImage = image;
    updateForBackgroundStyle();
}

void HVImageView::setBackgroundStyle(int64_t style)
{
    // The base must take the style first, since updateForBackgroundStyle() reads it back through
    // backgroundStyle().
    HVPictureView::setBackgroundStyle(style);
    updateForBackgroundStyle();
}

void HVImageView::updateForBackgroundStyle()
{
    // A missing image is passed on as null; the other one does not stand in for it.
    setImage(backgroundStyle() == kHVBackgroundStyleEmphasized ? m_lightImage.get() : m_darkImage.get());
}
