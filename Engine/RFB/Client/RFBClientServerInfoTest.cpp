// What the reader makes of the server's version and of an Apple server's command set.

#include "Engine/RFB/Client/RFBClientServerInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(RFBClientServerInfo, TheVersionChoosesTheSecurityExchangeAndWhetherRefusalsCarryReasons)
{
    struct Case {
        int32_t major;
        int32_t minor;
        bool old;
        bool offersTypes;
        bool reasons;
        bool apple;
    };
    // The boundaries are 3.6 to 3.7, where the list of security types begins, and 3.7 to 3.8,
    // where reasons begin. 3.889 passes the minor test for reasons but is excluded by name.
    const Case cases[] = {
        {3, 3, true, false, false, false},  {3, 6, true, false, false, false},
        {3, 7, false, true, false, false},  {3, 8, false, true, true, false},
        {3, 889, false, true, false, true}, {4, 1, false, true, false, false},
    };
    for (const Case& c : cases) {
        RFBClientServerInfo info;
        info.setVersion(c.major, c.minor);
        info.acceptVersion();
        EXPECT_EQ(info.isOldProtocol(), c.old) << c.major << "." << c.minor;
        EXPECT_EQ(info.offersSecurityTypes(), c.offersTypes) << c.major << "." << c.minor;
        EXPECT_EQ(info.sendsReasonStrings(), c.reasons) << c.major << "." << c.minor;
        EXPECT_EQ(info.isApple(), c.apple) << c.major << "." << c.minor;
    }
    // A version not accepted (the reader refuses it) leaves the reasons as they were.
    RFBClientServerInfo refused;
    // acceptVersion is left out on purpose: setVersion alone never turns reasons on, even for 3.8.
    refused.setVersion(3, 8);
    EXPECT_FALSE(refused.sendsReasonStrings());
}

TEST(RFBClientServerInfo, CommandsAreBitsFromTheMostSignificantOfEachByte)
{
    RFBClientServerInfo info;
    uint8_t commands[16] = {};
    commands[0] = 0x80;  // 0
    // Command 20 is 2 * 8 + 4, so it is byte 2, four places down from the top bit: 0x80 >> 4 =
    // 0x08.
    commands[2] = 0x08;  // 20
    commands[15] = 0x01; // 127
    // Only bit 0 of the flags means observing; 0x5 has it set, and 0x2 further down has it clear.
    info.setSessionCapabilities(0x5, commands);
    EXPECT_TRUE(info.isObserveOnly());
    for (int32_t command : {0, 20, 127}) EXPECT_TRUE(info.isCommandSupported(command)) << command;
    // The neighbours of the set bits catch a reversed bit order, and -1 and 128 must be refused
    // before the array is indexed.
    for (int32_t command : {-1, 1, 7, 19, 21, 126, 128}) EXPECT_FALSE(info.isCommandSupported(command)) << command;
    info.setSessionCapabilities(0x2, commands);
    EXPECT_FALSE(info.isObserveOnly());
}

} // namespace
