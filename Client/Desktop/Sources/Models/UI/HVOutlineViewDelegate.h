#pragma once
// What an outline asks of its data source and tells its delegate, under AppKit's names. Items
// are the data source's objects; null stands for the invisible root. Every delegate callback has
// a default.

#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVOutlineView;
class HVTableColumn;
class HVView;

class HVOutlineViewDataSource {
public:
    virtual ~HVOutlineViewDataSource() = default;
    // outlineView:numberOfChildrenOfItem:
    virtual int64_t outlineViewNumberOfChildrenOfItem(HVOutlineView* outline, YObject* item) = 0;
    // outlineView:child:ofItem:
    virtual YSmartPtr<YObject> outlineViewChildOfItem(HVOutlineView* outline, int64_t index, YObject* item) = 0;
    // outlineView:isItemExpandable:
    virtual bool outlineViewIsItemExpandable(HVOutlineView* outline, YObject* item) = 0;
    // outlineView:writeItems:toPasteboard: true when the items were written to the drag pasteboard
    // and may be dragged; the default drags nothing.
    virtual bool outlineViewWriteItemsToPasteboard(HVOutlineView*, const YArray* items, HVDragPasteboard* pasteboard)
    {
        (void)items;
        (void)pasteboard;
        return false;
    }
    // outlineView:validateDrop:proposedItem:proposedChildIndex: the operation a drop gets onto the
    // item (child index -1) or between its children (before the child at the index; null item:
    // the root).
    virtual uint64_t outlineViewValidateDrop(HVOutlineView*, const HVDraggingInfo& info, YObject* item, int64_t childIndex)
    {
        (void)info;
        (void)item;
        (void)childIndex;
        return kHVDragOperationNone;
    }
    // outlineView:acceptDrop:item:childIndex: true when the drop was carried out.
    virtual bool outlineViewAcceptDrop(HVOutlineView*, const HVDraggingInfo& info, YObject* item, int64_t childIndex)
    {
        (void)info;
        (void)item;
        (void)childIndex;
        return false;
    }
};

class HVOutlineViewDelegate {
public:
    virtual ~HVOutlineViewDelegate() = default;
    // outlineView:viewForTableColumn:item:
    virtual YSmartPtr<HVView> outlineViewViewForTableColumnItem(HVOutlineView*, HVTableColumn*, YObject*) { return nullptr; }
    // outlineView:rowViewForItem:
    virtual YSmartPtr<HVTableRowView> outlineViewRowViewForItem(HVOutlineView*, YObject*) { return nullptr; }
    // outlineView:heightOfRowByItem: a negative answer keeps the row height.
    virtual double outlineViewHeightOfRowByItem(HVOutlineView*, YObject*) { return -1; }
    // outlineView:isGroupItem:
    virtual bool outlineViewIsGroupItem(HVOutlineView*, YObject*) { return false; }
    // outlineView:shouldSelectItem:
    virtual bool outlineViewShouldSelectItem(HVOutlineView*, YObject*) { return true; }
    // outlineView:shouldExpandItem: and outlineView:shouldCollapseItem:
    virtual bool outlineViewShouldExpandItem(HVOutlineView*, YObject*) { return true; }
    virtual bool outlineViewShouldCollapseItem(HVOutlineView*, YObject*) { return true; }
    // outlineViewSelectionDidChange:
    virtual void outlineViewSelectionDidChange(HVOutlineView*) {}
};
