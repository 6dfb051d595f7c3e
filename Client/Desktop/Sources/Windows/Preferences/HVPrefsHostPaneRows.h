#pragma once
// The rows the SSH tunnels and RD gateways panes are laid out with: the host list with its add
// and remove segments at the pane's left, and the labels and fields of the form beside it in the
// shared column B. The window's controller answers the list's rows and selection and the fields'
// typing for both panes.

#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include <vector>

class HVPrefsHostEditor;

namespace HVPrefsHostPaneRows {

// Where a host pane's rows go and who answers them.
struct Context {
    HVView* pane = nullptr;
    HVTableViewDataSource* source = nullptr;
    HVTableViewDelegate* delegate = nullptr;
    // The remove key's delegate and the owner of the list's reused cells.
    YObject* owner = nullptr;
    HVTextFieldDelegate* fieldDelegate = nullptr;
    std::vector<HVView*>* columnBLabels = nullptr;
    std::vector<HVView*>* columnBControls = nullptr;
};

// The localised title of a settings key followed by ":", the text of the form's labels.
YSmartPtr<YString> translatedLabel(const YString* key);
// Shows the localised title of the settings key on the label.
void setKeyLabel(HVTextField* label, const char* key);
// A label of column B whose text stands level with the text of a field at the same y.
YSmartPtr<HVTextField> label(const Context& context, double y);
YSmartPtr<HVTextField> field(const Context& context, double y, bool secure = false);
YSmartPtr<HVTableView> table(const Context& context, YSmartPtr<HVSegmentedControl>* addRemove);
// The list's cell of a row: its host's text, in the disabled colour for a host that fails its
// checks; null past the rows.
YSmartPtr<HVView> cell(HVTableView* table, HVPrefsHostEditor* editor, int64_t row, YObject* owner);

} // namespace HVPrefsHostPaneRows
