#pragma once
// What the main window shows for one sidebar scanner: the scanner's entries that match the
// search text, in the chosen order. Every change of the scanner's entries or of the search text
// rebuilds the whole array (copy, filter, sort); a new order first checks whether the array is
// already in it and sorts only when it is not.
//
// The compared texts are folded (or taken as code points) once per entry for each rebuild or
// order check, so a sort does not fold a name at every comparison. Main thread only.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>
#include <vector>

class HVCommonSettings;
class HVNetScanner;

// The orders of a scanner view; any other value makes every pair equal.
using HVServerSortType = int32_t;
inline constexpr HVServerSortType HVServerSortByName = 0;
inline constexpr HVServerSortType HVServerSortByAddress = 1;
inline constexpr HVServerSortType HVServerSortByOnlineStatus = 2;
inline constexpr HVServerSortType HVServerSortByOS = 3;
inline constexpr HVServerSortType HVServerSortByProtocols = 4;
inline constexpr HVServerSortType HVServerSortByUsername = 5;

class HVNetScannerView : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // No scanner, no entries, search text "", by name, ascending.
    HVNetScannerView();
    ~HVNetScannerView() override;
    void* cast(YClassName name) const override;

    HVNetScanner* scanner() const { return scanner_; }
    // Takes the scanner (null allowed) and reloads.
    void setScanner(HVNetScanner* scanner);
    // The shown entries; a new array after every reload.
    YSmartPtr<YArray> servers() const { return servers_; }
    YSmartPtr<YString> searchString() const { return search_; }
    // Takes the text (null allowed) and reloads.
    void setSearchString(const YString* text);
    HVServerSortType sortType() const { return sortType_; }
    bool isDescending() const { return descending_; }
    // Stores the order; false (nothing moved) when the array is already in it, else sorts it.
    bool setSortType(HVServerSortType type, bool descending);
    // -1, 0 or 1 under the view's order; 0 for the same object or a non-entry.
    int64_t compareServers(const YObject* a, const YObject* b) const;
    // True for every entry without a search text; else by address, name or machine UID,
    // ignoring case. Entries of other kinds than VNC, RDP and HVP never match a search.
    bool matchesSearch(const YObject* entry) const;
    void reload();

    // The compared keys of one entry; public for the sources of this view only.
    struct Keys;

private:
    void fillKeys(Keys& keys, unsigned wanted) const;
    int compareKeys(const Keys& a, const Keys& b) const;
    std::vector<Keys>& keysOf(const YArray* entries, unsigned wanted) const;
    void sortInto(std::vector<Keys>& keys, YMutableArray* array) const;
    bool keysMatch(const Keys& keys) const;

    YSmartPtr<HVNetScanner> scanner_;
    YSmartPtr<YMutableArray> servers_;
    YSmartPtr<YString> search_;
    std::u32string foldedSearch_;
    HVServerSortType sortType_ = HVServerSortByName;
    bool descending_ = false;
    mutable std::vector<Keys> keys_;
};
