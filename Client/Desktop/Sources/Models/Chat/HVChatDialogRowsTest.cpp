// The rows alone, without a chat: the sender keys that make runs, status changes and
// confirmations found by uid whatever integer width it came in, the oldest uid a history page
// starts from, and the merging of several insertions into one batch.

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogRows.h"

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include "RizuDuvadudova/YMutableIndexSet.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test::chat;

std::string setText(const YIndexSet* set)
{
    std::string text = "{";
    for (uint64_t i = set->firstIndex(); i != static_cast<uint64_t>(YNotFound);
         i = set->indexGreaterThanIndex(i))
        text += (text.size() > 1 ? "," : "") + std::to_string(i);
    return text + "}";
}

YSmartPtr<YMutableDictionary> received(long long uid, const char* from, double ts,
                                       const char* username = nullptr)
{
    return dict({{"uid", uid ? num(uid) : nullptr},
                 {"from", from ? s(from) : nullptr},
                 {"username", username ? s(username) : nullptr},
                 {"ts", date(ts)}});
}

long long statusAt(const HVChatDialogRows& rows, uint64_t index)
{
    YSmartPtr<YDictionary> m = YCast<YDictionary>(rows.rowAtIndex(index).get());
    YSmartPtr<YNumber> status = m ? m->numberForKey(s("status")) : nullptr;
    return status ? status->longLongValue() : -1;
}

TEST(HVChatDialogRowsTest, SenderKeysJoinFromAndUsernameSoRunsFollowBoth)
{
    struct Case {
        const char* from;
        const char* username;
        const char* key;
    } cases[] = {
        {"ann@x", "Ann", "ann@x[Ann]"},
        {"ann@x", nullptr, "ann@x"},
        {nullptr, "Ann", "Ann"},
        {nullptr, nullptr, "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(utf8(HVChatDialogRows::senderKey(received(1, c.from, 0, c.username))), c.key);
    }

    // Two users behind one uid are two runs; a message without a sender key starts its own.
    const double today = localTime(0, 12, 0);
    HVChatDialogRows rows;
    rows.insertReceived(received(10, "ann@x", today, "Ann"));
    rows.insertReceived(received(20, "ann@x", today, "Ann"));
    rows.insertReceived(received(30, "ann@x", today, "Bea"));
    rows.insertReceived(received(40, nullptr, today));
    rows.insertReceived(received(50, nullptr, today));
    std::string runs;
    for (uint64_t i = 0; i < rows.count(); ++i)
        runs += rows.isFirstMessageOfRun(i) ? "*" : "-";
    EXPECT_EQ(runs, "***-*");
    EXPECT_TRUE(rows.isFirstMessageOfRun(99));
}

TEST(HVChatDialogRowsTest, StatusesAndConfirmationsFindMessagesByUidOfAnyWidth)
{
    const double today = localTime(0, 12, 0);
    HVChatDialogRows rows;
    rows.insertReceived(received(5, "ann@x", today));
    YSmartPtr<YMutableDictionary> own = dict({{"from", s("me@x")}, {"status", num(3)}, {"ts", date(today)}});
    rows.insertNewest(own);
    ASSERT_EQ(rows.count(), 2u);

    EXPECT_EQ(setText(rows.setStatusForUIDs(arr({YNumber::numberWithUnsignedChar(5), num(99), s("5")}), 1)),
              "{1}");
    EXPECT_EQ(statusAt(rows, 1), 1);
    EXPECT_EQ(setText(rows.setStatusForUIDs(arr({num(7)}), 2)), "{}"); // not yet confirmed

    EXPECT_EQ(rows.confirm(own, HVChatPackets::numberKey(num(7))), 0u);
    EXPECT_EQ(statusAt(rows, 0), 0);
    EXPECT_EQ(setText(rows.setStatusForUIDs(arr({YNumber::numberWithInt(7)}), 2)), "{0}");
    EXPECT_EQ(statusAt(rows, 0), 2);

    // A confirmation of a message that is not among the rows still indexes it, at no row.
    YSmartPtr<YMutableDictionary> stray = dict({{"from", s("me@x")}});
    EXPECT_EQ(rows.confirm(stray, HVChatPackets::numberKey(num(8))), UINT64_MAX);
    EXPECT_EQ(setText(rows.setStatusForUIDs(arr({num(8)}), 2)), "{}");
    EXPECT_EQ(utf8(stray->objectForKey(s("status"))->description()), "2");
}

TEST(HVChatDialogRowsTest, TheOldestUidPassesOverSeparatorsAndMessagesWithoutOne)
{
    HVChatDialogRows rows;
    EXPECT_FALSE(rows.oldestUID());
    // Into empty rows even a message without a uid goes in; later ones without a uid are dropped.
    EXPECT_EQ(setText(rows.insertReceived(received(0, "ann@x", localTime(1, 12, 0)))), "{0}");
    EXPECT_FALSE(rows.oldestUID());
    EXPECT_EQ(setText(rows.insertReceived(received(0, "ann@x", localTime(0, 12, 0)))), "{}");
    EXPECT_EQ(setText(rows.insertNewest(received(40, "ann@x", localTime(0, 12, 0)))), "{0,1}");
    ASSERT_EQ(rows.count(), 3u); // 40 | day | the one without a uid
    ASSERT_TRUE(rows.oldestUID());
    EXPECT_EQ(rows.oldestUID()->longLongValue(), 40);
}

TEST(HVChatDialogRowsTest, MergingMovesTheEarlierBatchUpByTheRowsInsertedBelowIt)
{
    struct Case {
        std::initializer_list<uint64_t> batch;
        std::initializer_list<uint64_t> inserted;
        const char* merged;
    } cases[] = {
        {{0, 1}, {0}, "{0,1,2}"},
        {{0, 3}, {2, 3}, "{0,2,3,5}"},
        {{0}, {}, "{0}"},
        {{}, {1, 2}, "{1,2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merged);
        YSmartPtr<YMutableIndexSet> batch = YMutableIndexSet::indexSet();
        for (uint64_t i : c.batch)
            batch->addIndex(i);
        YSmartPtr<YMutableIndexSet> inserted = YMutableIndexSet::indexSet();
        for (uint64_t i : c.inserted)
            inserted->addIndex(i);
        HVChatDialogRows::mergeInto(batch, inserted);
        EXPECT_EQ(setText(batch), c.merged);
    }
    YSmartPtr<YMutableIndexSet> batch = YMutableIndexSet::indexSet();
    HVChatDialogRows::mergeInto(batch, nullptr);
    EXPECT_EQ(setText(batch), "{}");
}

} // namespace
