#pragma once
// The Tasks and Events lists below the file manager window's panes: the tab selector between
// them, each list's view with its table and its button (Clear finished, Copy to clipboard), the
// tasks as the table last counted them, and the cells of both tables with a Stop button on each
// running task. The window stays the tables' data source and delegate and hands their calls on;
// the buttons call back what the window gives at build time.
//
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "RizuDuvadudova/YArray.h"

#include <cstdint>
#include <functional>

class HVFXTask;
class HVView;

class HVFXWindowControllerLists {
public:
    struct Actions {
        std::function<void()> clearTasks;
        std::function<void()> copyEvents;
        // A running task's Stop (the task itself, not its row).
        std::function<void(HVFXTask*)> cancelTask;
    };

    ~HVFXWindowControllerLists();

    // Both lists into the content, the Tasks list shown; Delete on the task table goes to
    // `remover`.
    void build(HVView* content, HVTableViewDataSource* source, HVTableViewDelegate* delegate,
               YObject* remover, Actions actions);
    // The tab selector at `tabs`, both lists' views in `list`: in each the table on the left, its
    // button at the top right.
    void layout(YRect tabs, YRect list);
    void localize();
    // 0 Tasks, 1 Events; anything else Tasks.
    void selectTab(int64_t tab);

    // The task table's rows: the tasks are kept as counted, for their cells and the Stop.
    int64_t countTasks(YSmartPtr<YArray> tasks);
    YSmartPtr<HVView> taskCell(HVTableColumn* column, int64_t row);
    // The event table's cell of an entry of the controller's event log.
    YSmartPtr<HVView> eventCell(const YArray* events, int64_t row);
    // The selected task stopped when it still runs, then the selection cleared; nothing without
    // a counted task in that row.
    void cancelSelectedTask();
    bool isTaskTable(const YmTableView* keyRule) const;
    void reloadTasks();
    // A reader who scrolled up stays where he is; one at the bottom follows new lines.
    void reloadEvents();

    HVTableView* tasksTable() const { return tasksTable_.get(); }
    HVTableView* eventsTable() const { return eventsTable_.get(); }
    HVSegmentedControl* tabSelector() const { return tabs_.get(); }
    HVButton* clearTasksButton() const { return clearTasks_.get(); }
    HVButton* copyEventsButton() const { return copyEvents_.get(); }

private:
    // The task list's columns across the table's width, its Stop buttons always in view.
    void layoutTaskColumns(double width);

    Actions actions_;
    YSmartPtr<HVSegmentedControl> tabs_;
    YSmartPtr<HVView> tasksView_;
    YSmartPtr<HVView> eventsView_;
    YSmartPtr<HVTableView> tasksTable_;
    YSmartPtr<HVTableView> eventsTable_;
    YSmartPtr<HVButton> clearTasks_;
    YSmartPtr<HVButton> copyEvents_;
    YSmartPtr<YArray> tasks_;
};
