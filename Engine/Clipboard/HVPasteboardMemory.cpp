/*
 * Implements one reference to a pasteboard on top of contents that other references may share.
 * Reads go straight to those contents, so a change made through one reference shows in the others
 * at once. The reference's own state is its name and the change count it last saw, which
 * synchronize compares and then updates.
 */
#include "Engine/Clipboard/HVPasteboardMemory.h"

#include "RizuDuvadudova/YMutableArray.h"

const YClassName HVPasteboardMemory::kClassName = "HVPasteboardMemory";

// Starting from the current count means that only later changes are reported as kModified. The
// contents pointer is read here and must not be null.
HVPasteboardMemory::HVPasteboardMemory(YString* name, HVPasteboardMemoryContents* contents)
    : name_(name), contents_(contents), seenChangeCount_(contents->changeCount())
{
}

void* HVPasteboardMemory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPasteboard::cast(name);
}

uint32_t HVPasteboardMemory::synchronize()
{
    // The comparison has to come before the count is stored below, or no change would ever be
    // reported.
    uint32_t flags = contents_->changeCount() != seenChangeCount_ ? kModified : 0;
    if (contents_->ownedByProgram()) flags |= kClientIsOwner;
    seenChangeCount_ = contents_->changeCount();
    return flags;
}

YResult HVPasteboardMemory::clear()
{
    contents_->clearForProgram();
    return kYResultOK;
}

YResult HVPasteboardMemory::getItemCount(uint32_t* count)
{
    *count = uint32_t(contents_->items().size());
    return kYResultOK;
}

YResult HVPasteboardMemory::getItemIdentifier(uint32_t index, ItemID* item)
{
    // Indexes start at 1: with two items, 1 and 2 are valid while 0 and 3 fail.
    if (index == 0 || index > contents_->items().size()) return kBadIndexError;
    *item = contents_->items()[index - 1].identifier;
    return kYResultOK;
}

// The result points into the contents' own vector, so it holds only until the items next change.
const HVPasteboardMemoryContents::Item* HVPasteboardMemory::findItem(ItemID item) const
{
    for (const HVPasteboardMemoryContents::Item& candidate : contents_->items())
        if (candidate.identifier == item) return &candidate;
    return nullptr;
}

YResult HVPasteboardMemory::copyItemFlavors(ItemID item, YSmartPtr<YArray>* flavors)
{
    const HVPasteboardMemoryContents::Item* found = findItem(item);
    if (!found) return kBadItemError;
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    for (const HVPasteboardMemoryContents::Flavor& flavor : found->flavors)
        types->addObject(flavor.type.get());
    *flavors = types;
    return kYResultOK;
}

YResult HVPasteboardMemory::copyItemFlavorData(ItemID item, const YString* flavor, YSmartPtr<YData>* data)
{
    const HVPasteboardMemoryContents::Item* found = findItem(item);
    if (!found) return kBadItemError;
    if (!flavor) return kParameterError;
    for (const HVPasteboardMemoryContents::Flavor& candidate : found->flavors) {
        if (!candidate.type->isEqualToString(flavor)) continue;
        // A flavour that was put without data is a promise, and nothing here can fulfil it.
        if (!candidate.data) return kNoPromiseKeeperError;
        *data = YData::dataWithBytes(candidate.data->bytes(), candidate.data->length());
        return kYResultOK;
    }
    return kBadFlavorError;
}

YResult HVPasteboardMemory::putItemFlavor(ItemID item, const YString* flavor, const YData* data,
                                          uint32_t flags)
{
    return contents_->putForProgram(item, flavor, data, flags);
}
