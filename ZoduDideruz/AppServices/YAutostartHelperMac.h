#pragma once
// Starting the application when the user logs in: finds, adds and removes the session's login
// items for a path, sets whether the program hides at launch, and posts "YAutostartItemsChanged"
// (no sender, no user information) on the main thread whenever the list changes, by this process
// or another. Paths are compared without regard to case. Used on the main thread only.

#include "RizuDuvadudova/YObject.h"

class YLoginItem;
class YLoginItemList;
class YString;

class YAutostartHelperMac : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kItemsChangedNotification = "YAutostartItemsChanged";

    // Over the platform's login-items list (none when the platform has none: nothing is found
    // and nothing can be added).
    YAutostartHelperMac();
    explicit YAutostartHelperMac(YLoginItemList* list);
    ~YAutostartHelperMac() override;
    void* cast(YClassName name) const override;

    static void registerClass();
    // The class factory's shared helper.
    static YSmartPtr<YAutostartHelperMac> sharedHelper();

    // The first item in list order whose program is the path, or null. Items that do not resolve
    // are logged and skipped.
    YSmartPtr<YLoginItem> itemForPath(const YString* path) const;
    // Adds an item for the path after the others, hidden at launch; true only when it was stored.
    bool addPath(const YString* path);
    // Removes the item found for the path; false when none was found or removing it failed.
    bool removePath(const YString* path);
    bool containsPath(const YString* path) const;
    // Nothing when no item is found; a failure is logged.
    void setHideOnLaunch(const YString* path, bool hide);

    // The same for the running program's file.
    bool addApplication();
    bool removeApplication();
    bool isApplicationAdded() const;

private:
    static YObject* create();
    static YSmartPtr<YString> applicationPath();
    void listChanged(YLoginItemList* list);

    YSmartPtr<YLoginItemList> list_;
};
