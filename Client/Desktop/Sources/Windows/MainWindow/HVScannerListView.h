#pragma once
// The sidebar's tree of scanners: an outline that routes its keys, context menu and the
// validation of its actions ("rename:", "delete:", "refresh:", "logout:") to its delegate.
// Delete and Forward Delete delete when the delegate allows it; Up and Down go to the outline
// only when the delegate lets them (it moves between the fixed items and the tree itself). A
// right click selects the row under the pointer (never the section row 0) before the menu. No
// disclosure triangles and no indentation: every row's cell spans the whole width.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVOutlineView.h"

class HVScannerListView;

class HVScannerListViewDelegate {
public:
    virtual ~HVScannerListViewDelegate() = default;
    virtual void scannerListRenameAction(HVScannerListView* sender) = 0;
    virtual void scannerListDeleteAction(HVScannerListView* sender) = 0;
    virtual void scannerListRefreshAction(HVScannerListView* sender) = 0;
    virtual void scannerListLogoutAction(HVScannerListView* sender) = 0;
    virtual bool scannerListCanDelete(HVScannerListView* sender) = 0;
    // Whether the chosen group can be renamed (F2).
    virtual bool scannerListCanRename(HVScannerListView* sender) { return (void)sender, false; }
    virtual bool scannerListShouldLogoutFromCloud(HVScannerListView* sender) = 0;
    virtual YSmartPtr<HVMenu> scannerListContextMenu(HVScannerListView* sender) = 0;
    // True lets the outline handle the key itself.
    virtual bool scannerListArrowUp() = 0;
    virtual bool scannerListArrowDown() = 0;
};

class HVScannerListView : public HVOutlineView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kDeleteKeyCode = 51;
    static constexpr int32_t kForwardDeleteKeyCode = 117;
    static constexpr int32_t kDownArrowKeyCode = 125;
    static constexpr int32_t kUpArrowKeyCode = 126;

    explicit HVScannerListView(YRect frame = {});
    void* cast(YClassName name) const override;

    // Not retained.
    void setScannerListDelegate(HVScannerListViewDelegate* delegate) { m_scannerListDelegate = delegate; }
    HVScannerListViewDelegate* scannerListDelegate() const { return m_scannerListDelegate; }

    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;
    void keyDown(const HVEvent& event) override;
    // Selects the row under the event (not the section row) and gives the delegate's menu.
    YSmartPtr<HVMenu> menuForEvent(const HVEvent& event);
    void rightMouseDown(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

protected:
    YRect cellFrame(size_t column, int64_t row) const override;

private:
    HVScannerListViewDelegate* m_scannerListDelegate = nullptr;
};
