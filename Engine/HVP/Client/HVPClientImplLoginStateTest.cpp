// What the client core's login tells the agent, without an agent: the session kind as the one
// byte of the authentication types request (100 until connectAsync names another), and the client
// information with this device's system, the features and the configuration URL (empty when none).

#include "Engine/HVP/Client/HVPClientImplLoginState.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HVPClientImplLoginState, TheSessionKindAsksForTheAuthenticationTypes)
{
    HVPClientImplLoginState login;
    EXPECT_EQ(login.state(), 0) << "created";
    EXPECT_EQ(login.authTypesRequest().bytes, (std::vector<uint8_t>{100}));
    login.begin(101, nullptr);
    EXPECT_EQ(login.authTypesRequest().bytes, (std::vector<uint8_t>{101}));
    login.setState(8);
    EXPECT_EQ(login.state(), 8);
}

TEST(HVPClientImplLoginState, TheClientInformationTellsOfThisDevice)
{
    const std::string system = YUTF8OrEmpty(YDeviceInfo::sharedInfo()->osIdentifier().get());
    const std::string version = YUTF8OrEmpty(YDeviceInfo::sharedInfo()->osVersionString().get());
    struct Case {
        const char* configURL;
        std::vector<int64_t> features;
        const char* sent;
    };
    const Case cases[] = {{nullptr, {}, ""},
                          {"https://config.example/a", {3, 17, -1}, "https://config.example/a"}};
    for (const Case& entry : cases) {
        HVPClientImplLoginState login;
        login.setFeatures(entry.features);
        login.begin(100, entry.configURL ? YStr(entry.configURL).get() : nullptr);
        const HVPC_ClientInfo info = login.clientInfo();
        EXPECT_EQ(YUTF8OrEmpty(info.systemName.get()), system);
        EXPECT_EQ(YUTF8OrEmpty(info.systemVersion.get()), version);
        EXPECT_EQ(info.features, entry.features);
        ASSERT_NE(info.configURL, nullptr) << "never null on the wire";
        EXPECT_EQ(std::string(YUTF8OrEmpty(info.configURL.get())), entry.sent);
    }
}
