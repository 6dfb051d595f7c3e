#pragma once
// The server list's entries by UID, and the names of its VNC, RDP and HVP entries in lower case,
// so that look-ups neither scan the array nor lower-case every stored name again. Stored
// entries change through the list's save (an entry edited in place is saved again), which keeps
// the index; a hit whose entry no longer has the key it was indexed under rebuilds it from the
// entries array handed in.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <unordered_map>
#include <vector>

class HVCommonSettings;
class RFBServerSettings;
class YArray;

class HVServerListEntryIndex {
public:
    void add(HVCommonSettings* settings);
    void remove(const HVCommonSettings* settings);
    // The entry with the UID (compared exactly), else null.
    HVCommonSettings* entryWithUID(const YString* uid, const YArray* entries);
    // The first entry of the array whose name equals the name ignoring case, else null.
    YSmartPtr<RFBServerSettings> entryWithName(const YString* name, const YArray* entries);

private:
    void rebuild(const YArray* entries);
    bool isCurrent(const HVCommonSettings* settings) const;

    struct Keys {
        YSmartPtr<YString> uid;
        YSmartPtr<YString> name;
        std::u16string lower;
    };
    std::unordered_map<const HVCommonSettings*, Keys> keys_;
    std::unordered_map<std::u16string, HVCommonSettings*> byUID_;
    std::unordered_map<std::u16string, std::vector<HVCommonSettings*>> byName_;
};
