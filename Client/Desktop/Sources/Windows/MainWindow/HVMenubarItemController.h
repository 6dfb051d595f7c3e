#pragma once
// The status-area icon and its menu: Connect (the recent connections), Preferences, Show
// Computer List and Quit. The icon exists only while it is asked for; the menu is rebuilt on
// request and goes to nothing while there is no icon. Its commands reach the application
// actions through the responder it holds. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"

class HVMenubarItemController;

// The menu's commands: Preferences (103), Show Computer List (412), Quit.
class HVMenubarItemCocoaController : public HVResponder {
public:
    explicit HVMenubarItemCocoaController(HVMenubarItemController* parent) : m_parentController(parent) {}
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

private:
    HVMenubarItemController* m_parentController;
};

class HVMenubarItemController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVMenubarItemController();
    ~HVMenubarItemController() override;
    void* cast(YClassName name) const override;

    void setIconVisible(bool visible);
    void rebuildMenu();
    // The chat's unread label (null for none, else "1" to "99" or "99+"), shown in the icon's
    // tool tip beside the program's name; kept while no icon is shown.
    void setUnreadLabel(const YString* label);
    YSmartPtr<YString> toolTip() const;
    HVStatusItem* statusItem() const { return m_statusItem; }
    // The menu last built (also while no icon holds it).
    HVMenu* lastMenu() const { return m_lastMenu; }

private:
    YSmartPtr<HVStatusItem> m_statusItem;
    YSmartPtr<HVMenubarItemCocoaController> m_cocoaController;
    YSmartPtr<HVMenu> m_lastMenu;
    YSmartPtr<YString> m_unreadLabel;
};
