// The HVP session's input channel without a channel: only keys that went down may go up, a failed
// channel is an answer without a client, and a new connection waits for a new answer.

#include "Engine/HVP/Session/HVRemoteConnectionHVPInputChannel.h"

#include "Engine/HVP/Client/HVPInputClient.h"

#include <gtest/gtest.h>

TEST(HVRemoteConnectionHVPInputChannel, OnlyAKeyThatWentDownMayGoUp)
{
    HVRemoteConnectionHVPInputChannel input;
    const struct {
        uint32_t keysym;
        bool down;
        bool wasPressed;
    } events[] = {
        {0xff0d, false, false}, // Return up, never down: not sent
        {0x61, true, false},    {0x61, true, true}, // a repeat
        {0x61, false, true},    {0x61, false, true}, // still known after its key-up
        {0xffe1, false, false}, {0xffe1, true, false}, {0xffe1, false, true},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(testing::Message() << std::hex << e.keysym << (e.down ? " down" : " up"));
        EXPECT_EQ(input.noteKey(e.keysym, e.down), e.wasPressed);
    }
}

TEST(HVRemoteConnectionHVPInputChannel, AFailedChannelIsAnAnswerWithoutAClient)
{
    HVRemoteConnectionHVPInputChannel input;
    EXPECT_FALSE(input.isClient(nullptr));
    HVPInputClient* client = input.makeClient();
    EXPECT_EQ(input.client(), client);
    EXPECT_TRUE(input.isClient(static_cast<HVPClientModule*>(client)));
    EXPECT_FALSE(input.isReady());
    input.didFail();
    EXPECT_TRUE(input.isReady());
    EXPECT_EQ(input.client(), nullptr);
    EXPECT_EQ(input.clientReference(), nullptr);

    input.reset();
    EXPECT_FALSE(input.isReady()) << "a new connection waits for its own answer";
    input.makeClient();
    input.didStart();
    EXPECT_TRUE(input.isReady());
    input.stop();
    EXPECT_EQ(input.client(), nullptr);
    EXPECT_TRUE(input.isReady()) << "stopping is no new connection";
    input.stop(); // nothing to stop
}
