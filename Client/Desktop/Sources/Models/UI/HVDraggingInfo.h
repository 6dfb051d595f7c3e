#pragma once
// What a drag destination is told about the drag over it: the drag pasteboard, where the pointer
// is (window points), the operations the source allows and the source itself when it is a view
// of this application. Operations are AppKit's bits.

#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class HVView;

enum : uint64_t {
    kHVDragOperationNone = 0,
    kHVDragOperationCopy = 1,
    kHVDragOperationLink = 2,
    kHVDragOperationGeneric = 4,
    kHVDragOperationPrivate = 8,
    kHVDragOperationMove = 16,
    kHVDragOperationDelete = 32,
    kHVDragOperationEvery = UINT64_MAX,
};

class HVDraggingInfo {
public:
    HVDraggingInfo(HVDragPasteboard* pasteboard, YPoint location, uint64_t sourceOperationMask, HVView* source)
        : pasteboard_(pasteboard), location_(location), mask_(sourceOperationMask), source_(source)
    {
    }

    HVDragPasteboard* draggingPasteboard() const { return pasteboard_.get(); }
    YPoint draggingLocation() const { return location_; }
    uint64_t draggingSourceOperationMask() const { return mask_; }
    // Null for a drag from another application.
    HVView* draggingSource() const { return source_; }

private:
    YSmartPtr<HVDragPasteboard> pasteboard_;
    YPoint location_;
    uint64_t mask_;
    HVView* source_;
};
