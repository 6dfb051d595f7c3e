#pragma once
// Makes references to the desktop's pasteboards by name. The program's manager is the shared
// instance of the first implementation in the class factory: the user interface registers the
// system clipboard's ahead of HVPasteboardManagerMemory, which serves every name in memory.
//
// Names: the general pasteboard (the system clipboard) answers to kGeneralPasteboardName and to
// AppKit's kGeneralPboardName; any other name is a pasteboard of its own, such as the drag
// pasteboard or one named for a single drag.

#include "Engine/Clipboard/HVPasteboard.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

class HVPasteboardManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kGeneralPasteboardName = "com.apple.pasteboard.clipboard";
    static constexpr const char* kGeneralPboardName = "Apple CFPasteboard general";
    static constexpr const char* kDragPboardName = "Apple CFPasteboard drag";

    // The shared manager from the class factory, or null when none is registered.
    static YSmartPtr<HVPasteboardManager> sharedManager();
    // kGeneralPasteboardName for either name of the general pasteboard, else the name itself.
    static YSmartPtr<YString> canonicalName(const YString* name);

    void* cast(YClassName name) const override;

    // A new reference to the named pasteboard; kParameterError for a missing or empty name.
    virtual YResult createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard) = 0;

protected:
    HVPasteboardManager() = default;
};
