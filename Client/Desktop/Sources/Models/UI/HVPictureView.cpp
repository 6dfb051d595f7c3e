/*
 * Shows one image centred in the view's bounds, with imageRect giving drawRect its place afresh
 * for each draw.
 */
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"

#include <algorithm>

const YClassName HVPictureView::kClassName = "HVPictureView";

void* HVPictureView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVPictureView::setImage(HVImage* image)
{
    if (image == image_.get()) return;
    image_ = image;
    setNeedsDisplay();
}

YRect HVPictureView::imageRect() const
{
    // An image without width or height stops here, before the divisions below could divide by
    // zero.
    if (!image_ || image_->size().width <= 0 || image_->size().height <= 0) return YRect{};
    YSize size = image_->size();
    YRect area = bounds();
    // A 200 by 100 image in a 100 by 100 view gets scale 0.5 and the rectangle (0, 25, 100, 50).
    double scale = std::min({1.0, area.width / size.width, area.height / size.height});
    double width = size.width * scale;
    double height = size.height * scale;
    return YRect{(area.width - width) / 2, (area.height - height) / 2, width, height};
}

YSize HVPictureView::intrinsicContentSize() const { return image_ ? image_->size() : YSize{-1, -1}; }

void HVPictureView::drawRect(HVGraphics& graphics, YRect)
{
    if (image_) graphics.drawImage(image_.get(), imageRect());
}
