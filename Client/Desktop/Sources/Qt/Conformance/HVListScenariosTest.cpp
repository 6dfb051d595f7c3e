// Tables, outlines and grids run on each back end: cell views made for the visible rows only and
// reused by identifier as the user scrolls, selection by click and arrow keys, the Delete key's
// remove request.

#include "Client/Desktop/Sources/Models/UI/HVCollectionView.h"
#include "Client/Desktop/Sources/Models/UI/HVOutlineView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/Conformance/HVRoleScenario.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"

#include <algorithm>
#include <vector>

namespace {

// A cell that shows one line of text (drawn, so the toolkit paints it).
class LabelCell : public HVView {
public:
    using HVView::HVView;
    void drawRect(HVGraphics& graphics, YRect) override
    {
        graphics.drawText(YString::stringWithUTF8String(label.c_str()).get(), bounds(), HVTextStyle{});
    }
    std::string label;
};

// The cell of the identifier, reused when the list has one, else made (and counted).
YSmartPtr<LabelCell> cellFor(YSmartPtr<HVView> reused, const char* identifier, int* made)
{
    YSmartPtr<LabelCell> cell = YCast<LabelCell>(reused.get());
    if (!cell) {
        cell = YMake<LabelCell>(YRect{0, 0, 10, 10});
        cell->setIdentifier(YString::stringWithUTF8String(identifier).get());
        ++*made;
    }
    return cell;
}

class Rows : public HVTableViewDataSource, public HVTableViewDelegate {
public:
    int64_t numberOfRowsInTableView(HVTableView*) override { return count; }
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn*, int64_t row) override
    {
        YSmartPtr<YString> identifier = YString::stringWithUTF8String("row");
        YSmartPtr<LabelCell> cell = cellFor(table->makeViewWithIdentifier(identifier.get(), nullptr), "row", &made);
        cell->label = "Row " + std::to_string(row);
        return cell;
    }
    YSmartPtr<HVTableRowView> tableViewRowViewForRow(HVTableView* table, int64_t) override
    {
        if (!withRowViews) return nullptr;
        YSmartPtr<YString> identifier = YString::stringWithUTF8String("rowView");
        YSmartPtr<HVTableRowView> rowView = YCast<HVTableRowView>(table->makeViewWithIdentifier(identifier.get(), nullptr).get());
        if (!rowView) {
            rowView = YMake<HVTableRowView>(YRect{});
            rowView->setIdentifier(identifier.get());
            ++madeRowViews;
        }
        return rowView;
    }
    double tableViewHeightOfRow(HVTableView*, int64_t row) override { return row == 0 ? firstHeight : 20; }
    bool tableViewShouldSelectRow(HVTableView*, int64_t row) override { return row != 4; }
    void tableViewSelectionDidChange(HVTableView*) override { ++selectionChanges; }
    int64_t count = 1000;
    double firstHeight = 40;
    bool withRowViews = false;
    int madeRowViews = 0;
    int made = 0;
    int selectionChanges = 0;
};

class Remover : public YObject, public MYmTableViewRemoveAction {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MYmTableViewRemoveAction::kClassName)
            return static_cast<MYmTableViewRemoveAction*>(const_cast<Remover*>(this));
        return YObject::cast(name);
    }
    void tableViewRemoveAction(YmTableView*) override { ++requests; }
    int requests = 0;
};

// The keys that reach the table's superview.
class KeyRecorder : public HVView {
public:
    using HVView::HVView;
    void keyDown(const HVEvent& event) override { keys.push_back(event.keyCode); }
    std::vector<int32_t> keys;
};

// A rectangle as x, y, width, height, for comparing.
std::vector<double> sides(YRect rect) { return {rect.x, rect.y, rect.width, rect.height}; }

std::string labelOf(HVView* view)
{
    auto* cell = dynamic_cast<LabelCell*>(view);
    return cell ? cell->label : "";
}

class ListScenario : public HVRoleScenario {
protected:
    // A window whose content holds a container with the list in it.
    void show(HVView* list)
    {
        window = YMake<HVUIWindow>(YRect{100, 200, 400, 300});
        container = YMake<KeyRecorder>(YRect{0, 0, 400, 300});
        window->contentView()->addSubview(container.get());
        container->addSubview(list);
        window->makeKeyAndOrderFront();
        driver->settle();
    }
    // A 300 x 200 table of the rows, shown and loaded.
    YSmartPtr<HVTableView> showTable(Rows* rows)
    {
        YSmartPtr<HVTableView> table = YMake<HVTableView>(YRect{0, 50, 300, 200});
        table->setDataSource(rows);
        table->setDelegate(rows);
        show(table.get());
        table->reloadData();
        driver->settle();
        return table;
    }
    void TearDown() override
    {
        if (window) window->orderOut();
        HVRoleScenario::TearDown();
    }
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<KeyRecorder> container;
};

} // namespace

TEST_P(ListScenario, TableMakesCellsForTheVisibleRowsAndReusesThemWhileScrolling)
{
    Rows rows;
    YSmartPtr<HVTableView> table = showTable(&rows);
    table->addTableColumn(YMake<HVTableColumn>(text("name").get()).get());
    // Row 0 is 40 high, the others 20: rows 0 to 8 meet the 200 points.
    EXPECT_EQ(table->liveViewCount(), 9u);
    EXPECT_EQ(rows.made, 9);
    EXPECT_EQ(table->contentHeight(), 40 + 999 * 20);
    EXPECT_EQ(labelOf(table->viewAtColumnRow(0, 8, false)), "Row 8");
    EXPECT_EQ(table->viewAtColumnRow(0, 9, false), nullptr);
    EXPECT_EQ(sides(table->viewAtColumnRow(0, 8, false)->frame()), sides(YRect{0, 0, 300, 20}));

    // The wheel towards the bottom: rows 99 to 108 show exactly, on the views of before and one more.
    driver->scrollInView(table.get(), -2000);
    EXPECT_EQ(table->scrollOffset(), 2000);
    EXPECT_EQ(rows.made, 10);
    EXPECT_EQ(table->liveViewCount(), 10u);
    EXPECT_EQ(labelOf(table->viewAtColumnRow(0, 99, false)), "Row 99");
    EXPECT_EQ(sides(table->rectOfRow(99)), sides(YRect{0, 200 - 20, 300, 20}));
    EXPECT_EQ(sides(table->viewAtColumnRow(0, 99, false)->frame()), sides(table->rectOfRow(99)));
    EXPECT_EQ(table->viewAtColumnRow(0, 0, false), nullptr);

    // Past the end, the offset stops at the last row; far back, at the top.
    driver->scrollInView(table.get(), -100000);
    EXPECT_EQ(table->scrollOffset(), table->contentHeight() - 200);
    EXPECT_EQ(labelOf(table->viewAtColumnRow(0, 999, false)), "Row 999");
    driver->scrollInView(table.get(), 100000);
    EXPECT_EQ(table->scrollOffset(), 0);
    EXPECT_LE(rows.made, 11);
    EXPECT_EQ(table->liveViewCount() + table->reusableViewCount(), static_cast<size_t>(rows.made));

    // Fewer rows than fit: every view but those rows' waits for reuse.
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(table->liveViewCount(), 3u);
    EXPECT_EQ(labelOf(table->viewAtColumnRow(0, 2, false)), "Row 2");
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

TEST_P(ListScenario, TableSelectsByClickAndArrowsAndEmphasisesTheSelectedRow)
{
    Rows rows;
    YSmartPtr<HVTableView> table = showTable(&rows);
    int doubleClicks = 0;
    table->setDoubleAction([&](HVTableView* sender) { doubleClicks += sender->clickedRow() == 3 ? 1 : 100; });

    // Row 2 lies 40 + 20 below the top: its middle is at 200 - 70.
    driver->clickInView(table.get(), YPoint{150, 130});
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_EQ(window->firstResponder(), table.get());
    EXPECT_EQ(table->viewAtColumnRow(0, 2, false)->backgroundStyle(), kHVBackgroundStyleEmphasized);
    driver->pressKeyInView(table.get(), 125);
    EXPECT_EQ(table->selectedRow(), 3);
    EXPECT_EQ(table->viewAtColumnRow(0, 2, false)->backgroundStyle(), kHVBackgroundStyleNormal);
    EXPECT_EQ(table->viewAtColumnRow(0, 3, false)->backgroundStyle(), kHVBackgroundStyleEmphasized);
    // Row 4 may not be selected: Down skips it.
    driver->pressKeyInView(table.get(), 125);
    EXPECT_EQ(table->selectedRow(), 5);
    driver->pressKeyInView(table.get(), 126);
    driver->pressKeyInView(table.get(), 126);
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_EQ(rows.selectionChanges, 5);

    driver->clickInView(table.get(), YPoint{150, 110}, 0, 2);
    EXPECT_EQ(table->selectedRow(), 3);
    EXPECT_EQ(doubleClicks, 1);
    // Down past the visible rows (4 skipped) scrolls the selection into view at the bottom.
    for (int i = 0; i < 10; ++i) driver->pressKeyInView(table.get(), 125);
    EXPECT_EQ(table->selectedRow(), 14);
    EXPECT_EQ(table->rectOfRow(14).y, 0);
    EXPECT_EQ(table->viewAtColumnRow(0, 14, false)->backgroundStyle(), kHVBackgroundStyleEmphasized);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

// The Linux desktop's habits: Ctrl+click adds a row to the selection or takes it out, Shift+click
// extends it from the row clicked last; Super+click (the Mac's Command) is a plain click.
TEST_P(ListScenario, CtrlClickTogglesARowAndShiftClickExtendsTheSelection)
{
    Rows rows;
    YSmartPtr<HVTableView> table = showTable(&rows);
    table->setAllowsMultipleSelection(true);
    // The middle of row r (r > 0) lies 40 + 20 (r - 1) + 10 below the top of the 200 points.
    const auto at = [](int64_t row) { return YPoint{150, 200 - (40 + 20 * double(row - 1) + 10)}; };
    const auto selection = [&] { return table->selectedRowIndexes(); };
    driver->clickInView(table.get(), at(1));
    EXPECT_EQ(selection(), (std::vector<int64_t>{1}));
    driver->clickInView(table.get(), at(3), kHVEventModifierSelectionToggle);
    EXPECT_EQ(selection(), (std::vector<int64_t>{1, 3}));
    driver->clickInView(table.get(), at(1), kHVEventModifierControl);
    EXPECT_EQ(selection(), (std::vector<int64_t>{3}));
    // From row 3, the row clicked last, to row 6: row 4 may not be selected.
    driver->clickInView(table.get(), at(6), kHVEventModifierShift);
    EXPECT_EQ(selection(), (std::vector<int64_t>{3, 5, 6}));
    driver->clickInView(table.get(), at(2), kHVEventModifierCommand);
    EXPECT_EQ(selection(), (std::vector<int64_t>{2}));
    // A table of single selection takes a Ctrl+click as a plain one.
    table->setAllowsMultipleSelection(false);
    driver->clickInView(table.get(), at(5), kHVEventModifierControl);
    EXPECT_EQ(selection(), (std::vector<int64_t>{5}));
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

// A delegate that answers the user's proposals: row 3 is refused (nil), row 2 becomes row 1.
class ProposalRows : public Rows {
public:
    bool tableViewSelectionIndexesForProposedSelection(HVTableView*, std::vector<int64_t>* rows) override
    {
        proposals.push_back(rows->empty() ? -1 : rows->front());
        if (*rows == std::vector<int64_t>{3}) return false;
        if (*rows == std::vector<int64_t>{2}) *rows = {1};
        return true;
    }
    std::vector<int64_t> proposals;
};

TEST_P(ListScenario, TableAsksTheDelegateAboutTheSelectionTheUserProposes)
{
    ProposalRows rows;
    rows.count = 5;
    YSmartPtr<HVTableView> table = showTable(&rows);
    // Rows 1, 2 and 3 have their middles at 200 - 50, 200 - 70 and 200 - 90.
    driver->clickInView(table.get(), YPoint{150, 130});
    EXPECT_EQ(table->selectedRow(), 1);
    driver->clickInView(table.get(), YPoint{150, 110});
    EXPECT_EQ(table->selectedRow(), 1);
    driver->pressKeyInView(table.get(), 125);
    EXPECT_EQ(table->selectedRow(), 1);
    // A click below the rows proposes no row; code that selects asks nobody.
    driver->clickInView(table.get(), YPoint{150, 5});
    EXPECT_EQ(table->selectedRow(), -1);
    table->selectRowIndexes({3}, false);
    EXPECT_EQ(table->selectedRow(), 3);
    EXPECT_EQ(rows.proposals, (std::vector<int64_t>{2, 3, 2, -1}));
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

TEST_P(ListScenario, HeldDeleteSendsOneRemoveRequestAndOtherKeysGoOn)
{
    Rows rows;
    YSmartPtr<HVTableView> table = showTable(&rows);
    YSmartPtr<Remover> remover = YMake<Remover>();
    table->selectRowIndexes({1}, false);

    // Without a remove delegate, Delete's key-down is still held back from the table.
    driver->pressKeyInView(table.get(), 51);
    EXPECT_TRUE(container->keys.empty());
    table->setRemoveActionDelegate(remover.get());
    // Held through three repeats: one request, on release.
    driver->pressKeyInView(table.get(), 51, 0, 3);
    EXPECT_EQ(remover->requests, 1);
    driver->pressKeyInView(table.get(), 117);
    EXPECT_EQ(remover->requests, 2);
    EXPECT_TRUE(container->keys.empty());
    EXPECT_EQ(table->selectedRow(), 1);
    // Keys the table has no use for go to the next responder.
    driver->pressKeyInView(table.get(), 36);
    EXPECT_EQ(container->keys, std::vector<int32_t>{36});
    table->setRemoveActionDelegate(nullptr);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

namespace {

// Three groups of four leaves; the second leaf of each group has two leaves of its own.
class Tree : public HVOutlineViewDataSource, public HVOutlineViewDelegate {
public:
    Tree()
    {
        for (int g = 0; g < 3; ++g) {
            YSmartPtr<YNumber> group = YNumber::numberWithLongLong(g * 100);
            groups.push_back(group);
        }
    }
    static int64_t valueOf(YObject* item) { return item ? YCast<YNumber>(item)->longLongValue() : -1; }
    YSmartPtr<YObject> node(int64_t value)
    {
        auto found = nodes.find(value);
        if (found != nodes.end()) return found->second;
        YSmartPtr<YNumber> number = YNumber::numberWithLongLong(value);
        nodes[value] = number;
        return number;
    }
    int64_t outlineViewNumberOfChildrenOfItem(HVOutlineView*, YObject* item) override
    {
        if (!item) return 3;
        int64_t value = valueOf(item);
        if (value % 100 == 0) return 4;
        return value % 10 == 2 && value < 1000 ? 2 : 0;
    }
    YSmartPtr<YObject> outlineViewChildOfItem(HVOutlineView*, int64_t index, YObject* item) override
    {
        if (!item) return groups[static_cast<size_t>(index)];
        int64_t value = valueOf(item);
        return node(value % 100 == 0 ? value + 10 + index + 1 : value * 10 + index + 1);
    }
    bool outlineViewIsItemExpandable(HVOutlineView* outline, YObject* item) override
    {
        return outlineViewNumberOfChildrenOfItem(outline, item) > 0;
    }
    YSmartPtr<HVView> outlineViewViewForTableColumnItem(HVOutlineView* outline, HVTableColumn*, YObject* item) override
    {
        bool group = valueOf(item) % 100 == 0;
        const char* identifier = group ? "group" : "leaf";
        YSmartPtr<LabelCell> cell = cellFor(outline->makeViewWithIdentifier(text(identifier).get(), nullptr), identifier,
                                            group ? &madeGroups : &madeLeaves);
        cell->label = std::to_string(valueOf(item));
        return cell;
    }
    bool outlineViewIsGroupItem(HVOutlineView*, YObject* item) override { return valueOf(item) % 100 == 0; }
    bool outlineViewShouldSelectItem(HVOutlineView* outline, YObject* item) override { return !outlineViewIsGroupItem(outline, item); }
    void outlineViewSelectionDidChange(HVOutlineView*) override { ++selectionChanges; }
    static YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

    std::vector<YSmartPtr<YObject>> groups;
    std::map<int64_t, YSmartPtr<YObject>> nodes;
    int madeGroups = 0;
    int madeLeaves = 0;
    int selectionChanges = 0;
};

std::vector<std::string> outlineRows(HVOutlineView* outline)
{
    std::vector<std::string> lines;
    for (int64_t row = 0; row < outline->numberOfRows(); ++row)
        lines.push_back(std::string(static_cast<size_t>(2 * outline->levelForRow(row)), ' ') + labelOf(outline->viewAtColumnRow(0, row, true)));
    return lines;
}

} // namespace

TEST_P(ListScenario, OutlineShowsExpandedItemsIndentedAndKeepsTheSelectionOnItsItem)
{
    Tree tree;
    YSmartPtr<HVOutlineView> outline = YMake<HVOutlineView>(YRect{0, 0, 300, 300});
    outline->setRowHeight(20);
    outline->setOutlineDataSource(&tree);
    outline->setOutlineDelegate(&tree);
    show(outline.get());
    outline->reloadData();
    EXPECT_EQ(outlineRows(outline.get()), (std::vector<std::string>{"0", "100", "200"}));

    outline->expandItem(tree.groups[1].get());
    outline->expandItem(tree.node(112).get());
    EXPECT_EQ(outlineRows(outline.get()),
              (std::vector<std::string>{"0", "100", "  111", "  112", "    1121", "    1122", "  113", "  114", "200"}));
    // The first column is indented by the level after the disclosure area.
    EXPECT_EQ(outline->viewAtColumnRow(0, 4, false)->frame().x, 48);
    EXPECT_EQ(outline->viewAtColumnRow(0, 1, false)->frame().x, 16);

    // Groups cannot be selected; a click on a leaf selects it, and the selection follows the
    // leaf when the rows above it change.
    driver->clickInView(outline.get(), YPoint{150, 300 - 30});
    EXPECT_EQ(outline->selectedRow(), -1);
    driver->clickInView(outline.get(), YPoint{150, 300 - 130});
    EXPECT_EQ(Tree::valueOf(outline->itemAtRow(outline->selectedRow())), 113);
    outline->collapseItem(tree.node(112).get());
    EXPECT_EQ(Tree::valueOf(outline->itemAtRow(outline->selectedRow())), 113);
    EXPECT_EQ(outline->selectedRow(), 4);
    EXPECT_EQ(tree.selectionChanges, 1);

    // Collapsing the group hides the selected leaf: the selection goes, and the delegate hears it.
    outline->collapseItem(tree.groups[1].get());
    EXPECT_EQ(outline->selectedRow(), -1);
    EXPECT_EQ(tree.selectionChanges, 2);
    EXPECT_EQ(outline->numberOfRows(), 3);

    // Right expands the selected item (Option: with its descendants), Left collapses it.
    outline->expandItem(tree.groups[2].get());
    outline->selectRowIndexes({4}, false);
    EXPECT_EQ(Tree::valueOf(outline->itemAtRow(4)), 212);
    driver->pressKeyInView(outline.get(), 124);
    EXPECT_EQ(Tree::valueOf(outline->itemAtRow(5)), 2121);
    driver->pressKeyInView(outline.get(), 123);
    EXPECT_EQ(Tree::valueOf(outline->itemAtRow(5)), 213);
    // Each kind of cell was made only for as many rows as showed at once.
    EXPECT_EQ(tree.madeGroups, 3);
    EXPECT_LE(tree.madeLeaves, 6);
    outline->setOutlineDataSource(nullptr);
    outline->setOutlineDelegate(nullptr);
}

namespace {

class Cards : public HVCollectionViewDataSource, public HVCollectionViewDelegate {
public:
    int64_t collectionViewNumberOfItems(HVCollectionView*) override { return 100; }
    YSmartPtr<HVCollectionViewItem> collectionViewItemForIndex(HVCollectionView* grid, int64_t index) override
    {
        YSmartPtr<HVCollectionViewItem> item = grid->makeItemWithIdentifier(YString::stringWithUTF8String("card").get());
        static_cast<LabelCell*>(item->view())->label = "Card " + std::to_string(index);
        return item;
    }
    void collectionViewDidSelectItems(HVCollectionView*, const std::vector<int64_t>& indexes) override { selected.push_back(indexes); }
    void collectionViewDidDeselectItems(HVCollectionView*, const std::vector<int64_t>& indexes) override { deselected.push_back(indexes); }
    std::vector<std::vector<int64_t>> selected;
    std::vector<std::vector<int64_t>> deselected;
};

} // namespace

TEST_P(ListScenario, GridFlowsItemsIntoLinesAndReusesThemWhileScrolling)
{
    Cards cards;
    int made = 0;
    YSmartPtr<HVCollectionView> grid = YMake<HVCollectionView>(YRect{0, 0, 400, 300});
    grid->setItemSize(YSize{120, 100});
    grid->registerItemMaker(YString::stringWithUTF8String("card").get(), [&made] {
        ++made;
        YSmartPtr<HVCollectionViewItem> item = YMake<HVCollectionViewItem>();
        item->setView(YMake<LabelCell>(YRect{0, 0, 120, 100}).get());
        return item;
    });
    grid->setDataSource(&cards);
    grid->setDelegate(&cards);
    show(grid.get());
    grid->reloadData();
    driver->settle();
    // Three columns (3 x 120 + 2 x 10 fit in 400); lines 110 apart, three of them meet 300 points.
    EXPECT_EQ(grid->liveItemCount(), 9u);
    EXPECT_EQ(made, 9);
    EXPECT_EQ(grid->contentHeight(), 34 * 100 + 33 * 10);
    EXPECT_EQ(sides(grid->frameForItemAtIndex(4)), sides(YRect{130, 300 - 110 - 100, 120, 100}));
    EXPECT_EQ(sides(grid->itemAtIndex(4)->view()->frame()), sides(grid->frameForItemAtIndex(4)));

    driver->scrollInView(grid.get(), -1000);
    // Lines 9 to 11 show (990 to 1300 from the top): items 27 to 35, all reused.
    EXPECT_EQ(grid->itemAtIndex(26), nullptr);
    EXPECT_EQ(labelOf(grid->itemAtIndex(27)->view()), "Card 27");
    EXPECT_EQ(labelOf(grid->itemAtIndex(35)->view()), "Card 35");
    EXPECT_EQ(made, 9);

    // A click on the middle item of the top line selects it and emphasises its view.
    YRect frame = grid->frameForItemAtIndex(28);
    driver->clickInView(grid.get(), YPoint{frame.x + 60, frame.y + 50});
    EXPECT_EQ(grid->selectionIndexes(), std::vector<int64_t>{28});
    EXPECT_EQ(grid->itemAtIndex(28)->view()->backgroundStyle(), kHVBackgroundStyleEmphasized);
    frame = grid->frameForItemAtIndex(30);
    driver->clickInView(grid.get(), YPoint{frame.x + 60, frame.y + 50});
    EXPECT_EQ(cards.selected, (std::vector<std::vector<int64_t>>{{28}, {30}}));
    EXPECT_EQ(cards.deselected, std::vector<std::vector<int64_t>>{{28}});
    EXPECT_EQ(grid->itemAtIndex(28)->view()->backgroundStyle(), kHVBackgroundStyleNormal);
    grid->setDataSource(nullptr);
    grid->setDelegate(nullptr);
}

TEST_P(ListScenario, RowViewsLieBehindTheirCellsAndFollowHeightsAndSelection)
{
    Rows rows;
    rows.withRowViews = true;
    YSmartPtr<HVTableView> table = showTable(&rows);
    EXPECT_EQ(rows.madeRowViews, 9);
    HVTableRowView* second = table->rowViewAtRow(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(sides(second->frame()), sides(YRect{0, 200 - 60, 300, 20}));
    // Behind the cells: the row view comes before the row's cell among the table's subviews.
    const auto& subviews = table->subviews();
    auto position = [&](HVView* view) {
        return std::find_if(subviews.begin(), subviews.end(), [view](const YSmartPtr<HVView>& v) { return v.get() == view; }) -
               subviews.begin();
    };
    EXPECT_LT(position(second), position(table->viewAtColumnRow(0, 1, false)));

    driver->clickInView(table.get(), YPoint{150, 150});
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(table->rowViewAtRow(2)->isSelected());

    // Row 0 grows by 20: the same views move down with their rows.
    HVView* cell = table->viewAtColumnRow(0, 1, false);
    rows.firstHeight = 60;
    table->noteHeightOfRowsWithIndexesChanged();
    EXPECT_EQ(table->rowViewAtRow(1), second);
    EXPECT_EQ(table->viewAtColumnRow(0, 1, false), cell);
    EXPECT_EQ(sides(second->frame()), sides(YRect{0, 200 - 80, 300, 20}));
    EXPECT_EQ(sides(cell->frame()), sides(second->frame()));

    // Scrolled far, the row views are reused like the cells, and selection moves with the row.
    driver->scrollInView(table.get(), -5000);
    EXPECT_LE(rows.madeRowViews, 11);
    EXPECT_FALSE(table->rowViewAtRow(table->rowAtPoint(YPoint{150, 100}))->isSelected());
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListScenario, testing::Values(&makeFakeRoleDriver, &makeQtRoleDriver), HVRoleScenarioName);
