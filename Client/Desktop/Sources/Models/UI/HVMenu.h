#pragma once
// The menu model: items with a title, a tag, an action (an AppKit selector name sent along the
// responder chain), a key equivalent with Mac modifier flags, a state, a represented object and a
// submenu. One model renders into the menu bar of every top-level window and into context
// menus; each change reaches every rendering. Validation asks the responder chain, as AppKit's
// automatic enabling does: an item whose action nobody knows is disabled.

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class HVImage;
class HVMenu;
class HVView;

enum : int32_t { kHVMenuItemStateMixed = -1, kHVMenuItemStateOff = 0, kHVMenuItemStateOn = 1 };

class HVMenuItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The title, the action and the key equivalent (a lower-case letter, or "" for none);
    // Command is the key equivalent's modifier until set otherwise.
    HVMenuItem(const YString* title, std::string action, std::string keyEquivalent);
    static YSmartPtr<HVMenuItem> separatorItem();
    void* cast(YClassName name) const override;

    YString* title() const { return title_.get(); }
    void setTitle(const YString* title);
    const std::string& action() const { return action_; }
    void setAction(std::string action);
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key);
    uint32_t keyEquivalentModifierMask() const { return modifierMask_; }
    void setKeyEquivalentModifierMask(uint32_t mask);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    int32_t state() const { return state_; }
    void setState(int32_t state);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isSeparatorItem() const { return separator_; }
    YObject* representedObject() const { return representedObject_.get(); }
    void setRepresentedObject(YObject* object) { representedObject_ = object; }
    HVMenu* submenu() const { return submenu_.get(); }
    void setSubmenu(HVMenu* menu);
    // The responder that validates and performs the action instead of the chain; null for the
    // chain. Not retained, and the item may outlive it (a closed window's controller whose menu
    // another window still shows): once it is gone the item reads null and asks the chain.
    HVResponder* target() const { return target_.get(); }
    void setTarget(HVResponder* target) { target_ = target; }
    // A small picture before the title (null for none).
    HVImage* image() const { return image_.get(); }
    void setImage(HVImage* image);
    HVMenu* menu() const { return menu_; }

private:
    friend class HVMenu;
    void changed();

    YSmartPtr<YString> title_;
    std::string action_;
    std::string keyEquivalent_;
    uint32_t modifierMask_ = kHVEventModifierCommand;
    int64_t tag_ = 0;
    int32_t state_ = kHVMenuItemStateOff;
    bool enabled_ = true;
    bool hidden_ = false;
    bool separator_ = false;
    YSmartPtr<YObject> representedObject_;
    YSmartPtr<HVMenu> submenu_;
    HVMenu* menu_ = nullptr;
    HVResponder::Weak target_;
    YSmartPtr<HVImage> image_;
};

class HVMenu : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Observer = std::function<void()>;

    explicit HVMenu(const YString* title);
    ~HVMenu() override;
    void* cast(YClassName name) const override;

    YString* title() const { return title_.get(); }
    void setTitle(const YString* title);
    const std::vector<YSmartPtr<HVMenuItem>>& items() const { return items_; }
    void addItem(HVMenuItem* item) { insertItem(item, items_.size()); }
    void insertItem(HVMenuItem* item, size_t index);
    void removeItem(HVMenuItem* item);
    void removeAllItems();
    HVMenuItem* itemWithTag(int64_t tag) const;
    // -1 when no item has the tag.
    int64_t indexOfItemWithTag(int64_t tag) const;
    HVMenu* supermenu() const { return supermenu_; }

    // Enables each item (of submenus too) as the chain from the responder answers; items
    // without an action keep their own state. True when an item changed.
    bool autoenablesItems() const { return autoenables_; }
    void setAutoenablesItems(bool on) { autoenables_ = on; }
    void update(const HVResponder* firstResponder);
    // Sends the item's action along the chain from the responder (revalidated first); true when
    // someone performed it.
    static bool performItemAction(HVMenuItem* item, HVResponder* firstResponder);
    // The item of this menu or its submenus with the key equivalent and modifiers, or null.
    HVMenuItem* itemForKeyEquivalent(const std::string& key, uint32_t modifierFlags) const;

    // A menu of the application opens (AppKit's menu-did-begin-tracking): posts the notification
    // "NSMenuDidBeginTrackingNotification" synchronously on the main thread.
    static void didBeginTracking();
    static YSmartPtr<YString> didBeginTrackingNotificationName();

    // Shows the menu as a context menu at the event's place in the view.
    static void popUpContextMenu(HVMenu* menu, const HVEvent& event, HVView* view);

    // Renderings hear every change of the menu or anything under it.
    int64_t addObserver(Observer observer);
    void removeObserver(int64_t token);

private:
    friend class HVMenuItem;
    void changed();

    YSmartPtr<YString> title_;
    std::vector<YSmartPtr<HVMenuItem>> items_;
    HVMenu* supermenu_ = nullptr;
    bool autoenables_ = true;
    std::map<int64_t, Observer> observers_;
    int64_t nextToken_ = 1;
};
