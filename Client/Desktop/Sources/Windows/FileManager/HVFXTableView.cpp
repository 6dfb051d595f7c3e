/*
 * Filters the table's input through one enabled flag and adds a context menu and a Tab target.
 * While the flag is off, mouse and key events stop here; otherwise they go on to HVTableView,
 * apart from the right click and plain Tab, which are handled here.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableView.h"

#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <algorithm>

const YClassName HVFXTableView::kClassName = "HVFXTableView";

void* HVFXTableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableView::cast(name);
}

void HVFXTableView::setTableEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay();
}

YSmartPtr<HVMenu> HVFXTableView::menuForEvent(const HVEvent& event)
{
    if (!menuDelegate_) return nullptr;
    const int64_t row = rowAtPoint(convertPointFromWindow(event.locationInWindow));
    // A click below the rows keeps the selection, and so does one on a selected row, so the menu
    // can act on several rows.
    if (row >= 0 && !isRowSelected(row)) {
        selectRowIndexes({row}, false);
    }
    return menuDelegate_->tableViewContextMenu(this);
}

void HVFXTableView::mouseDown(const HVEvent& event)
{
    if (enabled_) HVTableView::mouseDown(event);
}

void HVFXTableView::rightMouseDown(const HVEvent& event)
{
    if (!enabled_) return;
    // Holds the table while the menu is open, in case a chosen command releases it.
    YSmartPtr<HVFXTableView> keep(this);
    if (YSmartPtr<HVMenu> menu = menuForEvent(event)) HVMenu::popUpContextMenu(menu.get(), event, this);
}

void HVFXTableView::keyDown(const HVEvent& event)
{
    if (!enabled_) return;
    if (event.keyCode == kTabKeyCode && (event.modifierFlags & 0xffff0000u) == 0) {
        if (neighbor_ && window()) window()->makeFirstResponder(neighbor_);
        // Tab ends here even without a neighbour; the base class does not see it.
        return;
    }
    HVTableView::keyDown(event);
}

void HVFXTableView::keyUp(const HVEvent& event)
{
    if (enabled_) HVTableView::keyUp(event);
}

void HVFXTableView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVTableView::drawRect(graphics, dirtyRect);
    // A busy pane's table shows through a veil, as the layer's opacity of 0.3 would show it.
    if (!enabled_) graphics.fillRect(YRect{0, 0, frame().width, frame().height}, HVColorValue{0.5, 0.5, 0.5, 0.35});
}
