#pragma once
// The server table's own keys and menu: Delete and Forward Delete remove (when the delegate
// offers removal, else the table's own handling), Return and keypad Enter run the default
// action, a right click selects the row under the pointer before showing the menu, and Select All
// (Ctrl+A, the menus' item) selects every row. F2 renames the selected row; a click only selects.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

class HVServerTableView;

class HVServerTableViewDelegate {
public:
    virtual ~HVServerTableViewDelegate() = default;
    virtual void tableViewDefaultAction(HVServerTableView* tableView) = 0;
    virtual void tableViewDeleteAction(HVServerTableView* tableView) = 0;
    virtual bool tableViewCanDelete(HVServerTableView* tableView) = 0;
    virtual YSmartPtr<HVMenu> tableViewContextMenu(HVServerTableView* tableView) = 0;
    virtual void tableViewFinallyLaidOut() = 0;
    // F2: rename the selected row in place.
    virtual void tableViewRenameAction(HVServerTableView* tableView) { (void)tableView; }
};

class HVServerTableView : public HVTableView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVServerTableView(YRect frame = {});
    void* cast(YClassName name) const override;

    void setServerDelegate(HVServerTableViewDelegate* delegate) { m_serverDelegate = delegate; }
    HVServerTableViewDelegate* serverDelegate() const { return m_serverDelegate; }

    void keyDown(const HVEvent& event) override;
    void deleteSelection();
    bool validateDelete() const;
    // The menu for a right click at the point (in the table's coordinates); null without a delegate.
    YSmartPtr<HVMenu> menuForPoint(YPoint point);
    void rightMouseDown(const HVEvent& event) override;
    // "selectAll:" while the table has rows and may select several.
    bool validateAction(std::string_view selector, bool* enabled) const override;
    bool performAction(std::string_view selector, YObject* sender) override;
    // The horizontal space between two shown columns.
    void setIntercellSpacing(double spacing) { m_intercellSpacing = spacing; }
    double intercellSpacing() const { return m_intercellSpacing; }
    // The column's band across the table (x and width; a hidden column has no width, the last
    // shown one reaches the table's right edge).
    YRect rectOfColumn(size_t column) const;

protected:
    // Every layout pass with a positive width tells the delegate that the table is laid out.
    void tile() override;
    // Hidden columns take no room; shown ones are apart by the intercell spacing.
    YRect cellFrame(size_t column, int64_t row) const override;

private:
    HVServerTableViewDelegate* m_serverDelegate = nullptr;
    double m_intercellSpacing = 0;
};
