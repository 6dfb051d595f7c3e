#pragma once
// A file table of the file manager: dimmed and deaf to the mouse and keys while its pane is busy,
// Tab (without modifiers) hands the keyboard to the other pane's table, and a right click
// selects the row under it (unless already selected) before the delegate's context menu opens.

#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

class HVMenu;
class HVFXTableView;

class HVFXTableViewDelegate {
public:
    virtual ~HVFXTableViewDelegate() = default;
    // tableViewContextMenu: null for no menu.
    virtual YSmartPtr<HVMenu> tableViewContextMenu(HVFXTableView* tableView) = 0;
};

class HVFXTableView : public HVTableView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTabKeyCode = 48;

    using HVTableView::HVTableView;
    void* cast(YClassName name) const override;

    bool isTableEnabled() const { return enabled_; }
    void setTableEnabled(bool enabled);
    // Not retained: both tables live as long as their window.
    void setNeighborView(HVFXTableView* neighbor) { neighbor_ = neighbor; }
    HVFXTableView* neighborView() const { return neighbor_; }
    void setContextMenuDelegate(HVFXTableViewDelegate* delegate) { menuDelegate_ = delegate; }
    // The menu a right click at that point of the window opens (the row under it selected first).
    YSmartPtr<HVMenu> menuForEvent(const HVEvent& event);

    void mouseDown(const HVEvent& event) override;
    void rightMouseDown(const HVEvent& event) override;
    void keyDown(const HVEvent& event) override;
    void keyUp(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool enabled_ = true;
    HVFXTableView* neighbor_ = nullptr;
    HVFXTableViewDelegate* menuDelegate_ = nullptr;
};
