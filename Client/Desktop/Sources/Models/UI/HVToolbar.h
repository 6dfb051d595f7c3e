#pragma once
// The toolbar role: a window's row of items above its content, built from its delegate when the
// toolbar is put on a window (the default identifiers in order, each item made by the delegate
// for insertion). An item is a control view (button, segmented control, search field) or a flexible
// space, with an identifier, a label and a tool tip. The toolkit half shows the items' views in
// its own tool bar; the window's frame stays the content's.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YObject.h"

#include <functional>
#include <string>
#include <vector>

class HVToolbar;

// The identifier of the space that takes what the row leaves.
inline constexpr const char* kHVToolbarFlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";
// The identifier of a fixed gap between items.
inline constexpr const char* kHVToolbarSpaceItemIdentifier = "NSToolbarSpaceItem";

class HVToolbarItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}
    void* cast(YClassName name) const override;

    const std::string& identifier() const { return identifier_; }
    bool isFlexibleSpace() const { return identifier_ == kHVToolbarFlexibleSpaceItemIdentifier; }
    bool isSpace() const { return identifier_ == kHVToolbarSpaceItemIdentifier; }
    YString* label() const { return label_.get(); }
    void setLabel(const YString* label);
    YString* toolTip() const { return toolTip_.get(); }
    void setToolTip(const YString* toolTip);
    // The control shown for the item (its frame's size is the item's size).
    HVView* view() const { return view_.get(); }
    void setView(HVView* view) { view_ = view; }
    // A disabled item shows its control disabled whatever the control's own state.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The menu item standing for the item where its control cannot show.
    HVMenuItem* menuFormRepresentation() const { return menuForm_.get(); }
    void setMenuFormRepresentation(HVMenuItem* item) { menuForm_ = item; }
    // Set by the toolbar that holds the item: told when the item should show again.
    void setToolbar(HVToolbar* toolbar) { toolbar_ = toolbar; }

private:
    std::string identifier_;
    YSmartPtr<YString> label_;
    YSmartPtr<YString> toolTip_;
    YSmartPtr<HVView> view_;
    bool enabled_ = true;
    YSmartPtr<HVMenuItem> menuForm_;
    HVToolbar* toolbar_ = nullptr;
};

class HVToolbarDelegate {
public:
    virtual ~HVToolbarDelegate() = default;
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar* toolbar) = 0;
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar* toolbar) = 0;
    // Null leaves the identifier out.
    virtual YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar* toolbar, const std::string& identifier,
                                                                  bool willBeInsertedIntoToolbar) = 0;
    // The user's customisation took the item out of the toolbar.
    virtual void toolbarDidRemoveItem(HVToolbar*, HVToolbarItem*) {}
    // The user asked to customise the toolbar (only one that allows it): the delegate shows its
    // palette.
    virtual void toolbarRunCustomizationPalette(HVToolbar*) {}
};

class HVToolbar : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVToolbar(std::string identifier) : identifier_(std::move(identifier)) {}
    ~HVToolbar() override;
    void* cast(YClassName name) const override;

    const std::string& identifier() const { return identifier_; }
    // Not retained.
    void setDelegate(HVToolbarDelegate* delegate) { delegate_ = delegate; }
    HVToolbarDelegate* delegate() const { return delegate_; }
    void setAllowsUserCustomization(bool allows) { allowsUserCustomization_ = allows; }
    bool allowsUserCustomization() const { return allowsUserCustomization_; }
    void setAutosavesConfiguration(bool autosaves) { autosavesConfiguration_ = autosaves; }
    bool autosavesConfiguration() const { return autosavesConfiguration_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // The items, made by the delegate on first need; the spaces need no delegate. A toolbar that
    // autosaves starts from the identifiers it saved, when there are any, else from the defaults.
    const std::vector<YSmartPtr<HVToolbarItem>>& items();
    std::vector<std::string> itemIdentifiers();

    // Customisation, for a toolbar that allows it. Identifiers the delegate does not allow (or
    // cannot make) are left out, an index past the end appends, an index of no item changes
    // nothing; every change shows at once and, when the toolbar autosaves, is saved.
    void insertItemWithIdentifier(const std::string& identifier, size_t index);
    void removeItemAtIndex(size_t index);
    void moveItem(size_t from, size_t to);
    // The whole row at once: the delegate's default set, or a saved one.
    void setItemIdentifiers(const std::vector<std::string>& identifiers);
    void resetToDefaultItems();
    // Asks the delegate for its palette (a context-menu entry of the toolkit's tool bar).
    void runCustomizationPalette();
    // The settings key the configuration is saved under, and the key of its identifier list.
    std::string configurationKey() const { return "NSToolbar Configuration " + identifier_; }
    static constexpr const char* kItemIdentifiersKey = "TB Item Identifiers";
    // Has the window show the items again (after an item changed its view or tool tip).
    void setNeedsDisplay();
    // Set by the window that shows the toolbar: called when the items should show again.
    void setWindowObserver(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    YSmartPtr<HVToolbarItem> makeItem(const std::string& identifier, const std::vector<std::string>& allowed);
    // A row the delegate gives is taken as it is; a saved or customised one shows each control once.
    void build(const std::vector<std::string>& identifiers, bool eachControlOnce);
    bool holds(const std::string& identifier) const;
    // The saved identifiers; empty when none (or none that can be read) are saved.
    std::vector<std::string> savedIdentifiers() const;
    void changed();

    std::string identifier_;
    HVToolbarDelegate* delegate_ = nullptr;
    bool allowsUserCustomization_ = false;
    bool autosavesConfiguration_ = false;
    bool visible_ = true;
    bool built_ = false;
    std::vector<YSmartPtr<HVToolbarItem>> items_;
    std::function<void()> changed_;
};
