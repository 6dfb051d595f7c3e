/*
 * Checks the container's frames and subviews on a fake backend: without an image, with one, after
 * a resize and after a change of field. Both tests take one container through successive states,
 * so the order of the steps matters. Frames are read right after a setter, except after the
 * resize, which needs a layout pass first.
 */
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

namespace {

// The bitmap stays at 16 by 16 pixels while the image's size in points is given separately, which
// allows fractional widths such as 16.7.
YSmartPtr<HVImage> signOfWidth(double width)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bitmap->setSize(16, 16);
    return HVImage::imageWithBitmap(bitmap.get(), YSize{width, 16});
}

class ErrorSign : public testing::Test {
protected:
    void SetUp() override { fake = HVFakeBackend::install(); }
    // Runs even after a failed ASSERT has ended the test body, so the fake does not stay installed
    // for the next test.
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    YSmartPtr<HVFakeBackend> fake;
};

} // namespace

TEST_F(ErrorSign, TheFieldKeepsItsWidthWithAndWithoutTheSign)
{
    YSmartPtr<HVTextFieldWithErrorSign> container = YMake<HVTextFieldWithErrorSign>(YRect{0, 0, 200, 22});
    EXPECT_EQ(container->tag(), -1);
    YSmartPtr<HVTextFieldWithErrorIndication> field = YMake<HVTextFieldWithErrorIndication>(YRect{});
    container->setTextField(field.get());
    EXPECT_EQ(field->superview(), container.get());
    // No image yet: a trailing gap of 8, and no sign even when shown.
    EXPECT_TRUE(YEqualRects(field->frame(), YRect{0, 0, 192, 22}));
    container->setIsErrorSignShown(true);
    EXPECT_EQ(container->imageView()->superview(), nullptr);
    EXPECT_TRUE(YEqualRects(field->frame(), YRect{0, 0, 192, 22}));
    container->setIsErrorSignShown(false);

    // A 16.7-point sign counts as 16: the field ends 24 points before the right edge either way.
    container->setErrorSignImage(signOfWidth(16.7).get());
    EXPECT_TRUE(YEqualRects(field->frame(), YRect{0, 0, 176, 22}));
    EXPECT_EQ(container->imageView()->superview(), nullptr);
    container->setIsErrorSignShown(true);
    EXPECT_TRUE(YEqualRects(field->frame(), YRect{0, 0, 176, 22}));
    ASSERT_EQ(container->imageView()->superview(), container.get());
    // 200 - 16 = 184 across and (22 - 16) / 2 = 3 down.
    EXPECT_TRUE(YEqualRects(container->imageView()->frame(), YRect{184, 3, 16, 16}));
    EXPECT_TRUE(field->isErrorIndicatingShown());

    // A taller container keeps the sign centred and the field at full height.
    container->setFrameSize(YSize{300, 40});
    // The layout pass brings the new size to the subviews: 300 - 16 - 8 = 276 for the field, 300 -
    // 16 = 284 and (40 - 16) / 2 = 12 for the sign.
    container->layoutSubtreeIfNeeded();
    EXPECT_TRUE(YEqualRects(field->frame(), YRect{0, 0, 276, 40}));
    EXPECT_TRUE(YEqualRects(container->imageView()->frame(), YRect{284, 12, 16, 16}));

    container->setIsErrorSignShown(false);
    EXPECT_FALSE(field->isErrorIndicatingShown());
    EXPECT_EQ(container->imageView()->superview(), nullptr);
}

TEST_F(ErrorSign, APlainFieldShowsTheSignButNoRedFrame)
{
    YSmartPtr<HVTextFieldWithErrorSign> container = YMake<HVTextFieldWithErrorSign>(YRect{0, 0, 200, 22});
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{});
    container->setErrorSignImage(signOfWidth(16).get());
    container->setTextField(field.get());
    container->setIsErrorSignShown(true);
    EXPECT_EQ(container->imageView()->superview(), container.get());
    EXPECT_EQ(container->imageView()->image(), container->errorSignImage());
    // A plain field is no HVViewWithErrorIndication, so the container's cast finds nothing to
    // switch on.
    EXPECT_TRUE(HVFakeBackend::draw(field.get()).empty());
    std::vector<HVFakeDrawing> sign = HVFakeBackend::draw(container->imageView());
    ASSERT_EQ(sign.size(), 1u);
    EXPECT_EQ(sign[0].op, "image");
    EXPECT_TRUE(YEqualRects(sign[0].rect, YRect{0, 0, 16, 16}));

    // Another field replaces the first inside the container.
    YSmartPtr<HVTextField> other = YMake<HVTextField>(YRect{});
    container->setTextField(other.get());
    // The former field has to be detached, or both would lie in the container. The new one gets
    // its frame at once, with the sign's room kept free.
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_EQ(other->superview(), container.get());
    EXPECT_TRUE(YEqualRects(other->frame(), YRect{0, 0, 176, 22}));
}
