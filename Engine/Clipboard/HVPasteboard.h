#pragma once
// One pasteboard of the desktop, reached by name: a list of items, each a list of typed flavours
// (a type identifier with its bytes, or without them as a promise). The pasteboard bridge reads
// and writes clipboards through this; the user interface implements it on the system clipboard
// (MIME types mapped through the type table of HVUniformTypes), and HVPasteboardMemory keeps
// pasteboards in memory for drag and drop and for tests.
//
// A reference remembers the change count it last saw: synchronize tells whether anyone, this
// program included, changed the contents since. Writing takes ownership first: clear empties
// the pasteboard and makes this program its owner, then puts add flavours, and commit hands
// what was put to the system (an implementation that publishes every put at once does nothing
// there). A put after another application took the pasteboard fails with kNotOwnerError.
//
// Main thread only.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPasteboard : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Names an item of one reading or writing; items are counted from 1.
    using ItemID = uint64_t;

    // Bits of synchronize.
    static constexpr uint32_t kModified = 1;
    static constexpr uint32_t kClientIsOwner = 2;

    // Statuses besides kYResultOK.
    static constexpr YResult kParameterError = -50;
    static constexpr YResult kBadIndexError = -25131;
    static constexpr YResult kBadItemError = -25132;
    static constexpr YResult kBadFlavorError = -25133;
    static constexpr YResult kDuplicateFlavorError = -25134;
    static constexpr YResult kNotOwnerError = -25135;
    // The flavour was promised and nobody delivers its bytes.
    static constexpr YResult kNoPromiseKeeperError = -25136;

    void* cast(YClassName name) const override;

    virtual YSmartPtr<YString> name() const = 0;
    // kModified when the contents changed since this reference last looked (or was made), and
    // kClientIsOwner while this program owns them.
    virtual uint32_t synchronize() = 0;
    virtual YResult clear() = 0;
    virtual YResult getItemCount(uint32_t* count) = 0;
    // The item at a position from 1 to the count.
    virtual YResult getItemIdentifier(uint32_t index, ItemID* item) = 0;
    // The item's flavour type identifiers, in its order.
    virtual YResult copyItemFlavors(ItemID item, YSmartPtr<YArray>* flavors) = 0;
    virtual YResult copyItemFlavorData(ItemID item, const YString* flavor, YSmartPtr<YData>* data) = 0;
    // Adds a flavour to the item (made when it is new); null data promises the flavour.
    virtual YResult putItemFlavor(ItemID item, const YString* flavor, const YData* data, uint32_t flags) = 0;
    virtual YResult commit() = 0;

protected:
    HVPasteboard() = default;
};
