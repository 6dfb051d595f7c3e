// The own messages waiting for the hub: tmpuids count from 1, a confirmation takes its message
// out of both the order and the table whatever integer width its tmpuid came in, and what is
// left stays in sending order.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogOutbox.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test::chat;

std::string bodies(const YArray* messages)
{
    std::string text;
    for (uint64_t i = 0; i < messages->count(); ++i)
        text += (text.empty() ? "" : " ") + utf8(messages->dictionaryAtIndex(i)->stringForKey(s("body")));
    return text;
}

TEST(HVChatDialogOutboxTest, ConfirmationsTakeTheirMessagesOutAndTheRestKeepsItsOrder)
{
    HVChatDialogOutbox outbox;
    EXPECT_FALSE(outbox.hasMessages());
    EXPECT_EQ(outbox.messages()->count(), 0u);
    for (const char* body : {"a", "b", "c"}) {
        uint32_t tmpuid = outbox.nextTmpUID();
        outbox.add(dict({{"body", s(body)}}), tmpuid);
    }
    EXPECT_EQ(outbox.nextTmpUID(), 4u);
    EXPECT_EQ(bodies(outbox.messages()), "a b c");

    // The wire gives 2 as whatever width it likes; numberKey makes it find the stored one.
    YSmartPtr<YMutableDictionary> taken =
        outbox.take(HVChatPackets::numberKey(YNumber::numberWithUnsignedChar(2)));
    ASSERT_TRUE(taken);
    EXPECT_EQ(utf8(taken->stringForKey(s("body"))), "b");
    EXPECT_FALSE(outbox.take(HVChatPackets::numberKey(num(2))));
    EXPECT_FALSE(outbox.take(HVChatPackets::numberKey(num(9))));
    EXPECT_EQ(bodies(outbox.messages()), "a c");

    // The answered list is a copy: taking a message later does not change it.
    YSmartPtr<YArray> before = outbox.messages();
    outbox.take(HVChatPackets::numberKey(num(1)));
    outbox.take(HVChatPackets::numberKey(num(3)));
    EXPECT_EQ(bodies(before), "a c");
    EXPECT_FALSE(outbox.hasMessages());
}

} // namespace
