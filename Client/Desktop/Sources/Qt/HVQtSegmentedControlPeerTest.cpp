// The segmented control on Qt: a picture equal to one another control shows already gets that
// control's icon, so that every new toolbar (each viewer has one) adds nothing to Qt's pixmap
// cache; a different picture gets its own, and a disabled segment shows its picture faded.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentIcons.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentedControlPeer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A new 16 x 16 picture of one opaque colour (0xRRGGBB), drawn afresh as each toolbar draws its own.
YSmartPtr<HVImage> segmentPicture(uint32_t rgb)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (bitmap->setSize(16, 16) != kYResultOK) return nullptr;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* pixel = bitmap->pixelsOfRow(y) + 4 * x;
            pixel[0] = uint8_t(rgb >> 16), pixel[1] = uint8_t(rgb >> 8), pixel[2] = uint8_t(rgb), pixel[3] = 255;
        }
    return HVImage::imageWithBitmap(bitmap.get());
}

class QtSegmentedControl : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        HVUIBackend::setShared(nullptr);
        window = YMake<HVUIWindow>(YRect{0, 200, 300, 100});
        window->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        window->close();
        HVUIBackend::setShared(nullptr);
    }
    // A control in the window with one segment for each colour, the second disabled.
    YSmartPtr<HVSegmentedControl> control(std::initializer_list<uint32_t> colours)
    {
        YSmartPtr<HVSegmentedControl> made = YMake<HVSegmentedControl>(YRect{10, 10, 120, 24});
        made->setSegmentCount(int64_t(colours.size()));
        int64_t segment = 0;
        for (uint32_t rgb : colours) made->setImage(segmentPicture(rgb).get(), segment++);
        if (colours.size() > 1) made->setEnabled(false, 1);
        window->contentView()->addSubview(made.get());
        halvane::test::processQtPending();
        return made;
    }
    static QToolButton* button(HVSegmentedControl* control, int64_t segment)
    {
        auto* peer = dynamic_cast<HVQtSegmentedControlPeer*>(control->peer());
        return peer ? peer->segmentButton(segment) : nullptr;
    }

    YSmartPtr<HVUIWindow> window;
};

} // namespace

TEST_F(QtSegmentedControl, EqualPicturesOfNewControlsShareOneIconAndAddNoneWhileTheyComeAndGo)
{
    YSmartPtr<HVSegmentedControl> first = control({0x3060A0, 0xA03060});
    ASSERT_TRUE(button(first.get(), 0) && button(first.get(), 1));
    const qint64 blue = button(first.get(), 0)->icon().cacheKey(), red = button(first.get(), 1)->icon().cacheKey();
    EXPECT_NE(blue, red);
    const size_t kept = HVQtSegmentIcons::count();
    for (int made = 0; made < 50; ++made) {
        YSmartPtr<HVSegmentedControl> later = control({0x3060A0, 0xA03060});
        ASSERT_TRUE(button(later.get(), 0) && button(later.get(), 1));
        EXPECT_EQ(button(later.get(), 0)->icon().cacheKey(), blue) << "control " << made;
        EXPECT_EQ(button(later.get(), 1)->icon().cacheKey(), red) << "control " << made;
        // Its states shown again (a selection, an enabled segment) keep the icons as well.
        later->setSelected(true, 0);
        later->setEnabled(true, 1);
        EXPECT_EQ(button(later.get(), 0)->icon().cacheKey(), blue) << "control " << made;
        later->removeFromSuperview();
    }
    EXPECT_EQ(HVQtSegmentIcons::count(), kept);
}

TEST_F(QtSegmentedControl, ADisabledSegmentShowsItsPictureFadedAndADifferentPictureItsOwnIcon)
{
    YSmartPtr<HVSegmentedControl> shown = control({0x20C040, 0x20C041});
    QToolButton* enabled = button(shown.get(), 0);
    QToolButton* disabled = button(shown.get(), 1);
    ASSERT_TRUE(enabled && disabled);
    EXPECT_NE(enabled->icon().cacheKey(), disabled->icon().cacheKey());
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    const QImage normal = disabled->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage faded = disabled->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    ASSERT_FALSE(normal.isNull() || faded.isNull());
    EXPECT_EQ(normal.pixelColor(8, 8), QColor(0x20, 0xC0, 0x41));
    EXPECT_EQ(faded.pixelColor(8, 8).alpha(), 255 * 35 / 100);
    // Its colour as it was, but for the rounding of the premultiplied pixmap.
    EXPECT_NEAR(faded.pixelColor(8, 8).green(), 0xC0, 1);
    EXPECT_NEAR(faded.pixelColor(8, 8).blue(), 0x41, 1);
}

TEST(QtSegmentIcons, TheLeastRecentlyUsedPictureGoesPastTheBound)
{
    halvane::test::ensureQtApplication();
    auto picture = [](int value) {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgba(value & 0xFF, (value >> 8) & 0xFF, 7, 255));
        return image;
    };
    const qint64 first = HVQtSegmentIcons::iconFor(picture(1)).cacheKey();
    const qint64 second = HVQtSegmentIcons::iconFor(picture(2)).cacheKey();
    for (int value = 3; value < int(HVQtSegmentIcons::kMostIcons) + 3; ++value) {
        HVQtSegmentIcons::iconFor(picture(value));
        // The first stays the most recently used, so the others go instead.
        EXPECT_EQ(HVQtSegmentIcons::iconFor(picture(1)).cacheKey(), first);
    }
    EXPECT_EQ(HVQtSegmentIcons::count(), HVQtSegmentIcons::kMostIcons);
    EXPECT_NE(HVQtSegmentIcons::iconFor(picture(2)).cacheKey(), second);
    EXPECT_TRUE(HVQtSegmentIcons::iconFor(QImage()).isNull());
}
