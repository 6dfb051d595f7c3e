/*
 * Stores a pane's rows as slots, each holding either the plain facts of a folder entry or a
 * finished dictionary. Slots are appended in display order, and the dictionary of an entry slot is
 * built on the first request for that row and cached in the slot. From then on the name, folder
 * and size readers answer from the dictionary, so a value changed there wins over the entry's
 * facts. Reordering builds a new object from copied slots, which share the dictionaries made so
 * far.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPaneRows.h"

#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "RizuDuvadudova/YNumber.h"

#include <utility>

const YClassName HVFXPaneRows::kClassName = "HVFXPaneRows";

namespace {

YString* unnamedText()
{
    static const YSmartPtr<YString> empty = YString::stringWithUTF8String("");
    return empty.get();
}

} // namespace

const HVFXPaneRows::Keys& HVFXPaneRows::keys()
{
    static const Keys shared;
    return shared;
}

void* HVFXPaneRows::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVFXPaneRows::addEntry(YString* name, int64_t size, uint8_t type, bool isDir)
{
    Slot slot;
    // The substitute for a null name lets nameAtIndex return it directly and rowOfEntry store it
    // without a check.
    slot.name = name ? YSmartPtr<YString>(name) : YSmartPtr<YString>(unnamedText());
    slot.size = size;
    slot.type = type;
    slot.isDir = isDir;
    slots_.push_back(std::move(slot));
}

void HVFXPaneRows::addRow(YMutableDictionary* row)
{
    // A null must not become a slot: a slot without a row is read as an entry, and this one would
    // have no name either.
    if (!row) return;
    Slot slot;
    slot.row = row;
    slots_.push_back(std::move(slot));
}

YSmartPtr<HVFXPaneRows> HVFXPaneRows::reordered(const std::vector<uint32_t>& order) const
{
    YSmartPtr<HVFXPaneRows> rows = YMake<HVFXPaneRows>();
    rows->slots_.reserve(order.size());
    // The indexes are not checked, so each must be below count(). A slot whose row is not made yet
    // is copied as facts, and the two objects then build separate dictionaries for it.
    for (uint32_t index : order) rows->slots_.push_back(slots_[index]);
    return rows;
}

YMutableDictionary* HVFXPaneRows::objectAtIndex(uint64_t index) const
{
    const Slot& slot = slots_[index];
    if (!slot.row) slot.row = rowOfEntry(slot);
    return slot.row.get();
}

YSmartPtr<YMutableDictionary> HVFXPaneRows::rowOfEntry(const Slot& slot)
{
    const Keys& key = keys();
    YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
    row->setObjectForKey(YNumber::numberWithLongLong(slot.type).get(), key.type.get());
    row->setObjectForKey(YNumber::numberWithLongLong(slot.size).get(), key.size.get());
    row->setObjectForKey(YNumber::numberWithBool(slot.isDir).get(), key.isDir.get());
    // The sign is tested before the cast, because -1 as an unsigned value would become an enormous
    // size. An entry of 2048 bytes gives "2.0 KB".
    YSmartPtr<YString> size = slot.isDir || slot.size < 0
                                  ? YString::stringWithUTF8String("")
                                  : HVRemoteConnectionInfo::sizeString(static_cast<uint64_t>(slot.size));
    row->setObjectForKey(size.get(), key.sizeString.get());
    row->setObjectForKey(slot.name.get(), key.name.get());
    return row;
}

YString* HVFXPaneRows::nameAtIndex(uint64_t index) const
{
    const Slot& slot = slots_[index];
    if (!slot.row) return slot.name.get();
    YString* name = slot.row->stringForKey(keys().name.get()).get();
    // A row passed to addRow may lack the name key.
    return name ? name : unnamedText();
}

bool HVFXPaneRows::isDirAtIndex(uint64_t index) const
{
    const Slot& slot = slots_[index];
    return slot.row ? slot.row->boolForKey(keys().isDir.get()) : slot.isDir;
}

int64_t HVFXPaneRows::sizeAtIndex(uint64_t index) const
{
    const Slot& slot = slots_[index];
    return slot.row ? slot.row->longLongForKey(keys().size.get()) : slot.size;
}
