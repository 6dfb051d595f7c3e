#pragma once
// The object that started a drag: it names the operations it allows and hears how the drag ended
// (the operation the destination carried out, none when nobody took it).

#include <cstdint>

class HVDraggingSource {
public:
    virtual ~HVDraggingSource() = default;
    // `withinApplication` when the pointer is over a window of this application.
    virtual uint64_t draggingSourceOperationMask(bool withinApplication) = 0;
    virtual void draggingEnded(uint64_t operation) { (void)operation; }
};
