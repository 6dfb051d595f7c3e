#pragma once
// The login items of a Linux desktop session: the desktop entries of the user's XDG autostart
// folder, $XDG_CONFIG_HOME/autostart (~/.config/autostart without the variable), in file-name
// order. Only names ending in ".desktop" are entries. An item starts the first word of its Exec;
// whether the program hides at launch is the entry's key "X-Halvane-HideOnLaunch".
//
// New entries are named "halvane-login-item-<n>.desktop", n one above the highest such number
// already there, and are never written over an existing file. Setting the hide key rewrites that
// one entry, every other line kept. Changes are watched with inotify; a burst of changes (a file
// copied in, written in pieces) gives one onChange call once the folder has been quiet for a
// tenth of a second.

#include "ZoduDideruz/AppServices/YLoginItemList.h"

#include <string>

class YFSChangeNotificator;
class YTimer;

class YAutostartFolder : public YLoginItemList {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kHideOnLaunchKey = "X-Halvane-HideOnLaunch";
    static constexpr double kQuietInterval = 0.1;

    // Over the autostart folder of the environment at this moment.
    YAutostartFolder();
    ~YAutostartFolder() override;
    void* cast(YClassName name) const override;

    // Registers this class as the "YLoginItemList" back end of the shared factory.
    static void registerClass();
    static YObject* create();

    const std::string& folder() const { return folder_; }

    YSmartPtr<YArray> snapshot() override;
    YResult resolve(const YLoginItem* item, YSmartPtr<YString>& path) override;
    YResult insertItemLast(const YString* path, bool hideOnLaunch) override;
    YResult removeItem(const YLoginItem* item) override;
    YResult setHideOnLaunch(const YLoginItem* item, bool hide) override;
    // kYResultFileNotFound while the folder is missing; watching then begins once this list
    // creates the folder.
    YResult startObserving() override;
    void stopObserving() override;

private:
    // The entry's text, at most one byte over the longest entry.
    static YResult readEntry(const std::string& file, std::string& text);
    std::string fileOf(const YLoginItem* item) const;
    int nextEntryNumber() const;
    YResult ensureFolder();
    void folderChanged(YFSChangeNotificator* notificator, YString* path);
    void quietIntervalPassed(YTimer* timer);

    std::string folder_;
    bool wantsObserving_ = false;
    YSmartPtr<YFSChangeNotificator> watcher_;
    YSmartPtr<YTimer> quietTimer_;
};
