#pragma once
// The object that started a drag: it names the operations it allows and hears how the drag ended
// (the operation the destination carried out, none when nobody took it). A source of promised
// files (HVView::beginPromisedFilesDrag) also puts them into the folder a drop names.

#include "RizuDuvadudova/YArray.h"

#include <cstdint>

class YString;

class HVDraggingSource {
public:
    virtual ~HVDraggingSource() = default;
    // `withinApplication` when the pointer is over a window of this application.
    virtual uint64_t draggingSourceOperationMask(bool withinApplication) = 0;
    virtual void draggingEnded(uint64_t operation) { (void)operation; }
    // The promised files are to go into the folder: their names there (they may arrive later),
    // or null when they cannot go there (the source has told the user why).
    virtual YSmartPtr<YArray> namesOfPromisedFilesDroppedAtDestination(const YString* folder)
    {
        (void)folder;
        return nullptr;
    }
    // True once every file promised so far has arrived or failed.
    virtual bool promisedFilesSettled() { return true; }
};
