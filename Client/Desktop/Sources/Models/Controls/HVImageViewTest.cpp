/*
 * Checks the image swap twice: on a lone view whose background style is set by hand, and on views
 * inside table cells, where selecting a row has to reach them. StarRows is both data source and
 * delegate of the table and keeps hold of the stars it makes, so that the test can look at them
 * after the cells have gone to the table.
 */
#include "Client/Desktop/Sources/Models/Controls/HVImageView.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<HVImage> image(const char* name)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bitmap->setSize(12, 12);
    YSmartPtr<HVImage> made = HVImage::imageWithBitmap(bitmap.get());
    made->setName(YString::stringWithUTF8String(name).get());
    return made;
}

// A table whose rows each hold a cell view with a star in it.
class StarRows : public HVTableViewDataSource, public HVTableViewDelegate {
public:
    int64_t numberOfRowsInTableView(HVTableView*) override { return 3; }
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView*, HVTableColumn*, int64_t row) override
    {
        YSmartPtr<HVView> cell = YMake<HVView>(YRect{0, 0, 100, 20});
        YSmartPtr<HVImageView> star = YMake<HVImageView>(YRect{2, 2, 16, 16});
        star->setLightImage(light.get());
        star->setDarkImage(dark.get());
        cell->addSubview(star.get());
        // The full size gives each row its slot whatever order the cells are asked for in, and a
        // repeated resize keeps the entries already there.
        stars.resize(3);
        stars[static_cast<size_t>(row)] = star;
        return cell;
    }
    YSmartPtr<HVImage> light = image("light");
    YSmartPtr<HVImage> dark = image("dark");
    std::vector<YSmartPtr<HVImageView>> stars;
};

} // namespace

TEST(HVImageView, ShowsTheLightImageInASelectedRowAndTheDarkOneOtherwise)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVImageView> view = YMake<HVImageView>(YRect{0, 0, 16, 16});
    EXPECT_EQ(view->image(), nullptr);
    YSmartPtr<HVImage> light = image("light");
    YSmartPtr<HVImage> dark = image("dark");
    view->setLightImage(light.get());
    // The style is still the normal one, which calls for the dark image, and that is not set yet.
    EXPECT_EQ(view->image(), nullptr);
    view->setDarkImage(dark.get());
    EXPECT_EQ(view->image(), dark.get());
    view->setBackgroundStyle(kHVBackgroundStyleEmphasized);
    EXPECT_EQ(view->image(), light.get());
    // The 12-point image is centred, not scaled up.
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(view.get());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image.get(), light.get());
    // (16 - 12) / 2 = 2 points stay free on each side.
    EXPECT_TRUE(YEqualRects(drawn[0].rect, YRect{2, 2, 12, 12}));

    StarRows rows;
    YSmartPtr<HVTableView> table = YMake<HVTableView>(YRect{0, 0, 100, 60});
    table->setRowHeight(20);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    // The test sets no style on the stars from here on; it has to come from the table, through the
    // cell, to its subview.
    table->selectRowIndexes({1}, false);
    EXPECT_EQ(rows.stars[1]->image(), rows.light.get());
    EXPECT_EQ(rows.stars[0]->image(), rows.dark.get());
    table->selectRowIndexes({2}, false);
    // Row 1 lost its selection to row 2, so its star must have been switched back.
    EXPECT_EQ(rows.stars[1]->image(), rows.dark.get());
    EXPECT_EQ(rows.stars[2]->image(), rows.light.get());
    HVUIBackend::setShared(nullptr);
}
