#pragma once
// The program's pasteboard manager under Qt: the general pasteboard is the system clipboard
// (HVQtPasteboard); every other name (the drag pasteboards) is served in memory. Registered
// ahead of the memory manager.

#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"

class HVQtPasteboardManager : public HVPasteboardManager {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPriority = 1;
    static void registerClass();
    static YObject* create();
    void* cast(YClassName name) const override;

    YResult createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard) override;

private:
    YSmartPtr<HVPasteboardManagerMemory> others_ = YMake<HVPasteboardManagerMemory>();
};
