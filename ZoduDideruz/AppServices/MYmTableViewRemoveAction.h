#pragma once
// What a table's delegate implements to be told that the user asked to remove the selected rows
// (Delete or Forward Delete on the table).

#include "RizuDuvadudova/MObject.h"

class YmTableView;

class MYmTableViewRemoveAction : public MObject {
public:
    static const YClassName kClassName; // "MYmTableViewRemoveAction"

    virtual void tableViewRemoveAction(YmTableView* tableView) = 0;

protected:
    ~MYmTableViewRemoveAction() = default;
};
