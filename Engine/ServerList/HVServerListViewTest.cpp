// The view model over a started server list with groups, its Nearby scanner and scripted
// scanners: the views it builds, the list's scanner events turned into view events, and the
// order and search changes it hands on.

#include "Engine/ServerList/HVServerListView.h"

#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListViewTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using server_list_view_test::ScriptedScanner;
using sidebar_test::str;
using sidebar_test::text;

// What the view model told, in order: "views", "update <scanner uid>", "start <uid>", "finish <uid>".
class HVServerListViewEvents : public YObject {
public:
    void bind(HVServerListView* model)
    {
        model->didUpdateScannerViews.addSynchronous(this, &HVServerListViewEvents::views);
        model->didUpdateScannerView.addSynchronous(this, &HVServerListViewEvents::updated);
        model->didStartScannerView.addSynchronous(this, &HVServerListViewEvents::started);
        model->didFinishScannerView.addSynchronous(this, &HVServerListViewEvents::finished);
    }
    static std::string uidOf(HVNetScannerView* view) { return text(view->scanner()->uid()); }
    void views(HVServerListView*) { heard.push_back("views"); }
    void updated(HVServerListView*, HVNetScannerView* view) { heard.push_back("update " + uidOf(view)); }
    void started(HVServerListView*, HVNetScannerView* view) { heard.push_back("start " + uidOf(view)); }
    void finished(HVServerListView*, HVNetScannerView* view) { heard.push_back("finish " + uidOf(view)); }
    std::vector<std::string> heard;
};

class HVServerListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sidebar_test::RecordingCloudScanner::install();
        list = sidebar_test::makeServerList();
        list->start();
        halvane::test::pumpPending();
        list->addScanners(YArray::arrayWithObjects({HVNetScannerStored::create(list, str("g1"), str("Work")).get(),
                                                    HVNetScannerStored::create(list, str("g2"), str("Home")).get()}));
        for (const char* name : {"b", "c", "a"}) entry(name, {"g1"});
        entry("z", {"g2"});
        halvane::test::pumpPending();
        model = YMake<HVServerListView>(list);
        events = YMake<HVServerListViewEvents>();
        events->bind(model);
    }

    void entry(const char* name, std::initializer_list<const char*> groups)
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str(name), str((std::string(name) + ".local").c_str()));
        settings->setServerUid(str(name));
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        for (const char* group : groups) categories->addObject(str(group));
        settings->setCategories(categories);
        list->saveServer(settings);
    }
    std::vector<std::string> viewUIDs() const
    {
        std::vector<std::string> uids;
        for (YSmartPtr<HVNetScannerView> view : YForEach<HVNetScannerView>(model->scannerViews()))
            uids.push_back(text(view->scanner()->uid()));
        return uids;
    }
    HVNetScannerView* viewAt(uint64_t index) const
    {
        return static_cast<HVNetScannerView*>(model->scannerViews()->objectAtIndex(index));
    }

    YSmartPtr<HVServerList> list;
    YSmartPtr<HVServerListView> model;
    YSmartPtr<HVServerListViewEvents> events;
};

TEST_F(HVServerListViewTest, OneViewPerScannerWithTheNearbyOneLast)
{
    ASSERT_EQ(model->scannerViews()->count(), 4u);
    EXPECT_EQ(viewUIDs(), (std::vector<std::string>{"__allServers__", "g1", "g2", text(list->nearbyScanner()->uid())}));
    EXPECT_EQ(viewAt(3)->scanner(), list->nearbyScanner());
    EXPECT_TRUE(events->heard.empty());
    EXPECT_EQ(viewAt(1)->servers()->count(), 3u);
    for (YSmartPtr<HVNetScannerView> view : YForEach<HVNetScannerView>(model->scannerViews())) {
        EXPECT_EQ(view->sortType(), HVServerSortByName);
        EXPECT_FALSE(view->isDescending());
        EXPECT_FALSE(view->searchString());
    }

    // Equality, not identity: another scanner object of the same UID finds the view.
    YSmartPtr<ScriptedScanner> twin = YMake<ScriptedScanner>(str("g2"));
    EXPECT_EQ(model->viewForScanner(twin).get(), viewAt(2));
    EXPECT_FALSE(model->viewForScanner(YMake<ScriptedScanner>(str("elsewhere"))));
    EXPECT_FALSE(model->viewForScanner(nullptr));
}

TEST_F(HVServerListViewTest, ServerListEventsBecomeViewEvents)
{
    HVNetScanner* work = list->storedScannerWithUID(str("g1"));
    YSmartPtr<HVNetScannerView> workView = model->viewForScanner(work);
    YSmartPtr<YArray> before = workView->servers();

    // A pass start tells without reloading; an update reloads that view alone; a finish tells.
    YSmartPtr<HVNetScannerView> homeView = model->viewForScanner(list->storedScannerWithUID(str("g2")));
    YSmartPtr<YArray> homeBefore = homeView->servers();
    list->onScannerChanged.call(list, work);
    EXPECT_EQ(workView->servers().get(), before.get());
    entry("d", {"g1"});
    EXPECT_NE(workView->servers().get(), before.get());
    EXPECT_EQ(workView->servers()->count(), 4u);
    EXPECT_EQ(homeView->servers().get(), homeBefore.get());
    events->heard.clear();
    list->onScannerUpdated.call(list, work);
    list->onScannerFinished.call(list, work);
    EXPECT_EQ(events->heard, (std::vector<std::string>{"update g1", "finish g1"}));
    events->heard.clear();
    list->onScannerChanged.call(list, work);
    EXPECT_EQ(events->heard, (std::vector<std::string>{"start g1"}));

    // An event for a scanner without a view only logs.
    events->heard.clear();
    halvane::test::LogCapture log;
    YSmartPtr<ScriptedScanner> stranger = YMake<ScriptedScanner>(str("stranger"));
    list->onScannerUpdated.call(list, stranger);
    list->onScannerFinished.call(list, nullptr);
    EXPECT_TRUE(events->heard.empty());
    EXPECT_TRUE(log.contains("ServerListView", kYLogLevelDebug,
                             "View not found for scanner HVNetScanner: kNetScannerTypeStored UUID stranger"));
    EXPECT_TRUE(log.contains("ServerListView", kYLogLevelDebug, "View not found for scanner (null)"));
    EXPECT_EQ(stranger->serverRequests, 0);

    // Removing a scanner rebuilds every view once; a kept view gets no further updates.
    events->heard.clear();
    list->removeScanner(list->storedScannerWithUID(str("g2")));
    ASSERT_FALSE(events->heard.empty());
    EXPECT_EQ(events->heard[0], "views");
    EXPECT_EQ(std::count(events->heard.begin(), events->heard.end(), "views"), 1);
    EXPECT_EQ(viewUIDs(), (std::vector<std::string>{"__allServers__", "g1", text(list->nearbyScanner()->uid())}));
    EXPECT_NE(model->viewForScanner(work).get(), workView.get());
    YSmartPtr<YArray> stale = workView->servers();
    list->onScannerUpdated.call(list, work);
    EXPECT_EQ(workView->servers().get(), stale.get());
}

TEST_F(HVServerListViewTest, OrderAndSearchAreHandedOnOnlyWhereTheyChangeSomething)
{
    // By name descending: the three-entry group, All Computers with five, and Home with one
    // entry (already in order) and the empty Nearby view, which stay silent.
    model->setSortType(HVServerSortByName, true);
    EXPECT_EQ(events->heard, (std::vector<std::string>{"update __allServers__", "update g1"}));
    EXPECT_EQ(text(viewAt(1)->servers()->objectAtIndexAs<RFBServerSettings>(0)->name()), "c");
    events->heard.clear();
    model->setSortType(HVServerSortByName, true);
    EXPECT_TRUE(events->heard.empty());
    EXPECT_EQ(model->sortType(), HVServerSortByName);
    EXPECT_TRUE(model->isDescending());

    model->setSearchString(str("b"));
    EXPECT_EQ(events->heard.size(), 4u);
    EXPECT_EQ(viewAt(1)->servers()->count(), 1u);
    EXPECT_EQ(viewAt(2)->servers()->count(), 0u);
    events->heard.clear();
    model->setSearchString(str("  b\n"));
    EXPECT_TRUE(events->heard.empty());
    EXPECT_EQ(text(model->searchString()), "  b\n");

    // New views take the model's order and text.
    list->addScanner(HVNetScannerStored::create(list, str("g3"), str("Lab")));
    list->moveScanner(3, 1);
    HVNetScannerView* lab = model->viewForScanner(list->storedScannerWithUID(str("g3")));
    ASSERT_TRUE(lab);
    EXPECT_TRUE(lab->isDescending());
    EXPECT_EQ(text(lab->searchString()), "  b\n");
    EXPECT_EQ(lab->sortType(), HVServerSortByName);
}

TEST(HVServerListViewLifetime, TheModelLeavesTheListAtItsEnd)
{
    sidebar_test::RecordingCloudScanner::install();
    YSmartPtr<HVServerList> list = sidebar_test::makeServerList();
    list->start();
    halvane::test::pumpPending();
    {
        YSmartPtr<HVServerListView> model = YMake<HVServerListView>(list);
        EXPECT_EQ(model->scannerViews()->count(), 2u);
    }
    // No handler of the model is left to be called.
    list->onScannersChanged.call(list);
    list->onScannerUpdated.call(list, list->nearbyScanner());
    list->onScannerChanged.call(list, list->nearbyScanner());
    list->onScannerFinished.call(list, list->nearbyScanner());
}

} // namespace
