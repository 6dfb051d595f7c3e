#pragma once
// A container that puts an error sign 8 points to the right of its text field. The field fills
// the height and keeps the same width whether or not the sign shows: it ends the sign's width
// (whole points) plus 8 before the container's right edge, 8 without an image. The sign is
// centred vertically; without an image no sign shows. Showing the sign also turns on the red
// frame of a field that can show one. Its tag is -1 until the owner sets one.

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVTextFieldWithErrorSign : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVTextFieldWithErrorSign(YRect frame);
    void* cast(YClassName name) const override;

    HVTextField* textField() const { return m_textField.get(); }
    void setTextField(HVTextField* field);
    HVImage* errorSignImage() const { return m_errorSignImage.get(); }
    void setErrorSignImage(HVImage* image);
    bool isErrorSignShown() const { return m_isErrorSignShown; }
    void setIsErrorSignShown(bool shown);
    // The sign's own image view (a subview only while the sign shows).
    HVPictureView* imageView() const { return m_imageView.get(); }

    void layout() override;

private:
    bool signShows() const { return m_isErrorSignShown && m_errorSignImage; }
    void updateLayout();

    YSmartPtr<HVTextField> m_textField;
    YSmartPtr<HVImage> m_errorSignImage;
    YSmartPtr<HVPictureView> m_imageView;
    bool m_isErrorSignShown = false;
};
