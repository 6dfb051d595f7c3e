#pragma once
// The cloud key-value store that the cloud-capable settings store mirrors into. This platform has
// no implementation: the store counts as available only when one is registered in the class
// factory under this name (tests register a double).
//
// Values are property-list objects under string keys. A change made on another device is
// reported to every change observer with the reason (0 server change, 1 initial sync, 2 quota
// violation, 3 account change, other values possible) and the changed keys, or null when the
// change names none.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>

class YArray;
class YString;

class YCloudKeyValueStore : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using ChangeObserver = YSelectorMethod<int64_t, YArray*>;

    void* cast(YClassName name) const override;

    virtual YSmartPtr<YObject> objectForKey(const YString* key) = 0;
    virtual void setObjectForKey(YObject* value, YString* key) = 0;
    virtual void removeObjectForKey(const YString* key) = 0;
    // Whether the store took the request to exchange its changes.
    virtual bool synchronize() = 0;

    // Observers are not retained through their targets; each removes itself before it goes.
    virtual void addChangeObserver(ChangeObserver* observer) = 0;
    virtual void removeChangeObserver(const YObject* target) = 0;

protected:
    YCloudKeyValueStore() = default;
};
