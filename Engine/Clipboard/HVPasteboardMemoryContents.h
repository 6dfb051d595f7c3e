#pragma once
// What one in-memory pasteboard holds: its items with their flavours, the change count and
// whether this program owns it. References (HVPasteboardMemory) change it on the program's
// behalf; setItemsFromOtherApplication stands for another application taking the pasteboard,
// which is how drag sources and tests script it.

#include "Engine/Clipboard/HVPasteboard.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

class HVPasteboardMemoryContents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    struct Flavor {
        YSmartPtr<YString> type;
        YSmartPtr<YData> data; // null: promised
        uint32_t flags = 0;
    };
    struct Item {
        HVPasteboard::ItemID identifier = 0;
        std::vector<Flavor> flavors;
    };

    void* cast(YClassName name) const override;

    const std::vector<Item>& items() const { return items_; }
    uint64_t changeCount() const { return changeCount_; }
    bool ownedByProgram() const { return ownedByProgram_; }

    // Another application's contents: a new change count, and the program no longer owns them.
    void setItemsFromOtherApplication(std::vector<Item> items);
    // Empties the pasteboard for the program, with a new change count.
    void clearForProgram();
    // Adds a flavour to an item (appended when new); the program must own the contents.
    YResult putForProgram(HVPasteboard::ItemID item, const YString* type, const YData* data, uint32_t flags);

private:
    std::vector<Item> items_;
    uint64_t changeCount_ = 0;
    bool ownedByProgram_ = false;
};
