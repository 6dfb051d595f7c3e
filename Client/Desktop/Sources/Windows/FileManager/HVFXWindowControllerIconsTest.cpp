// The file manager window's stock icons against an icon extractor of the test's own: the drawn
// folder and file pictures, the desktop's icons at 16 points for the shares of their kind, the
// folder picture for a kind without one or without an extractor at all.

#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerIcons.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// A 32 by 32 PNG, so that the 16-point size an icon is given shows.
YSmartPtr<YData> iconPNG()
{
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap || bitmap->setSize(32, 32) != kYResultOK) return nullptr;
    YSmartPtr<YMutableData> png = YMutableData::data();
    if (YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG) != kYResultOK) return nullptr;
    return png;
}

// Has an icon for the volume and the home folder only; remembers what it was asked (the loading
// drops each extractor it makes).
class TwoIconExtractor : public YFileIconExtractor {
public:
    static YObject* create() { return new TwoIconExtractor; }
    void setIconSize(double width, double height) override { sizes.push_back({width, height}); }
    YSmartPtr<YData> iconDataForFileWithHint(const YObject*, const YString* path) override { return iconDataForFile(path); }
    YSmartPtr<YData> iconDataForFile(const YString* path) override
    {
        paths.push_back(utf8(path));
        const std::string home = utf8(YSystemDirectories::instance()->homeDirectory());
        return paths.back() == "/" || paths.back() == home ? iconPNG() : nullptr;
    }
    YSmartPtr<YData> iconDataForFileIndexed(const YString* path, bool*, uint32_t*) override { return iconDataForFile(path); }
    static inline std::vector<std::pair<double, double>> sizes;
    static inline std::vector<std::string> paths;
};

class FXIconsTest : public testing::Test {
protected:
    void SetUp() override { fake_ = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    static bool isDesktopIcon(const YSmartPtr<HVImage>& image)
    {
        return image && !image->name() && image->size().width == 16 && image->size().height == 16;
    }

    YSmartPtr<HVFakeBackend> fake_;
    HVFXWindowControllerIcons icons_;
};

} // namespace

TEST_F(FXIconsTest, TheDesktopsIconsStandForTheirSharesAndTheFolderPictureForTheRest)
{
    ASSERT_TRUE(iconPNG());
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation("TwoIconExtractor", YFileIconExtractor::kClassName, &TwoIconExtractor::create, 1);
    TwoIconExtractor::sizes.clear();
    TwoIconExtractor::paths.clear();
    icons_.load(factory.get());
    EXPECT_EQ(TwoIconExtractor::sizes, (std::vector<std::pair<double, double>>{{16, 16}}));
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    EXPECT_EQ(TwoIconExtractor::paths,
              (std::vector<std::string>{"/", utf8(folders->homeDirectory()), utf8(folders->desktopDirectory()),
                                        utf8(folders->documentsDirectory()), utf8(folders->downloadsDirectory())}));

    ASSERT_TRUE(icons_.folderIcon() && icons_.fileIcon());
    EXPECT_EQ(utf8(icons_.folderIcon()->name()), "FXFolder");
    EXPECT_EQ(utf8(icons_.fileIcon()->name()), "FXFile");
    const YSmartPtr<HVImage> volume = icons_.shareIcon(kHVFXShareVolume | kHVFXShareReadable);
    const YSmartPtr<HVImage> home = icons_.shareIcon(kHVFXShareHome);
    EXPECT_TRUE(isDesktopIcon(volume));
    EXPECT_TRUE(isDesktopIcon(home));
    EXPECT_NE(volume, home);
    struct Case {
        int64_t flags;
        HVImage* icon;
    };
    const Case cases[] = {
        {kHVFXShareVolume | kHVFXShareHome, volume.get()},
        {kHVFXShareHome | kHVFXShareDesktop | kHVFXShareWritable, home.get()},
        // Kinds of no icon of their own, and kinds above the low 8 bits.
        {kHVFXShareMusic | kHVFXShareReadable, icons_.folderIcon()},
        {0, icons_.folderIcon()},
    };
    // The extractor knows no folder but the home one, which a user folder without a place of its
    // own stands at: such a share shows the desktop's icon, any other the folder picture.
    const std::string homePath = utf8(folders->homeDirectory());
    const std::pair<int64_t, YSmartPtr<YString>> userFolders[] = {{kHVFXShareDesktop, folders->desktopDirectory()},
                                                                  {kHVFXShareDocuments, folders->documentsDirectory()},
                                                                  {kHVFXShareDownloads, folders->downloadsDirectory()}};
    for (const auto& [flags, folder] : userFolders) {
        const YSmartPtr<HVImage> shown = icons_.shareIcon(flags);
        if (utf8(folder) == homePath)
            EXPECT_TRUE(isDesktopIcon(shown)) << flags;
        else
            EXPECT_EQ(shown.get(), icons_.folderIcon()) << flags;
    }
    for (const Case& c : cases) EXPECT_EQ(icons_.shareIcon(c.flags).get(), c.icon) << c.flags;
}

TEST_F(FXIconsTest, WithoutAnExtractorEveryShareShowsTheFolderPicture)
{
    YSmartPtr<YClassFactory> empty = YMake<YClassFactory>();
    icons_.load(empty.get());
    ASSERT_TRUE(icons_.folderIcon());
    for (int64_t flags : {int64_t(kHVFXShareVolume), int64_t(kHVFXShareHome), int64_t(kHVFXShareDocuments)})
        EXPECT_EQ(icons_.shareIcon(flags).get(), icons_.folderIcon()) << flags;
    EXPECT_EQ(utf8(icons_.fileIcon()->name()), "FXFile");
}
