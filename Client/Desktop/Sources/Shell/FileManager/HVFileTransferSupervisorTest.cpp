// The transfer supervisor's list: sessions told apart by their engine, states that never go
// back, refused notifications, clearing, and the stop request posted at once.

#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

class ListOnly : public HVFileTransferSupervisor {
public:
    void reveal(int64_t) override {}
    void showWindow() override {}
};

YSmartPtr<YDictionary> report(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    for (const auto& [key, value] : entries) info->setObjectForKey(value.get(), YStr(key).get());
    return info;
}

YSmartPtr<YObject> n(long long value) { return YNumber::numberWithLongLong(value); }

int64_t field(const HVFileTransferSupervisor& supervisor, uint64_t row, const char* key)
{
    auto* session = YCastPtr<YDictionary>(supervisor.sessions()->objectAtIndex(row));
    YSmartPtr<YNumber> number = session->numberForKey(YStr(key).get());
    return number ? number->longLongValue() : -99;
}

TEST(HVFileTransferSupervisor, SessionsByEngineAndStatesThatNeverGoBack)
{
    YSmartPtr<ListOnly> supervisor = YMake<ListOnly>();
    EXPECT_TRUE(supervisor->updateSession(report({{"sessionID", n(0)}, {"state", n(0)}, {"revealPath", YStr("/tmp/a")}}).get(), 7));
    EXPECT_TRUE(supervisor->updateSession(report({{"sessionID", n(0)}, {"state", n(0)}}).get(), 8));
    ASSERT_EQ(supervisor->sessions()->count(), 2u);
    EXPECT_EQ(field(*supervisor, 0, "managerID"), 7);
    EXPECT_EQ(field(*supervisor, 1, "managerID"), 8);
    // Progress merges; a late state 2 after 4 changes nothing.
    EXPECT_FALSE(supervisor->updateSession(
        report({{"sessionID", n(0)}, {"state", n(2)}, {"bytesSent", n(10)}, {"transmissionSize", n(100)}}).get(), 7));
    EXPECT_FALSE(supervisor->updateSession(report({{"sessionID", n(0)}, {"state", n(2)}, {"bytesSent", n(50)}}).get(), 7));
    EXPECT_EQ(field(*supervisor, 0, "bytesSent"), 50);
    EXPECT_FALSE(supervisor->updateSession(report({{"sessionID", n(0)}, {"state", n(4)}, {"errorCode", n(0)}}).get(), 7));
    EXPECT_FALSE(supervisor->updateSession(report({{"sessionID", n(0)}, {"state", n(2)}, {"bytesSent", n(60)}}).get(), 7));
    EXPECT_EQ(field(*supervisor, 0, "state"), 4);
    EXPECT_EQ(field(*supervisor, 0, "bytesSent"), 50);
    EXPECT_STREQ(supervisor->revealPathAtIndex(0)->UTF8String(), "/tmp/a");
    EXPECT_FALSE(supervisor->revealPathAtIndex(1));
    EXPECT_FALSE(supervisor->revealPathAtIndex(2));
    EXPECT_FALSE(supervisor->revealPathAtIndex(-1));
    // The first report of a session in any state adds it.
    EXPECT_TRUE(supervisor->updateSession(report({{"sessionID", n(5)}, {"state", n(3)}}).get(), 8));
    // Clear keeps the running sessions only.
    supervisor->clear();
    ASSERT_EQ(supervisor->sessions()->count(), 1u);
    EXPECT_EQ(field(*supervisor, 0, "managerID"), 8);
    supervisor->clear();
    EXPECT_EQ(supervisor->sessions()->count(), 1u);
}

TEST(HVFileTransferSupervisor, ReportsWithoutSessionOrStateOrOfAnUnknownStateAreRefused)
{
    YSmartPtr<ListOnly> supervisor = YMake<ListOnly>();
    for (const YSmartPtr<YDictionary>& bad :
         {report({{"state", n(0)}}), report({{"sessionID", n(1)}}), report({{"sessionID", n(1)}, {"state", n(5)}}),
          report({{"sessionID", n(1)}, {"state", n(-1)}}), report({{"sessionID", YStr("1")}, {"state", n(0)}})})
        EXPECT_FALSE(supervisor->updateSession(bad.get(), 1));
    EXPECT_FALSE(supervisor->updateSession(nullptr, 1));
    EXPECT_EQ(supervisor->sessions()->count(), 0u);
}

class StopListener : public YObject {
public:
    void heard(YNotification* notification)
    {
        senders.push_back(notification->sender());
        infos.push_back(notification->userInfo());
    }
    std::vector<YObject*> senders;
    std::vector<YSmartPtr<YDictionary>> infos;
};

TEST(HVFileTransferSupervisor, StopPostsTheSessionAtOnceAlsoWhenFinished)
{
    YSmartPtr<ListOnly> supervisor = YMake<ListOnly>();
    supervisor->updateSession(report({{"sessionID", n(3)}, {"state", n(4)}}).get(), 9);
    YSmartPtr<StopListener> listener = YMake<StopListener>();
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    center->addObserver(YMakeSelectorMethod(listener.get(), &StopListener::heard).get(),
                        YStr(HVFileTransferSupervisor::kStopNotification).get(), nullptr);
    supervisor->stop(1);
    EXPECT_TRUE(listener->infos.empty());
    supervisor->stop(0);
    center->removeObserver(listener.get(), nullptr, nullptr);
    ASSERT_EQ(listener->infos.size(), 1u);
    EXPECT_EQ(listener->senders[0], supervisor.get());
    EXPECT_EQ(listener->infos[0]->numberForKey(YStr("managerID").get())->longLongValue(), 9);
    EXPECT_EQ(listener->infos[0]->numberForKey(YStr("sessionID").get())->longLongValue(), 3);
}

} // namespace
