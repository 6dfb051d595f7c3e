#pragma once
// What a list row asks of and tells the table controller.

class HVServerTableItemView;
class YString;

class HVServerTableItemViewDelegate {
public:
    virtual ~HVServerTableItemViewDelegate() = default;
    // The star was clicked.
    virtual void itemViewMatchedAction(HVServerTableItemView* view) = 0;
    // Editing of the row's name ended with that text.
    virtual void itemViewNameEdited(HVServerTableItemView* view, const YString* name) = 0;
    virtual bool isContextMenuShown() const = 0;
};
