// The Tasks and Events lists on the recording fake toolkit, with tasks and log entries of the
// test's own: the tabs, the layout of both lists, the buttons' calls, the task cells with a Stop
// that keeps to its task when the rows move, Delete on the selected task, and the event log that
// follows new lines only for a reader at its bottom.

#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerLists.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NamedTask : public HVFXTask {
public:
    NamedTask(const char* name, bool finished) : HVFXTask(true, YStr("/").get(), nullptr), name_(name)
    {
        isFinished = finished;
    }
    void start() override {}
    YSmartPtr<YString> name() const override { return YStr(name_.c_str()); }

private:
    std::string name_;
};

// The tables' data source and delegate, handing the calls on as the window does.
class ListsHost : public YObject, public HVTableViewDataSource, public HVTableViewDelegate {
public:
    int64_t numberOfRowsInTableView(HVTableView* table) override
    {
        if (table == lists.tasksTable()) return lists.countTasks(tasks);
        return table == lists.eventsTable() ? static_cast<int64_t>(events->count()) : 0;
    }
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn* column,
                                                     int64_t row) override
    {
        if (table == lists.tasksTable()) return lists.taskCell(column, row);
        return table == lists.eventsTable() ? lists.eventCell(events.get(), row) : nullptr;
    }
    void addEvent(const std::string& line)
    {
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        entry->setObjectForKey(YStr(line.c_str()).get(), YStr("logLine").get());
        events->addObject(entry.get());
    }

    HVFXWindowControllerLists lists;
    YSmartPtr<YArray> tasks;
    YSmartPtr<YMutableArray> events = YMutableArray::array();
    std::vector<std::string> calls;
};

class FXListsTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend_ = HVFakeBackend::install();
        content_ = YMake<HVView>(YRect{0, 0, 900, 640});
        host_->lists.build(
            content_.get(), host_.get(), host_.get(), host_.get(),
            {[this] { host_->calls.push_back("clear"); }, [this] { host_->calls.push_back("copy"); },
             [this](HVFXTask* task) { host_->calls.push_back("cancel " + text(task->name().get())); }});
        host_->lists.localize();
        host_->lists.layout(YRect{8, 0, 180, 24}, YRect{8, 8, 884, 160});
    }
    void TearDown() override
    {
        host_ = nullptr;
        content_ = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    static std::string text(const YString* value) { return value ? value->UTF8String() : "<null>"; }
    static std::string frameOf(const HVView* view)
    {
        const YRect frame = view->frame();
        return std::to_string(int(frame.x)) + " " + std::to_string(int(frame.y)) + " " +
               std::to_string(int(frame.width)) + " " + std::to_string(int(frame.height));
    }
    std::string cellText(const char* column, int64_t row)
    {
        HVTableView* table = host_->lists.tasksTable();
        YSmartPtr<HVView> cell =
            host_->lists.taskCell(table->tableColumnWithIdentifier(YStr(column).get()), row);
        if (auto* field = cell ? YCastPtr<HVTextField>(cell.get()) : nullptr)
            return text(field->stringValue());
        if (auto* button = cell ? YCastPtr<HVButton>(cell.get()) : nullptr)
            return "button " + text(button->title());
        return "<none>";
    }
    YSmartPtr<HVButton> stopButton(int64_t row)
    {
        HVTableView* table = host_->lists.tasksTable();
        return YCast<HVButton>(
            host_->lists.taskCell(table->tableColumnWithIdentifier(YStr("Stop").get()), row).get());
    }
    void setTasks(std::initializer_list<HVFXTask*> tasks)
    {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        for (HVFXTask* task : tasks)
            list->addObject(task);
        host_->tasks = list;
        host_->lists.reloadTasks();
    }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<HVView> content_;
    YSmartPtr<ListsHost> host_ = YMake<ListsHost>();
};

} // namespace

TEST_F(FXListsTest, TabsLayoutAndButtons)
{
    HVFXWindowControllerLists& lists = host_->lists;
    EXPECT_EQ(text(lists.tabSelector()->labelForSegment(0)), "Tasks");
    EXPECT_EQ(text(lists.tabSelector()->labelForSegment(1)), "Events");
    HVView* tasksView = lists.tasksTable()->superview();
    HVView* eventsView = lists.eventsTable()->superview();
    ASSERT_TRUE(tasksView && eventsView);
    EXPECT_FALSE(tasksView->isHidden());
    EXPECT_TRUE(eventsView->isHidden());
    lists.selectTab(1);
    EXPECT_TRUE(tasksView->isHidden());
    EXPECT_FALSE(eventsView->isHidden());
    EXPECT_EQ(lists.tabSelector()->selectedSegment(), 1);
    lists.selectTab(5);
    EXPECT_FALSE(tasksView->isHidden());
    EXPECT_EQ(lists.tabSelector()->selectedSegment(), 0);

    // Each list's table on the left, its button at the top right; the Stop column always in view.
    EXPECT_EQ(frameOf(tasksView), "8 8 884 160");
    EXPECT_EQ(frameOf(lists.eventsTable()), "0 0 734 160");
    EXPECT_EQ(frameOf(lists.clearTasksButton()), "744 136 140 24");
    const double room = 734 - 64 - 24 - 8;
    auto width = [&](HVTableView* table, const char* column) {
        return table->tableColumnWithIdentifier(YStr(column).get())->width();
    };
    EXPECT_DOUBLE_EQ(width(lists.tasksTable(), "Status"), 24);
    EXPECT_DOUBLE_EQ(width(lists.tasksTable(), "Name"), room * 0.58);
    EXPECT_DOUBLE_EQ(width(lists.tasksTable(), "Progress"), room * 0.42);
    EXPECT_DOUBLE_EQ(width(lists.tasksTable(), "Stop"), 64);
    EXPECT_DOUBLE_EQ(width(lists.eventsTable(), "Event"), 726);
    lists.layout(YRect{8, 0, 180, 24}, YRect{8, 8, 300, 100});
    EXPECT_DOUBLE_EQ(width(lists.tasksTable(), "Name"), 200 * 0.58) << "never narrower than 200 points";

    EXPECT_EQ(text(lists.clearTasksButton()->title()), "Clear finished");
    EXPECT_EQ(text(lists.copyEventsButton()->title()), "Copy to clipboard");
    EXPECT_TRUE(HVFakeUser::click(lists.clearTasksButton()));
    lists.selectTab(1);
    EXPECT_TRUE(HVFakeUser::click(lists.copyEventsButton()));
    EXPECT_EQ(host_->calls, (std::vector<std::string>{"clear", "copy"}));
}

TEST_F(FXListsTest, TaskCellsAndTheirStop)
{
    YSmartPtr<NamedTask> running = YMake<NamedTask>("Receive a.txt", false);
    YSmartPtr<NamedTask> done = YMake<NamedTask>("Create Folder", true);
    setTasks({running.get(), done.get()});
    EXPECT_EQ(host_->lists.tasksTable()->numberOfRows(), 2);
    EXPECT_EQ(cellText("Name", 0), "Receive a.txt");
    EXPECT_EQ(cellText("Progress", 0), "Running");
    EXPECT_EQ(cellText("Stop", 0), "button Stop");
    EXPECT_EQ(cellText("Progress", 1), "Done");
    EXPECT_EQ(cellText("Name", 2), "<none>");
    EXPECT_EQ(cellText("Name", -1), "<none>");
    YSmartPtr<HVButton> finishedStop = stopButton(1);
    EXPECT_TRUE(finishedStop->isHidden());
    EXPECT_FALSE(finishedStop->isEnabled());

    // The button stops its own task after the rows moved, and nothing once it finished.
    YSmartPtr<HVButton> stop = stopButton(0);
    setTasks({done.get(), running.get()});
    ASSERT_TRUE(stop->performClick());
    EXPECT_EQ(host_->calls, (std::vector<std::string>{"cancel Receive a.txt"}));
    running->isFinished = true;
    stop->performClick();
    EXPECT_EQ(host_->calls.size(), 1u);
}

TEST_F(FXListsTest, DeleteStopsTheSelectedRunningTask)
{
    HVFXWindowControllerLists& lists = host_->lists;
    lists.cancelSelectedTask();
    EXPECT_TRUE(host_->calls.empty()) << "no tasks counted yet";
    YSmartPtr<NamedTask> running = YMake<NamedTask>("Transmit b", false);
    YSmartPtr<NamedTask> done = YMake<NamedTask>("Delete c", true);
    setTasks({done.get(), running.get()});
    HVTableView* table = lists.tasksTable();
    EXPECT_TRUE(lists.isTaskTable(table->keyRule()));
    EXPECT_FALSE(lists.isTaskTable(lists.eventsTable()->keyRule()));

    table->selectRowIndexes({0}, false);
    lists.cancelSelectedTask();
    EXPECT_TRUE(host_->calls.empty()) << "a finished task has nothing to stop";
    EXPECT_EQ(table->selectedRow(), -1);
    table->selectRowIndexes({1}, false);
    lists.cancelSelectedTask();
    EXPECT_EQ(host_->calls, (std::vector<std::string>{"cancel Transmit b"}));
    EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(FXListsTest, TheEventLogFollowsNewLinesOnlyAtItsBottom)
{
    HVFXWindowControllerLists& lists = host_->lists;
    lists.selectTab(1);
    HVTableView* table = lists.eventsTable();
    for (int i = 0; i < 40; ++i)
        host_->addEvent("[12:00] line " + std::to_string(i));
    lists.reloadEvents();
    ASSERT_EQ(table->numberOfRows(), 40);
    auto line = [&](int64_t row) {
        YSmartPtr<HVView> cell = lists.eventCell(host_->events.get(), row);
        auto* field = cell ? YCastPtr<HVTextField>(cell.get()) : nullptr;
        return field ? text(field->stringValue()) : "<none>";
    };
    EXPECT_EQ(line(39), "[12:00] line 39");
    EXPECT_EQ(line(40), "<none>");
    const double bottom = table->contentHeight() - table->frame().height;
    ASSERT_GT(bottom, 0);
    EXPECT_DOUBLE_EQ(table->scrollOffset(), bottom);

    host_->addEvent("[12:01] line 40");
    lists.reloadEvents();
    EXPECT_DOUBLE_EQ(table->scrollOffset(), table->contentHeight() - table->frame().height);

    table->setScrollOffset(0);
    host_->addEvent("[12:02] line 41");
    lists.reloadEvents();
    EXPECT_DOUBLE_EQ(table->scrollOffset(), 0) << "a reader who scrolled up stays";
}
