#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVScannerListView::kClassName = "HVScannerListView";

// Groups rename with F2 or the Edit menu; a click on the chosen one only chooses it.
HVScannerListView::HVScannerListView(YRect frame) : HVOutlineView(frame) { setEditsOnClick(false); }

void* HVScannerListView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVOutlineView::cast(name);
}

bool HVScannerListView::performAction(std::string_view selector, YObject* sender)
{
    HVScannerListViewDelegate* d = m_scannerListDelegate;
    if (!d) return HVOutlineView::performAction(selector, sender);
    YSmartPtr<HVScannerListView> keep(this);
    if (selector == "rename:")
        d->scannerListRenameAction(this);
    else if (selector == "delete:")
        d->scannerListDeleteAction(this);
    else if (selector == "refresh:")
        d->scannerListRefreshAction(this);
    else if (selector == "logout:")
        d->scannerListLogoutAction(this);
    else
        return HVOutlineView::performAction(selector, sender);
    return true;
}

bool HVScannerListView::validateAction(std::string_view selector, bool* enabled) const
{
    HVScannerListViewDelegate* d = m_scannerListDelegate;
    auto* self = const_cast<HVScannerListView*>(this);
    if (!d) return HVOutlineView::validateAction(selector, enabled);
    if (selector == "rename:" || selector == "refresh:")
        *enabled = true;
    else if (selector == "delete:")
        *enabled = d->scannerListCanDelete(self);
    else if (selector == "logout:")
        *enabled = d->scannerListShouldLogoutFromCloud(self);
    else
        return HVOutlineView::validateAction(selector, enabled);
    return true;
}

void HVScannerListView::keyDown(const HVEvent& event)
{
    YSmartPtr<HVScannerListView> keep(this);
    HVScannerListViewDelegate* d = m_scannerListDelegate;
    if (d && (event.keyCode == kDeleteKeyCode || event.keyCode == kForwardDeleteKeyCode) &&
        d->scannerListCanDelete(this)) {
        performAction("delete:", this);
        return;
    }
    // F2 renames the chosen group, as the Edit menu's Rename Group does.
    constexpr int32_t kF2KeyCode = 120;
    if (d && event.keyCode == kF2KeyCode) {
        if (d->scannerListCanRename(this)) performAction("rename:", this);
        return;
    }
    if (d && event.keyCode == kDownArrowKeyCode && !d->scannerListArrowDown()) return;
    if (d && event.keyCode == kUpArrowKeyCode && !d->scannerListArrowUp()) return;
    HVOutlineView::keyDown(event);
}

YSmartPtr<HVMenu> HVScannerListView::menuForEvent(const HVEvent& event)
{
    if (!m_scannerListDelegate) return nullptr;
    const int64_t row = rowAtPoint(convertPointFromWindow(event.locationInWindow));
    // Row 0 is the section row, which is never selected.
    if (row > 0 && row < numberOfRows()) selectRowIndexes({row}, false);
    return m_scannerListDelegate->scannerListContextMenu(this);
}

void HVScannerListView::rightMouseDown(const HVEvent& event)
{
    YSmartPtr<HVScannerListView> keep(this);
    YSmartPtr<HVMenu> menu = menuForEvent(event);
    if (menu && !menu->items().empty() && HVUIBackend::shared())
        HVUIBackend::shared()->popUpContextMenu(menu.get(), this,
                                                convertPointFromWindow(event.locationInWindow));
}

void HVScannerListView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    graphics.fillRect(bounds(), HVColor::sidebarBackgroundColor());
    HVOutlineView::drawRect(graphics, dirtyRect);
}

YRect HVScannerListView::cellFrame(size_t column, int64_t row) const
{
    YRect frame = HVTableView::cellFrame(column, row);
    if (column != 0) return frame;
    frame.x = 0;
    frame.width = bounds().width;
    return frame;
}
