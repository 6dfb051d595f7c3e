// The multi-viewer toolbar's customisation palette on the recording fake: what it offers, Add,
// Remove and the moves as the user clicks them, the row the window shows after each, the
// configuration saved under the toolbar's identifier and read again by the next toolbar (the
// next start), the default set, and saved configurations that cannot be used as they stand.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarPalette.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

const char* const kPaletteSpace = kHVToolbarSpaceItemIdentifier;
const char* const kPaletteFlex = kHVToolbarFlexibleSpaceItemIdentifier;
const Row kPaletteDefaults = {HVMVToolbarController::kNavigation, HVMVToolbarController::kConnect,
                              HVMVToolbarController::kRemove,     kPaletteFlex,
                              HVMVToolbarController::kItemWidth,  HVMVToolbarController::kQuality,
                              HVMVToolbarController::kOptions};

class MVToolbarPaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend_ = HVFakeBackend::install();
        forget();
    }
    void TearDown() override
    {
        forget();
        HVUIBackend::setShared(nullptr);
    }
    static YSmartPtr<YString> key() { return YStr("NSToolbar Configuration HVMultiViewerToolbar"); }
    static void forget() { YAppSettings::sharedSettings()->removeObjectForKey(key().get()); }
    // The window of one start of the multi-viewer: a toolbar controller and its window.
    struct Start {
        YSmartPtr<HVMVToolbarController> controller = YMake<HVMVToolbarController>(nullptr);
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 900, 500});
        Start()
        {
            window->setToolbar(controller->toolbar());
            window->makeKeyAndOrderFront();
        }
        ~Start() { window->close(); }
        Row shown() const { return HVFakeBackend::peerOf(window.get())->toolbarItems; }
        HVMVToolbarPalette* open()
        {
            controller->toolbar()->runCustomizationPalette();
            return controller->palette();
        }
    };
    static Row saved()
    {
        Row row;
        YSmartPtr<YObject> stored = YAppSettings::sharedSettings()->objectForKey(key().get());
        auto* configuration = YCastPtr<YDictionary>(stored.get());
        YSmartPtr<YArray> list = configuration ? configuration->objectForKeyAs<YArray>(YStr("TB Item Identifiers").get()) : nullptr;
        for (uint64_t i = 0; list && i < list->count(); ++i) row.emplace_back(YCastPtr<YString>(list->objectAtIndex(i))->UTF8String());
        return row;
    }
    static void save(YObject* value) { YAppSettings::sharedSettings()->setObjectForKey(value, key().get()); }

    YSmartPtr<HVFakeBackend> backend_;
};

} // namespace

TEST_F(MVToolbarPaletteTest, TheUserEditsTheRowWhichShowsAtOnceAndIsBackAtTheNextStart)
{
    Row edited;
    {
        Start first;
        EXPECT_EQ(first.shown(), kPaletteDefaults);
        HVMVToolbarPalette* palette = first.open();
        ASSERT_TRUE(palette);
        EXPECT_EQ(first.window->attachedSheet(), palette->window());
        EXPECT_EQ(palette->shownItems(), kPaletteDefaults);
        // Everything it offers besides the spaces is in the row already.
        EXPECT_EQ(palette->offeredItems(), (Row{kPaletteSpace, kPaletteFlex}));
        EXPECT_FALSE(palette->addButton()->isEnabled());
        EXPECT_FALSE(palette->removeButton()->isEnabled());

        // Navigation out: the palette offers it again.
        palette->itemsTable()->selectRowIndexes({0}, false);
        EXPECT_FALSE(palette->upButton()->isEnabled());
        ASSERT_TRUE(HVFakeUser::click(palette->removeButton()));
        EXPECT_EQ(first.shown(), Row(kPaletteDefaults.begin() + 1, kPaletteDefaults.end()));
        EXPECT_EQ(palette->offeredItems(), (Row{kPaletteSpace, kPaletteFlex, HVMVToolbarController::kNavigation}));
        // Back in after the remove button, a space after it; the quality control moves to the front.
        palette->itemsTable()->selectRowIndexes({1}, false);
        palette->offersTable()->selectRowIndexes({2}, false);
        ASSERT_TRUE(HVFakeUser::click(palette->addButton()));
        palette->offersTable()->selectRowIndexes({0}, false);
        ASSERT_TRUE(HVFakeUser::click(palette->addButton()));
        EXPECT_EQ(palette->offeredItems(), (Row{kPaletteSpace, kPaletteFlex}));
        palette->itemsTable()->selectRowIndexes({6}, false);
        ASSERT_EQ(palette->shownItems()[6], HVMVToolbarController::kQuality);
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(HVFakeUser::click(palette->upButton())) << i;
        EXPECT_FALSE(palette->upButton()->isEnabled());
        edited = {HVMVToolbarController::kQuality, HVMVToolbarController::kConnect, HVMVToolbarController::kRemove,
                  HVMVToolbarController::kNavigation, kPaletteSpace, kPaletteFlex, HVMVToolbarController::kItemWidth,
                  HVMVToolbarController::kOptions};
        EXPECT_EQ(first.shown(), edited);
        EXPECT_EQ(palette->shownItems(), edited);
        EXPECT_EQ(saved(), edited);
        ASSERT_TRUE(HVFakeUser::click(palette->doneButton()));
        EXPECT_FALSE(first.window->attachedSheet());
    }

    // The next start shows the saved row, its controls made as the toolbar needs them.
    Start second;
    EXPECT_EQ(second.shown(), edited);
    second.controller->setSlideshowEnabled(true);
    EXPECT_TRUE(second.controller->slideshowControl()->isEnabledForSegment(0));
    HVMVToolbarPalette* palette = second.open();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(HVFakeUser::click(palette->defaultButton()));
    EXPECT_EQ(second.shown(), kPaletteDefaults);
    EXPECT_EQ(saved(), kPaletteDefaults);
    palette->close();
}

// A saved configuration is outside input (the settings file): what cannot be used is left out,
// and nothing usable gives the default row.
TEST_F(MVToolbarPaletteTest, ASavedRowIsTakenOnlyAsFarAsItCanBeUsed)
{
    auto list = [](const Row& identifiers) {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (const std::string& identifier : identifiers) array->addObject(YString::stringWithUTF8String(identifier.c_str()).get());
        return array;
    };
    auto configuration = [](YObject* identifiers) {
        YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
        dictionary->setObjectForKey(identifiers, YStr("TB Item Identifiers").get());
        return dictionary;
    };
    YSmartPtr<YMutableArray> mixed = list({HVMVToolbarController::kOptions});
    mixed->addObject(YMutableDictionary::dictionary().get());
    struct Case {
        const char* what;
        YSmartPtr<YObject> stored;
        Row expected;
    };
    const std::vector<Case> cases = {
        {"not a dictionary", YStr("HVMultiViewerToolbarQualityControl"), kPaletteDefaults},
        {"no list", YMutableDictionary::dictionary(), kPaletteDefaults},
        {"an empty list", configuration(list({}).get()), kPaletteDefaults},
        {"unknown and repeated items",
         configuration(list({"NSToolbarPrintItem", HVMVToolbarController::kQuality, HVMVToolbarController::kQuality,
                             kPaletteSpace, kPaletteSpace})
                           .get()),
         {HVMVToolbarController::kQuality, kPaletteSpace, kPaletteSpace}},
        {"an entry that is no text", configuration(mixed.get()), {HVMVToolbarController::kOptions}},
    };
    for (const Case& c : cases) {
        save(c.stored.get());
        Start start;
        EXPECT_EQ(start.shown(), c.expected) << c.what;
    }
}
