// How the settings sheet ends, without a sheet: the bridge handed out once, the desktop's scheme
// watched until then (and not after the sheet ended or went), and nothing changed while there is
// no bridge.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetEnding.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SheetEndingAloneTest : public testing::Test {
protected:
    void TearDown() override { HVAppearance::setDark(wasDark); }
    // Flips the scheme there and back: an observer hears two changes.
    static void flipScheme()
    {
        HVAppearance::setDark(!HVAppearance::isDark());
        HVAppearance::setDark(!HVAppearance::isDark());
    }

    const bool wasDark = HVAppearance::isDark();
    HVServerSettingsBridge bridge{nullptr, nullptr, false, false};
    int heard = 0;
};

TEST_F(SheetEndingAloneTest, TheBridgeIsHandedOutOnceAndTheSchemeIsNoLongerWatchedThen)
{
    HVServerSettingsSheetEnding ending;
    ending.watchAppearance([this](bool) { ++heard; });
    // Without a bridge there is nothing to end through, and the scheme is still watched.
    EXPECT_EQ(ending.takeBridge(), nullptr);
    flipScheme();
    EXPECT_EQ(heard, 2);

    ending.setBridge(&bridge);
    EXPECT_EQ(ending.bridge(), &bridge);
    EXPECT_EQ(ending.takeBridge(), &bridge);
    EXPECT_EQ(ending.bridge(), nullptr);
    EXPECT_EQ(ending.takeBridge(), nullptr);
    flipScheme();
    EXPECT_EQ(heard, 2);
}

TEST_F(SheetEndingAloneTest, ASheetThatGoesOrStopsWatchingHearsNoMoreChanges)
{
    auto ending = std::make_unique<HVServerSettingsSheetEnding>();
    ending->watchAppearance([this](bool) { ++heard; });
    ending->setBridge(&bridge);
    ending = nullptr;
    flipScheme();
    EXPECT_EQ(heard, 0);

    HVServerSettingsSheetEnding stopped;
    stopped.watchAppearance([this](bool) { ++heard; });
    stopped.stopWatching();
    stopped.stopWatching();
    flipScheme();
    EXPECT_EQ(heard, 0);
    // Stopped watching, it still ends through its bridge.
    stopped.setBridge(&bridge);
    EXPECT_EQ(stopped.takeBridge(), &bridge);
}

} // namespace
