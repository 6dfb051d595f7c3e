#pragma once
// The session's list of login items: what starts when the user logs in. The back end of this
// platform is made by the class factory under "YLoginItemList"; the list is used on the main
// thread only.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

class YArray;
class YClassFactory;
class YLoginItem;
class YString;

class YLoginItemList : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new list of the factory's back end (the shared factory when none is given); null when
    // the platform has none.
    static YSmartPtr<YLoginItemList> create(YClassFactory* factory = nullptr);

    // The items (YLoginItem) in list order.
    virtual YSmartPtr<YArray> snapshot() = 0;
    // 0 with the path of the program the item starts, or the negative reason it has none.
    virtual YResult resolve(const YLoginItem* item, YSmartPtr<YString>& path) = 0;
    // Adds an item for the path after the existing ones; 0 only when it was stored.
    virtual YResult insertItemLast(const YString* path, bool hideOnLaunch) = 0;
    virtual YResult removeItem(const YLoginItem* item) = 0;
    // Whether the program is hidden when the session starts it.
    virtual YResult setHideOnLaunch(const YLoginItem* item, bool hide) = 0;

    // Starts watching the list: after every change made to it, by this process or another,
    // onChange is called on the main thread. Stopping ends that.
    virtual YResult startObserving() = 0;
    virtual void stopObserving() = 0;
    YCallback<YLoginItemList*> onChange;

protected:
    YLoginItemList() = default;
};
