#pragma once
// The text view of the SSH key sheet: besides pasted text it takes one dropped file, whose text
// the sheet then loads. A drag of more than one file (or of none) shows no copy cursor and its
// drop is ignored.

#include "Client/Desktop/Sources/Models/UI/HVTextView.h"

#include <string>
#include <string_view>
#include <vector>

class HVSSHKeySheetController;

class HVSSHKeyTextView : public HVTextView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVSSHKeyTextView(YRect frame);
    void* cast(YClassName name) const override;

    // Not retained: the sheet controller owns the view.
    void setController(HVSSHKeySheetController* controller) { controller_ = controller; }

    uint64_t draggingEntered(const HVDraggingInfo& info) override;
    uint64_t draggingUpdated(const HVDraggingInfo& info) override { return draggingEntered(info); }
    bool performDragOperation(const HVDraggingInfo& info) override;

    // The local paths of the file URLs a drag holds ("text/uri-list" lines of "file:" URLs,
    // percent-decoded); other URLs and comment lines are left out.
    static std::vector<std::string> draggedFilePaths(HVDragPasteboard* pasteboard);
    // The same of the bytes of a "text/uri-list": every path absolute and free of NUL bytes.
    static std::vector<std::string> filePathsOfURIList(std::string_view list);

private:
    HVSSHKeySheetController* controller_ = nullptr;
};
