#pragma once
// The general pasteboard on the system clipboard (QClipboard). While another application owns
// the clipboard, reads go to its MIME data: one item whose flavours are the MIME types mapped to
// type identifiers (text/plain as UTF-8 text). Once this program clears it, the flavours it puts
// are kept as an in-memory pasteboard holds them (reads see them exactly, also the ones no MIME
// type carries) and commit publishes those with a MIME type, found through HVUniformTypes. A
// change by another application takes ownership away: a later put fails as not owner.

#include "Engine/Clipboard/HVPasteboard.h"
#include "Engine/Clipboard/HVPasteboardMemory.h"

class HVQtClipboardState;

class HVQtPasteboard : public HVPasteboard {
    Y_DECLARE_CLASS_NAME()
public:
    HVQtPasteboard();
    ~HVQtPasteboard() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> name() const override;
    uint32_t synchronize() override;
    YResult clear() override;
    YResult getItemCount(uint32_t* count) override;
    YResult getItemIdentifier(uint32_t index, ItemID* item) override;
    YResult copyItemFlavors(ItemID item, YSmartPtr<YArray>* flavors) override;
    YResult copyItemFlavorData(ItemID item, const YString* flavor, YSmartPtr<YData>* data) override;
    YResult putItemFlavor(ItemID item, const YString* flavor, const YData* data, uint32_t flags) override;
    YResult commit() override;

    // The MIME type a type identifier is published under (null: none), and back.
    static YSmartPtr<YString> mimeTypeForFlavor(const YString* flavor);
    static YSmartPtr<YString> flavorForMimeType(const YString* mimeType);

private:
    HVQtClipboardState* state_;
    YSmartPtr<HVPasteboardMemory> own_;
    uint64_t seenChangeCount_;
};
