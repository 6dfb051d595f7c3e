// The sheets' part of a window: one sheet at a time, held while it shows, and its completion
// handed back once, to the end of that sheet only.

#include "Client/Desktop/Sources/Models/UI/HVUIWindowSheets.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HVUIWindowSheetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1}});
        sheet = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
        other = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    }
    void TearDown() override
    {
        sheet = nullptr;
        other = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    // A completion that writes down the codes it gets.
    std::function<void(int64_t)> recorder()
    {
        return [this](int64_t code) { codes.push_back(code); };
    }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<HVUIWindow> sheet, other;
    std::vector<int64_t> codes;
};

} // namespace

TEST_F(HVUIWindowSheetsTest, OneSheetAtATimeHeldWhileItShows)
{
    HVUIWindowSheets sheets;
    const int32_t held = sheet->retainCount();
    EXPECT_FALSE(sheets.attach(nullptr, recorder()));
    EXPECT_EQ(sheets.attached(), nullptr);

    EXPECT_TRUE(sheets.attach(sheet.get(), recorder()));
    EXPECT_EQ(sheets.attached(), sheet.get());
    EXPECT_EQ(sheet->retainCount(), held + 1);

    // Another sheet, or the same one again, while it shows: refused, and the first one's
    // completion stays the one that ends it.
    EXPECT_FALSE(sheets.attach(other.get(), [this](int64_t) { codes.push_back(-1); }));
    EXPECT_FALSE(sheets.attach(sheet.get(), [this](int64_t) { codes.push_back(-2); }));
    EXPECT_EQ(sheets.attached(), sheet.get());
    std::function<void(int64_t)> completion;
    ASSERT_TRUE(sheets.detach(sheet.get(), &completion));
    ASSERT_TRUE(completion);
    completion(7);
    EXPECT_EQ(codes, std::vector<int64_t>{7});
}

TEST_F(HVUIWindowSheetsTest, OnlyTheAttachedSheetEndsAndItsCompletionComesBackOnce)
{
    HVUIWindowSheets sheets;
    const int32_t held = sheet->retainCount();
    sheets.attach(sheet.get(), recorder());

    // Another window, no window: nothing ends and no completion comes back.
    for (HVUIWindow* window : {other.get(), static_cast<HVUIWindow*>(nullptr)}) {
        std::function<void(int64_t)> completion;
        EXPECT_FALSE(sheets.detach(window, &completion));
        EXPECT_FALSE(completion);
        EXPECT_EQ(sheets.attached(), sheet.get());
    }

    std::function<void(int64_t)> completion;
    ASSERT_TRUE(sheets.detach(sheet.get(), &completion));
    EXPECT_EQ(sheets.attached(), nullptr);
    EXPECT_EQ(sheet->retainCount(), held);
    completion(3);
    EXPECT_EQ(codes, std::vector<int64_t>{3});

    // Ended once: a second end finds no sheet, and a new sheet may show, without the old completion.
    std::function<void(int64_t)> again;
    EXPECT_FALSE(sheets.detach(sheet.get(), &again));
    EXPECT_FALSE(again);
    ASSERT_TRUE(sheets.attach(other.get(), nullptr));
    ASSERT_TRUE(sheets.detach(other.get(), &again));
    EXPECT_FALSE(again);
}

TEST_F(HVUIWindowSheetsTest, ASheetKnowsTheWindowItShowsOverWithoutHoldingIt)
{
    HVUIWindowSheets sheets;
    const int32_t held = other->retainCount();
    sheets.setParent(other.get());
    EXPECT_EQ(sheets.parent(), other.get());
    EXPECT_EQ(other->retainCount(), held);
    sheets.setParent(nullptr);
    EXPECT_EQ(sheets.parent(), nullptr);
}
