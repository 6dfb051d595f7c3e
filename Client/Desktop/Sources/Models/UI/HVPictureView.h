#pragma once
// The image-view role (AppKit's image view): shows its image centred, scaled down to fit with
// its proportions kept, never scaled up. Its natural size is the image's.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVPictureView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    HVImage* image() const { return image_.get(); }
    void setImage(HVImage* image);
    // Where the image shows in the view's bounds (empty without an image).
    YRect imageRect() const;

    YSize intrinsicContentSize() const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    YSmartPtr<HVImage> image_;
};
