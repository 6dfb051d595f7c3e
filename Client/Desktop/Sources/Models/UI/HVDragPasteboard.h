#pragma once
// The pasteboard of drag and drop as the views use it: the drag source declares its types and
// sets their bytes, the destination asks for the types and reads them. It is the desktop's
// pasteboard named "Apple CFPasteboard drag" (one item of typed flavours), so the pasteboard
// bridge reads a drop through HVPasteboardHelper by that name.
//
// What a drop brings in comes from outside and is taken through takeDrop: the same limit as the
// pasteboard reader's (7,340,032 bytes in all; a flavour that would pass it is left out with the
// reader's log line) and the application's own payload types only with a valid payload.

#include "Engine/Clipboard/HVPasteboard.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <vector>

class HVDragPasteboard : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    struct Flavor {
        YSmartPtr<YString> type;
        YSmartPtr<YData> data;
    };

    // The application's drag pasteboard, from the shared pasteboard manager; null without one.
    static YSmartPtr<HVDragPasteboard> dragPasteboard();
    explicit HVDragPasteboard(YSmartPtr<HVPasteboard> pasteboard);
    void* cast(YClassName name) const override;

    // Empties the pasteboard for a new drag whose types follow; the owner is the object that
    // writes them (kept for the drag's length).
    void declareTypes(const YArray* types, YObject* owner);
    // Sets a declared type's bytes; false for a type not declared or a refused write.
    bool setData(const YData* data, const YString* type);
    // The types that hold bytes, in the order they were set.
    YSmartPtr<YArray> types();
    bool hasType(const YString* type);
    YSmartPtr<YData> dataForType(const YString* type);
    std::vector<Flavor> flavors();

    // Replaces the contents by what a drop offers, in its order, within the limit; a flavour of
    // the application's own types that is no valid payload is refused (left out, logged).
    void takeDrop(const std::vector<Flavor>& offered);

    HVPasteboard* pasteboard() const { return pasteboard_.get(); }

private:
    static constexpr HVPasteboard::ItemID kItem = 1;
    YSmartPtr<HVPasteboard> pasteboard_;
    YSmartPtr<YArray> declared_;
    YSmartPtr<YObject> owner_;
};
