#pragma once
// An image view that swaps between a light and a dark image with the background it stands on:
// the light image on the emphasised (dark) background of a selected table row, the dark image on
// every other.

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"

class HVImageView : public HVPictureView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVPictureView::HVPictureView;
    void* cast(YClassName name) const override;

    HVImage* lightImage() const { return m_lightImage.get(); }
    void setLightImage(HVImage* image);
    HVImage* darkImage() const { return m_darkImage.get(); }
    void setDarkImage(HVImage* image);
    void setBackgroundStyle(int64_t style) override;
    void updateForBackgroundStyle();

private:
    YSmartPtr<HVImage> m_lightImage;
    YSmartPtr<HVImage> m_darkImage;
};
