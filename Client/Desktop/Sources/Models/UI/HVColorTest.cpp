#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"

#include <gtest/gtest.h>

namespace {

// Sets the appearance for one test and puts the light one back.
struct Appearance {
    explicit Appearance(bool dark) { HVAppearance::setDark(dark); }
    ~Appearance() { HVAppearance::setDark(false); }
};

} // namespace

TEST(HVColor, SidebarAndStatusBarInBothAppearances)
{
    {
        Appearance dark(true);
        EXPECT_TRUE(HVColor::isDarkTheme());
        EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x3A3B3Eu); // 58, 59, 62
        EXPECT_EQ(HVColor::statusBarBackgroundColor(), HVColor::sidebarSelectedRowColor());
        EXPECT_EQ(HVColor::sidebarSelectedRowColor().rgb(), 0x1E1F22u);
        EXPECT_EQ(HVColor::dividerColor(), HVColor::actionsBackgroundColorDark());
        EXPECT_EQ(HVColor::statusBarSeparatorColor().rgb(), 0x282828u);
        EXPECT_EQ(HVColor::sidebarTreeSelectedTitleColor().rgb(), 0xFFFFFFu);
    }
    EXPECT_FALSE(HVColor::isDarkTheme());
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x253C4Du); // 37, 60, 77
    EXPECT_EQ(HVColor::statusBarBackgroundColor().rgb(), 0xECECECu);
    EXPECT_EQ(HVColor::dividerColor(), HVColor::separatorColor());
    EXPECT_EQ(HVColor::sidebarFixedSelectedTitleColor().rgb(), 0x304453u);
    EXPECT_EQ(HVColor::sidebarTreeSelectedTitleColor(), HVColor::sidebarFixedSelectedTitleColor());
    EXPECT_EQ(HVColor::serversListRowColorNormal().rgb(), 0xBECDDAu);
    // The same in both appearances.
    EXPECT_EQ(HVColor::actionsBackgroundColorDark().rgb(), 0x3A3B3Eu);
    EXPECT_EQ(HVColor::mvItemPlaceholderColor().rgb(), 0x4A4A4Au);
}

TEST(HVAppearance, DecisionAndObservers)
{
    // The portal decides when it answered: 1 dark, everything else light.
    EXPECT_TRUE(HVAppearance::darkFor(true, 1u, 0.9));
    EXPECT_FALSE(HVAppearance::darkFor(true, 2u, 0.1));
    EXPECT_FALSE(HVAppearance::darkFor(true, 0u, 0.1));
    EXPECT_FALSE(HVAppearance::darkFor(true, 7u, 0.1));
    EXPECT_FALSE(HVAppearance::darkFor(true, std::nullopt, 0.1));
    // Without it the palette does.
    EXPECT_TRUE(HVAppearance::darkFor(false, std::nullopt, 0.2));
    EXPECT_FALSE(HVAppearance::darkFor(false, std::nullopt, 0.8));

    std::vector<bool> heard;
    int64_t token = HVAppearance::addObserver([&](bool dark) { heard.push_back(dark); });
    HVAppearance::setDark(true);
    HVAppearance::setDark(true);
    HVAppearance::setDark(false);
    HVAppearance::removeObserver(token);
    HVAppearance::setDark(true);
    HVAppearance::setDark(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
