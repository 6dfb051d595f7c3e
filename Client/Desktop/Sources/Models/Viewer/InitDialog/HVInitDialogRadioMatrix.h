#pragma once
// A column of radio buttons, one row per title from the top down, exactly one of them on: a
// click on a row turns the others off and sends the matrix's action.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"

#include <functional>
#include <vector>

class HVInitDialogRadioMatrix : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kRowHeight = 21;

    HVInitDialogRadioMatrix(YRect frame, const std::vector<YSmartPtr<YString>>& titles);
    void* cast(YClassName name) const override;

    int64_t selectedRow() const { return m_selectedRow; }
    void selectRow(int64_t row);
    HVButton* cellAtRow(int64_t row) const;
    int64_t numberOfRows() const { return static_cast<int64_t>(m_cells.size()); }
    void setEnabled(bool enabled);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // The rows' height, the widest title's width.
    void sizeToFit();
    void layout() override;

private:
    void cellClicked(int64_t row);

    std::vector<YSmartPtr<HVButton>> m_cells;
    int64_t m_selectedRow = 0;
    std::function<void()> m_action;
};
