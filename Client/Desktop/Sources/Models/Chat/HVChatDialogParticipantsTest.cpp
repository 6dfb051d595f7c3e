// The members alone, without a chat: what a "set-chats" list leaves of them, and which
// "set-user-status" items change the one member of a single dialog.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogParticipants.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test::chat;

TEST(HVChatDialogParticipantsTest, TheListKeepsCopiesOfItsDictionariesOnly)
{
    HVChatDialogParticipants participants;
    EXPECT_EQ(participants.array()->count(), 0u);
    EXPECT_EQ(utf8(participants.title()), "");

    YSmartPtr<YMutableDictionary> ann = dict({{"uid", s("ann@x")}});
    participants.takeFrom(arr({ann, s("not a member"), dict({{"uid", s("bob@x")}})}));
    ann->setObjectForKey(s("changed@x"), s("uid"));
    EXPECT_EQ(utf8(participants.title()), "ann@x, bob@x");

    participants.takeFrom(nullptr);
    EXPECT_EQ(participants.array()->count(), 0u);
}

TEST(HVChatDialogParticipantsTest, UserStatusChangesOnlyTheOneMemberOfASingleDialog)
{
    YSmartPtr<YDate> seen = date(800000000);
    struct Case {
        const char* name;
        YSmartPtr<YArray> members;
        YSmartPtr<YDictionary> item;
        bool taken;
        const char* online; // isOnline while connected, after the item
    } cases[] = {
        {"online clears the last seen", arr({dict({{"uid", s("ann@x")}, {"lastseen", seen}})}),
         dict({{"uid", s("ann@x")}, {"status", s("online")}}), true, "online"},
        {"away takes the item's last seen", arr({dict({{"uid", s("ann@x")}})}),
         dict({{"uid", s("ann@x")}, {"status", s("offline")}, {"lastseen", seen}}), true, "away"},
        {"away without a last seen leaves the member online", arr({dict({{"uid", s("ann@x")}})}),
         dict({{"uid", s("ann@x")}, {"status", s("offline")}}), true, "online"},
        {"someone else", arr({dict({{"uid", s("ann@x")}})}),
         dict({{"uid", s("bob@x")}, {"status", s("offline")}, {"lastseen", seen}}), false, "online"},
        {"an item without a uid", arr({dict({{"uid", s("ann@x")}})}),
         dict({{"status", s("offline")}, {"lastseen", seen}}), false, "online"},
        {"a member without a uid", arr({dict({{"name", s("Ann")}})}),
         dict({{"uid", s("ann@x")}, {"status", s("offline")}, {"lastseen", seen}}), false, "online"},
        {"a group", arr({dict({{"uid", s("ann@x")}}), dict({{"uid", s("bob@x")}})}),
         dict({{"uid", s("ann@x")}, {"status", s("offline")}, {"lastseen", seen}}), false, "online"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVChatDialogParticipants participants;
        participants.takeFrom(c.members);
        EXPECT_EQ(participants.updateUserStatus(c.item), c.taken);
        EXPECT_EQ(participants.isOnline(true) ? "online" : "away", std::string(c.online));
        EXPECT_FALSE(participants.isOnline(false));
    }
}

} // namespace
