/*
 * Shows a column of radio buttons of which one is on, and reports clicks through an action. The
 * constructor makes a cell for each title and turns the first on; a click goes through cellClicked
 * to selectRow, which sets the state of every cell anew. Code that calls selectRow itself changes
 * the choice without running the action.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRadioMatrix.h"

#include <algorithm>

const YClassName HVInitDialogRadioMatrix::kClassName = "HVInitDialogRadioMatrix";

HVInitDialogRadioMatrix::HVInitDialogRadioMatrix(YRect frame, const std::vector<YSmartPtr<YString>>& titles) : HVView(frame)
{
    for (size_t row = 0; row < titles.size(); ++row) {
        YSmartPtr<HVButton> cell = YMake<HVButton>(YRect{0, 0, frame.width, kRowHeight});
        cell->setButtonType(HVButtonType::radio);
        cell->setTitle(titles[row].get());
        cell->setState(row == 0);
        auto index = static_cast<int64_t>(row);
        // The row is captured by value, so each cell keeps its own number after the loop has moved
        // on.
        cell->setAction([this, index](HVControl*) { cellClicked(index); });
        addSubview(cell.get());
        m_cells.push_back(cell);
    }
    layout();
}

void* HVInitDialogRadioMatrix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVInitDialogRadioMatrix::selectRow(int64_t row)
{
    // A row out of range leaves the present choice as it is.
    if (row < 0 || row >= numberOfRows()) return;
    m_selectedRow = row;
    for (int64_t i = 0; i < numberOfRows(); ++i) m_cells[i]->setState(i == row);
}

HVButton* HVInitDialogRadioMatrix::cellAtRow(int64_t row) const
{
    return row >= 0 && row < numberOfRows() ? m_cells[row].get() : nullptr;
}

void HVInitDialogRadioMatrix::setEnabled(bool enabled)
{
    for (auto& cell : m_cells) cell->setEnabled(enabled);
}

void HVInitDialogRadioMatrix::sizeToFit()
{
    double width = 0;
    for (auto& cell : m_cells) width = std::max(width, cell->intrinsicContentSize().width);
    // As wide as the widest cell and as high as all rows together; without cells both are 0. The
    // cells are then laid out again for the new size.
    setFrameSize(YSize{width, kRowHeight * static_cast<double>(m_cells.size())});
    layout();
}

void HVInitDialogRadioMatrix::layout()
{
    // Row 0 at the top.
    double top = frame().height;
    // Coordinates grow upwards, so with three rows in a fitted frame row 0 lies at 2 * kRowHeight
    // and row 2 at 0.
    for (auto& cell : m_cells) {
        top -= kRowHeight;
        cell->setFrame(YRect{0, top, frame().width, kRowHeight});
    }
}

void HVInitDialogRadioMatrix::cellClicked(int64_t row)
{
    // Selected before the action runs, so the action finds the new row. A click on the row already
    // chosen keeps it on and still runs the action.
    selectRow(row);
    if (m_action) m_action();
}
