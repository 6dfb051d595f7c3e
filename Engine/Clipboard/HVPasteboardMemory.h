#pragma once
// A reference to an in-memory pasteboard (see HVPasteboard): it reads and changes the shared
// HVPasteboardMemoryContents of its name and keeps the change count it last saw.

#include "Engine/Clipboard/HVPasteboard.h"
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"

class HVPasteboardMemory : public HVPasteboard {
    Y_DECLARE_CLASS_NAME()
public:
    HVPasteboardMemory(YString* name, HVPasteboardMemoryContents* contents);
    void* cast(YClassName name) const override;

    YSmartPtr<YString> name() const override { return name_; }
    uint32_t synchronize() override;
    YResult clear() override;
    YResult getItemCount(uint32_t* count) override;
    YResult getItemIdentifier(uint32_t index, ItemID* item) override;
    YResult copyItemFlavors(ItemID item, YSmartPtr<YArray>* flavors) override;
    YResult copyItemFlavorData(ItemID item, const YString* flavor, YSmartPtr<YData>* data) override;
    YResult putItemFlavor(ItemID item, const YString* flavor, const YData* data, uint32_t flags) override;
    YResult commit() override { return kYResultOK; }

private:
    const HVPasteboardMemoryContents::Item* findItem(ItemID item) const;

    YSmartPtr<YString> name_;
    YSmartPtr<HVPasteboardMemoryContents> contents_;
    uint64_t seenChangeCount_;
};
