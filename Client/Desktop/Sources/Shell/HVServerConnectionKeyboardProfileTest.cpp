// The keyboard profile of a server connection: the smart mode until a profile is chosen and the
// key mapper is asked, then the mapper's mode for that profile, taken again after it changes.

#include "Client/Desktop/Sources/Shell/HVServerConnectionKeyboardProfile.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/SettingsTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

TEST(ServerConnectionKeyboardProfile, TheModeIsTheMappersForTheChosenProfile)
{
    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(settings::test::openSettings().get());
    mapper->setMode(YStr("winRDP").get(), 1);
    mapper->setMode(YStr("other").get(), 2);

    HVServerConnectionKeyboardProfile keyboard;
    keyboard.takeMode(mapper.get());
    EXPECT_FALSE(keyboard.profile());
    EXPECT_EQ(keyboard.mode(), 0);

    YSmartPtr<RFBServerSettings> rdp =
        RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Win"), YStr("10.0.0.2"));
    keyboard.choose(rdp.get());
    EXPECT_STREQ(keyboard.profile()->UTF8String(), "winRDP");
    EXPECT_EQ(keyboard.mode(), 0);
    keyboard.takeMode(nullptr);
    EXPECT_EQ(keyboard.mode(), 0);
    keyboard.takeMode(mapper.get());
    EXPECT_EQ(keyboard.mode(), 1);

    mapper->setMode(YStr("winRDP").get(), 0);
    keyboard.takeMode(mapper.get());
    EXPECT_EQ(keyboard.mode(), 0);

    // No settings copy (a dropped session) falls back to the other profile.
    keyboard.choose(nullptr);
    keyboard.takeMode(mapper.get());
    EXPECT_STREQ(keyboard.profile()->UTF8String(), "other");
    EXPECT_EQ(keyboard.mode(), 2);
}
