/*
 * Holds the state behind an in-memory pasteboard and decides who may add to it. Taking the
 * pasteboard, by either side, replaces or empties the items, raises the change count and sets the
 * owner; puts are accepted only while the program owns it and leave the count alone.
 */
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"

const YClassName HVPasteboardMemoryContents::kClassName = "HVPasteboardMemoryContents";

void* HVPasteboardMemoryContents::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVPasteboardMemoryContents::setItemsFromOtherApplication(std::vector<Item> items)
{
    items_ = std::move(items);
    ++changeCount_;
    ownedByProgram_ = false;
}

void HVPasteboardMemoryContents::clearForProgram()
{
    items_.clear();
    ++changeCount_;
    ownedByProgram_ = true;
}

YResult HVPasteboardMemoryContents::putForProgram(HVPasteboard::ItemID item, const YString* type,
                                                  const YData* data, uint32_t flags)
{
    if (!type || item == 0) return HVPasteboard::kParameterError;
    if (!ownedByProgram_) return HVPasteboard::kNotOwnerError;
    Item* target = nullptr;
    for (Item& existing : items_)
        if (existing.identifier == item) target = &existing;
    if (!target) {
        items_.push_back(Item{item, {}});
        // Taken after the push, which may have moved the items.
        target = &items_.back();
    }
    // An item added just above has no flavours yet, so a duplicate error never leaves an empty
    // item behind.
    for (const Flavor& flavor : target->flavors)
        if (flavor.type->isEqualToString(type)) return HVPasteboard::kDuplicateFlavorError;
    // The pasteboard keeps its own copy: the caller may change its data afterwards.
    YSmartPtr<YData> copy = data ? YData::dataWithBytes(data->bytes(), data->length()) : nullptr;
    // A null copy records a promise.
    target->flavors.push_back(
        Flavor{YString::stringWithCharacters(type->UTF16String(), type->length()), copy, flags});
    return kYResultOK;
}
