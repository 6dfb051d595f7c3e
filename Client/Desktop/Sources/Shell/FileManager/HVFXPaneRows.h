#pragma once
// The rows a file manager pane shows, in the order it shows them. A folder's row is kept as the
// few facts of its entry, and its dictionary (the keys the window and the controller read and
// set) is made the first time something asks for that row and kept from then on: a listing of
// many entries makes dictionaries only for the rows that are looked at (the visible ones, the
// selected ones), not for every entry up front. The shares list's rows come made.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

class HVFXPaneRows : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The keys of the row dictionaries, made once: a listing makes and reads many rows, and making
    // a key string at every use was a large part of its cost.
    struct Keys {
        YSmartPtr<YString> name = YString::stringWithUTF8String("name");
        YSmartPtr<YString> type = YString::stringWithUTF8String("type");
        YSmartPtr<YString> size = YString::stringWithUTF8String("size");
        YSmartPtr<YString> isDir = YString::stringWithUTF8String("isDir");
        YSmartPtr<YString> sizeString = YString::stringWithUTF8String("sizeString");
        YSmartPtr<YString> dirSize = YString::stringWithUTF8String("dirSize");
        YSmartPtr<YString> isSizeNotReady = YString::stringWithUTF8String("isSizeNotReady");
        YSmartPtr<YString> shareIndex = YString::stringWithUTF8String("shareIndex");
        YSmartPtr<YString> shareFlags = YString::stringWithUTF8String("shareFlags");
        YSmartPtr<YString> shareNativePath = YString::stringWithUTF8String("shareNativePath");
    };
    static const Keys& keys();

    HVFXPaneRows() = default;
    void* cast(YClassName name) const override;

    void reserve(uint64_t count) { slots_.reserve(count); }
    // A folder entry's row, made when first asked for: "type", "size", "isDir", "sizeString"
    // (empty for a folder or an unknown size) and "name" (never null).
    void addEntry(YString* name, int64_t size, uint8_t type, bool isDir);
    // A row made already.
    void addRow(YMutableDictionary* row);
    // The same rows in another order: `order[i]` is the index here of the row that goes at i. Rows
    // made here are the same objects there.
    YSmartPtr<HVFXPaneRows> reordered(const std::vector<uint32_t>& order) const;

    uint64_t count() const { return slots_.size(); }
    // The row, made on the first ask and kept (borrowed). Indexes are not checked.
    YMutableDictionary* objectAtIndex(uint64_t index) const;
    // The row if something has asked for it, else null: a row not made yet holds nothing but its
    // entry's facts.
    YMutableDictionary* madeRowAtIndex(uint64_t index) const { return slots_[index].row.get(); }
    // Read without making the row (from the row where it is made); the name is never null.
    YString* nameAtIndex(uint64_t index) const;
    bool isDirAtIndex(uint64_t index) const;
    int64_t sizeAtIndex(uint64_t index) const;

private:
    struct Slot {
        YSmartPtr<YString> name;
        int64_t size = 0;
        uint8_t type = 0;
        bool isDir = false;
        mutable YSmartPtr<YMutableDictionary> row;
    };
    static YSmartPtr<YMutableDictionary> rowOfEntry(const Slot& slot);

    std::vector<Slot> slots_;
};
