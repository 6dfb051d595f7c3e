/*
 * Builds and runs the two lists under the panes, tasks and events, of which one is shown at a
 * time. The build step creates the views and must come first, because the other methods use them
 * without null checks; layout and localize then give them their real frames and texts. The task
 * array handed over at counting is kept, and both the cells and the cancelling of a selected row
 * index into that same array. Button presses leave through the stored callbacks, while events are
 * passed in for each cell and not kept.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowControllerLists.h"

#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableCells.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <string>
#include <utility>

using HVFXTableCells::columnIs;
using HVFXTableCells::pictureCell;
using HVFXTableCells::textCell;

namespace {

constexpr double kListRowHeight = 24;

// The frame is a placeholder until layout sets the real one. The action is moved into the closure,
// so the button owns it.
YSmartPtr<HVButton> makeListButton(HVView* parent, const char* title, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, 0, 60, kListRowHeight});
    button->setTitle(YStr(title).get());
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    parent->addSubview(button.get());
    return button;
}

void addListColumn(HVTableView* table, const char* identifier, double width)
{
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YStr(identifier).get());
    column->setWidth(width);
    table->addTableColumn(column.get());
}

YSmartPtr<HVImage> taskStateImage(HVFXTaskState state)
{
    const char* name = HVFXTask::imageNameForState(state);
    // A state without an image name is shown as a failure, the red disc.
    if (!name) name = "FXStateFailTemplate";
    // The closure gets its own copy of the name, so it does not depend on the pointer when it
    // draws.
    const std::string which = name;
    return HVIconCanvas::image(name, 16, true, [which](const HVIconCanvas& canvas) {
        // The picture follows from parts of the name: "Done" or "Success" gives a green disc,
        // "Fail" a red one, and any other name a ring with a short hand. Renaming an image in
        // HVFXTask can therefore change its drawing here.
        if (which.find("Done") != std::string::npos || which.find("Success") != std::string::npos) {
            canvas.circle(8, 8, 6, true, 0x3aa655ff);
        } else if (which.find("Fail") != std::string::npos) {
            canvas.circle(8, 8, 6, true, 0xd9453dff);
        } else {
            canvas.circle(8, 8, 6, false);
            canvas.fill(8, 4, 1, 5);
        }
    });
}

} // namespace

HVFXWindowControllerLists::~HVFXWindowControllerLists()
{
    // Others may still hold the table after this object is gone, so its link to the remover is cut
    // here. The table is null when build never ran.
    if (tasksTable_) tasksTable_->setRemoveActionDelegate(nullptr);
}

void HVFXWindowControllerLists::build(HVView* content, HVTableViewDataSource* source,
                                      HVTableViewDelegate* delegate, YObject* remover, Actions actions)
{
    // The closures made below reach actions_ through this at the time of the press, so the object
    // must stay at its address for as long as its buttons can be pressed.
    actions_ = std::move(actions);
    tabs_ = YMake<HVSegmentedControl>(YRect{0, 0, 180, kListRowHeight});
    tabs_->setSegmentCount(2);
    tabs_->setAction([this](HVControl*) { selectTab(tabs_->selectedSegment()); });
    content->addSubview(tabs_.get());
    tasksView_ = YMake<HVView>(YRect{0, 0, 100, 100});
    eventsView_ = YMake<HVView>(YRect{0, 0, 100, 100});
    content->addSubview(tasksView_.get());
    content->addSubview(eventsView_.get());
    tasksTable_ = YMake<HVTableView>(YRect{0, 0, 100, 100});
    addListColumn(tasksTable_.get(), "Status", 24);
    addListColumn(tasksTable_.get(), "Name", 420);
    addListColumn(tasksTable_.get(), "Progress", 300);
    addListColumn(tasksTable_.get(), "Stop", 60);
    tasksTable_->setRowHeight(20);
    tasksTable_->setDataSource(source);
    tasksTable_->setDelegate(delegate);
    // Delete on a selected running task stops it, as its Stop button does.
    tasksTable_->setRemoveActionDelegate(remover);
    tasksView_->addSubview(tasksTable_.get());
    clearTasks_ = makeListButton(tasksView_.get(), "Clear finished", [this] { actions_.clearTasks(); });
    eventsTable_ = YMake<HVTableView>(YRect{0, 0, 100, 100});
    addListColumn(eventsTable_.get(), "Event", 860);
    eventsTable_->setRowHeight(20);
    eventsTable_->setDataSource(source);
    eventsTable_->setDelegate(delegate);
    eventsView_->addSubview(eventsTable_.get());
    copyEvents_ = makeListButton(eventsView_.get(), "Copy to clipboard", [this] { actions_.copyEvents(); });
    // Comes last because it shows and hides both list views, which must exist by then.
    selectTab(0);
}

void HVFXWindowControllerLists::layout(YRect tabs, YRect list)
{
    tabs_->setFrame(tabs);
    for (HVView* view : {tasksView_.get(), eventsView_.get()})
        view->setFrame(list);
    for (HVTableView* table : {tasksTable_.get(), eventsTable_.get()})
        table->setFrame(YRect{0, 0, list.width - 150, list.height});
    // The table leaves 150 for the button beside it. In a list 900 wide the table takes 750 and
    // the button spans 760 to 900, a gap of 10. Table and button frames are relative to their list
    // view, so they do not include the list's own origin.
    layoutTaskColumns(list.width - 150);
    for (HVButton* button : {clearTasks_.get(), copyEvents_.get()})
        button->setFrame(YRect{list.width - 140, list.height - kListRowHeight, 140, kListRowHeight});
}

void HVFXWindowControllerLists::layoutTaskColumns(double width)
{
    // The fixed columns and a margin of 8 are taken off first, and Name and Progress share the
    // rest. A width of 750 leaves 654, split into about 379 and 275. Below a width of 296 the room
    // stays at 200, so neither column shrinks to nothing or turns negative.
    const double stop = 64, status = 24, room = std::max(width - stop - status - 8, 200.0);
    const std::pair<const char*, double> widths[] = {
        {"Status", status}, {"Name", room * 0.58}, {"Progress", room * 0.42}, {"Stop", stop}};
    for (const auto& [identifier, columnWidth] : widths)
        if (HVTableColumn* column = tasksTable_->tableColumnWithIdentifier(YStr(identifier).get()))
            column->setWidth(columnWidth);
    if (HVTableColumn* column = eventsTable_->tableColumnWithIdentifier(YStr("Event").get()))
        column->setWidth(std::max(width - 8, 200.0));
}

// The segment numbers match those of selectTab. The tabs have no labels until this runs, and the
// buttons keep the titles given in build.
void HVFXWindowControllerLists::localize()
{
    tabs_->setLabel(YLocalizedString("Tasks", "[Mac] File Manager - tab selector").get(), 0);
    tabs_->setLabel(YLocalizedString("Events", "[Mac] File Manager - tab selector").get(), 1);
    clearTasks_->setTitle(YLocalizedString("Clear finished", "[Mac] File Manager - button").get());
    copyEvents_->setTitle(YLocalizedString("Copy to clipboard", "[Mac] File Manager - button").get());
}

void HVFXWindowControllerLists::selectTab(int64_t tab)
{
    // Any other number, such as -1 or 2, becomes 0 and is written back to the selector, so that
    // control and visible list agree.
    if (tab < 0 || tab > 1) tab = 0;
    tabs_->setSelectedSegment(tab);
    tasksView_->setHidden(tab != 0);
    eventsView_->setHidden(tab != 1);
}

// Row numbers in taskCell and cancelSelectedTask refer to the array kept here, so it has to be the
// one the table's row count came from. Null counts as no tasks.
int64_t HVFXWindowControllerLists::countTasks(YSmartPtr<YArray> tasks)
{
    tasks_ = std::move(tasks);
    return tasks_ ? static_cast<int64_t>(tasks_->count()) : 0;
}

YSmartPtr<HVView> HVFXWindowControllerLists::taskCell(HVTableColumn* column, int64_t row)
{
    // The table may ask for a row the kept array does not have; it then gets no cell.
    if (!tasks_ || row < 0 || static_cast<uint64_t>(row) >= tasks_->count()) return nullptr;
    auto* task = YCastPtr<HVFXTask>(tasks_->objectAtIndex(static_cast<uint64_t>(row)));
    if (!task) return nullptr;
    if (columnIs(column, "Status")) {
        YSmartPtr<HVPictureView> cell = pictureCell(tasksTable_.get(), "Status");
        cell->setImage(taskStateImage(task->state()).get());
        return cell;
    }
    if (columnIs(column, "Stop")) {
        YSmartPtr<HVButton> stop = YMake<HVButton>(YRect{0, 0, 56, 18});
        stop->setTitle(task->isFinished ? YString::string().get()
                                        : YLocalizedString("Stop", "[Mac] File Manager - task list").get());
        stop->setToolTip(YLocalizedString("Stop this task", "[Mac] File Manager - task list").get());
        stop->setEnabled(!task->isFinished);
        stop->setHidden(task->isFinished);
        // The task itself, not its row: the list may have changed by the time it is pressed.
        YSmartPtr<HVFXTask> pressed(task);
        // The finished state is checked again at the press, since the task may have ended after
        // the cell was made. The captured pointer keeps the task alive until the button drops its
        // action.
        stop->setAction([this, pressed](HVControl*) {
            if (!pressed->isFinished) actions_.cancelTask(pressed.get());
        });
        return stop;
    }
    // Any column other than Status, Stop and Name is treated as Progress.
    YSmartPtr<HVTextField> cell =
        textCell(tasksTable_.get(), columnIs(column, "Name") ? "TaskName" : "Progress");
    YSmartPtr<YString> text = columnIs(column, "Name") ? task->name() : task->progressString();
    cell->setStringValue(text ? text.get() : YString::string().get());
    return cell;
}

// The array must not be null. An entry that is not a dictionary or has no "logLine" still gets a
// cell, with empty text, so the row is not left without a view.
YSmartPtr<HVView> HVFXWindowControllerLists::eventCell(const YArray* events, int64_t row)
{
    if (row < 0 || static_cast<uint64_t>(row) >= events->count()) return nullptr;
    auto* entry = YCastPtr<YDictionary>(events->objectAtIndex(static_cast<uint64_t>(row)));
    YSmartPtr<HVTextField> cell = textCell(eventsTable_.get(), "Event");
    YSmartPtr<YString> line = entry ? entry->stringForKey(YStr("logLine").get()) : nullptr;
    cell->setStringValue(line ? line.get() : YString::string().get());
    return cell;
}

void HVFXWindowControllerLists::cancelSelectedTask()
{
    if (!tasks_) return;
    const int64_t row = tasksTable_->selectedRow();
    // The selection belongs to the table and the tasks to the kept array, so the row is checked
    // against the array before use; no selection or a row past its end leaves everything as it is.
    if (row < 0 || static_cast<uint64_t>(row) >= tasks_->count()) return;
    auto* task = YCastPtr<HVFXTask>(tasks_->objectAtIndex(static_cast<uint64_t>(row)));
    // A finished task has nothing left to stop.
    if (task && !task->isFinished) actions_.cancelTask(task);
    // Clears the selection for a finished task too, so a repeated Delete does not act on the same
    // row again.
    tasksTable_->deselectAll();
}

bool HVFXWindowControllerLists::isTaskTable(const YmTableView* keyRule) const
{
    // Compares by identity, so the caller must pass the very object the task table returns as its
    // keyRule.
    return keyRule == tasksTable_->keyRule();
}

void HVFXWindowControllerLists::reloadTasks()
{
    tasksTable_->reloadData();
}

void HVFXWindowControllerLists::reloadEvents()
{
    // Measured before the reload, because new lines change the content height. With a content of
    // 500 and a frame of 200, an offset of 300 leaves 0 below and the list follows; an offset of
    // 250 leaves 50 and it stays. Content shorter than the frame gives a negative value and
    // follows as well.
    const double below =
        eventsTable_->contentHeight() - eventsTable_->scrollOffset() - eventsTable_->frame().height;
    eventsTable_->reloadData();
    const int64_t rows = eventsTable_->numberOfRows();
    // The tolerance of 10 still counts a reader almost at the end as being there. The row check
    // keeps an empty table from being scrolled to row -1.
    if (below < 10 && rows > 0) eventsTable_->scrollRowToVisible(rows - 1);
}
