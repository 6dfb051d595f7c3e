#pragma once
// The palette that customises the multi-viewer window's toolbar, shown as a sheet over the
// window: on the left the toolbar's items in their order, on the right the items the palette
// offers that the toolbar does not hold yet (the spaces always). Add puts the chosen offer after
// the chosen item (at the end without one), Remove takes the chosen item out, Move Up and Move
// Down move it, Default Set brings the toolbar's default items back, and Done or Escape closes
// the sheet. Every change goes to the toolbar at once, which shows and saves it. Main thread
// only.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YObject.h"

#include <string>
#include <vector>

class HVMVToolbarController;

class HVMVToolbarPalette : public YObject, public HVTableViewDataSource, public HVTableViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The controller is not retained: it owns the palette.
    explicit HVMVToolbarPalette(HVMVToolbarController* controller);
    ~HVMVToolbarPalette() override;
    void* cast(YClassName name) const override;
    HVUIWindow* window() const { return window_.get(); }
    // Over the parent window; a palette already shown stays as it is.
    void showOver(HVUIWindow* parent);
    void close();

    // What the two lists show now (identifiers), and the user's buttons.
    const std::vector<std::string>& shownItems() const { return current_; }
    const std::vector<std::string>& offeredItems() const { return offered_; }
    HVTableView* itemsTable() const { return itemsTable_.get(); }
    HVTableView* offersTable() const { return offersTable_.get(); }
    HVButton* addButton() const { return addButton_.get(); }
    HVButton* removeButton() const { return removeButton_.get(); }
    HVButton* upButton() const { return upButton_.get(); }
    HVButton* downButton() const { return downButton_.get(); }
    HVButton* defaultButton() const { return defaultButton_.get(); }
    HVButton* doneButton() const { return doneButton_.get(); }

    void addAction();
    void removeAction();
    void moveAction(int direction);
    void defaultSetAction();

    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    void tableViewSelectionDidChange(HVTableView* tableView) override;

private:
    void loadWindow();
    // Reads the toolbar again; the chosen item row becomes the given one (-1: none).
    void reload(int64_t selectItem);
    void updateButtons();
    YSmartPtr<YString> titleOf(const std::string& identifier) const;

    HVMVToolbarController* controller_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<HVTableView> itemsTable_;
    YSmartPtr<HVTableView> offersTable_;
    YSmartPtr<HVButton> addButton_;
    YSmartPtr<HVButton> removeButton_;
    YSmartPtr<HVButton> upButton_;
    YSmartPtr<HVButton> downButton_;
    YSmartPtr<HVButton> defaultButton_;
    YSmartPtr<HVButton> doneButton_;
    std::vector<std::string> current_;
    std::vector<std::string> offered_;
};
