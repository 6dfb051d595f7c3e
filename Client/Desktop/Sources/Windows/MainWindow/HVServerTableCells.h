#pragma once
// The cell views of the server table, made or reused by identifier ("image_cell", "status_cell",
// "address_cell", "editable_name_cell", "cell") and filled from one cell record: the star of a
// found computer with a stored twin, the status word with its online dot, the address with its
// cloud mark, the name (editable in a stored group) and the plain texts of the other columns.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"

#include <string>

class HVServerTableViewController;
class HVTableView;

class HVServerTableCells {
public:
    static YSmartPtr<HVView> cellView(HVTableView* table, const std::string& column, const YDictionary* record,
                                      bool tableMode, HVServerTableViewController* controller);
    // The text of a plain column of the record.
    static YSmartPtr<YString> plainText(const std::string& column, const YDictionary* record);
};
