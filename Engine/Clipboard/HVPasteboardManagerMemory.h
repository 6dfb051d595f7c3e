#pragma once
// Pasteboards kept in memory, one HVPasteboardMemoryContents per name, each apart from the
// others; the two names of the general pasteboard reach the same one. Registered as an
// HVPasteboardManager after any system clipboard implementation, it serves the program's drag
// pasteboards and every test.

#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"

#include <map>
#include <string>

class HVPasteboardManagerMemory : public HVPasteboardManager {
    Y_DECLARE_CLASS_NAME()
public:
    // Behind the system clipboard's implementation, which registers with priority 1.
    static constexpr int32_t kPriority = 10;
    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;

    YResult createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard) override;
    // The contents of the name, made empty on first use; null for a missing or empty name.
    YSmartPtr<HVPasteboardMemoryContents> contentsForName(const YString* name);
    YSmartPtr<HVPasteboardMemoryContents> contentsForName(const char* name);

private:
    std::map<std::u16string, YSmartPtr<HVPasteboardMemoryContents>> pasteboards_;
};
