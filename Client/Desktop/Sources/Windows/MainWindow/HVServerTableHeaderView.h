#pragma once
// The column header of the server table in table mode: one header cell per shown column, lined
// up with the table's columns. A click on a sortable column sorts by it (again: the other way),
// dragging a divider resizes the column to its left, and a double click on a divider gives that
// column the width its contents need. Every change goes to the table controller, which stores
// and re-fits as the table's own header would make it. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerTableColumn;
class HVServerTableViewController;

class HVServerTableHeaderView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kHeight = 20;
    // How far from a divider a press still takes it.
    static constexpr double kDividerGrip = 3;

    HVServerTableHeaderView() = default;
    void* cast(YClassName name) const override;
    // Not retained: the controller owns the header.
    void setController(HVServerTableViewController* controller) { m_controller = controller; }

    // The shown column under a point of the header, and the shown column whose right divider is
    // within the grip of it; -1 for none.
    int64_t columnAtPoint(YPoint point) const;
    int64_t dividerAtPoint(YPoint point) const;

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void mouseDown(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;

private:
    HVServerTableColumn* columnAt(int64_t index) const;
    void sortByColumn(HVServerTableColumn* column);
    void resizeColumn(HVServerTableColumn* column, double width);

    HVServerTableViewController* m_controller = nullptr;
    int64_t m_pressedColumn = -1;
    int64_t m_resizedColumn = -1;
    double m_originX = 0;
    double m_originWidth = 0;
    bool m_dragged = false;
};
