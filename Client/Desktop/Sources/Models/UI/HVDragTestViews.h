/*
 * Supplies both ends of a server drag for tests. The source view writes one fixed record, "S-1"
 * from group "G-A", to the drag pasteboard, starts the session and stores the operation reported
 * at the end. The drop view registers for that type, gives a preset answer while the drag is over
 * it, and decodes the payload when the drop is performed. Tests compare the two public logs, which
 * grow in the order the callbacks arrive.
 */
#pragma once
// The controller code the drag-and-drop tests run on every back end: a view that drags server
// entries out (on its first mouse drag it writes the "application/hvservers" payload and starts
// the drag, under its image when it has one) and a destination that takes them, each keeping a
// log of what it heard.

#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include "RizuDuvadudova/YMutableDictionary.h"

#include <string>
#include <vector>

namespace halvane::test {

class ServerDragSourceView : public HVView, public HVDraggingSource {
public:
    explicit ServerDragSourceView(YRect frame, uint64_t mask = kHVDragOperationCopy | kHVDragOperationMove)
        : HVView(frame), mask_(mask)
    {
    }

    void mouseDragged(const HVEvent&) override
    {
        // Further drag events of the same gesture are ignored until draggingEnded clears the flag.
        // It is set before the session begins, so an end reported from inside that call is not
        // overwritten.
        if (dragging_) return;
        dragging_ = true;
        YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
        record->setObjectForKey(YString::stringWithUTF8String("S-1").get(), YString::stringWithUTF8String("serveruid").get());
        YSmartPtr<YString> type = YString::stringWithUTF8String(HVDragPayloads::kServersType);
        YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
        pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
        pasteboard->setData(HVDragPayloads::archiveServers(YString::stringWithUTF8String("G-A").get(),
                                                           YArray::arrayWithObject(record.get()).get())
                                .get(),
                            type.get());
        beginDraggingSession(this, image.get());
    }
    // The answer is the same inside and outside the application; by default it is copy and move, 1
    // | 16 = 17.
    uint64_t draggingSourceOperationMask(bool) override { return mask_; }
    void draggingEnded(uint64_t operation) override
    {
        dragging_ = false;
        ended.push_back(operation);
    }

    std::vector<uint64_t> ended;
    YSmartPtr<HVImage> image;

private:
    uint64_t mask_;
    bool dragging_ = false;
};

class ServerDropView : public HVView {
public:
    ServerDropView(YRect frame, uint64_t answer) : HVView(frame), answer_(answer)
    {
        registerForDraggedTypes(YArray::arrayWithObject(YString::stringWithUTF8String(HVDragPayloads::kServersType).get()).get());
    }

    uint64_t draggingEntered(const HVDraggingInfo& info) override
    {
        // The suffix tells a drag begun by a view of this application from one that came from
        // another, whose source is null.
        calls.push_back(std::string("entered") + (info.draggingSource() ? " from a view" : ""));
        return answer_;
    }
    uint64_t draggingUpdated(const HVDraggingInfo&) override
    {
        // Runs of updates collapse into one entry, so the log does not depend on how many a back
        // end sends: entered, five updates and an exit give three entries.
        if (calls.empty() || calls.back() != "updated") calls.push_back("updated");
        return answer_;
    }
    void draggingExited(const HVDraggingInfo&) override { calls.push_back("exited"); }
    bool prepareForDragOperation(const HVDraggingInfo&) override
    {
        calls.push_back("prepare");
        return true;
    }
    bool performDragOperation(const HVDraggingInfo& info) override
    {
        YSmartPtr<YString> type = YString::stringWithUTF8String(HVDragPayloads::kServersType);
        YSmartPtr<YDictionary> payload = HVDragPayloads::unarchiveServers(info.draggingPasteboard()->dataForType(type.get()).get());
        YSmartPtr<YString> category =
            payload ? payload->stringForKey(YString::stringWithUTF8String(HVDragPayloads::kCategoryUIDKey).get()) : nullptr;
        // "(none)" stands both for a refused payload and for one without a category; the return
        // value tells them apart, being false only for the refused one.
        calls.push_back("perform " + std::string(category ? category->UTF8String() : "(none)"));
        return payload != nullptr;
    }
    void concludeDragOperation(const HVDraggingInfo&) override { calls.push_back("conclude"); }

    std::vector<std::string> calls;

private:
    uint64_t answer_;
};

} // namespace halvane::test
