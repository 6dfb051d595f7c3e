#pragma once
// The keychain's items as last read from the Secret Service, with the writes made since laid
// over them, so that reads are answered without waiting on D-Bus.
//
// Items are attribute dictionaries in the keychain's keys with the secret under "data", matched
// and changed the way the store matches and changes its items (text attributes equal, dates to
// the second, a secret byte for byte; an update keeps what it is not given, a new "generic"
// replaces either kind). Values are copied in and out, so no caller shares an object with it.
// Not locked: its owner guards it.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"

#include <vector>

class YArray;
class YData;
class YDictionary;
class YMutableDictionary;

class YKeychainLinuxMirror {
public:
    // Takes the store's items (dictionaries with "data") in place of what it held.
    void replace(const YArray* items);

    // The read primitives: 0, or -1 when nothing matches (out values then untouched).
    YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) const;
    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) const;
    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) const;
    // The writes, as the store does them.
    void deleteItems(const YDictionary* query);
    void addOrUpdate(const YDictionary* query, const YDictionary* attributes);

private:
    const YMutableDictionary* firstMatch(const YDictionary* query) const;
    std::vector<YSmartPtr<YMutableDictionary>> items_;
};
