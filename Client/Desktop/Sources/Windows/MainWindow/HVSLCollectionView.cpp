#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionViewFlowLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVSLCollectionView::kClassName = "HVSLCollectionView";

HVSLCollectionView::HVSLCollectionView()
{
    setItemSize(YSize{HVSLCollectionViewFlowLayout::kItemWidth, HVSLCollectionViewFlowLayout::kItemHeight});
    updateBackgroundColor();
}

void* HVSLCollectionView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCollectionView::cast(name);
}

void HVSLCollectionView::updateBackgroundColor()
{
    setBackgroundColor(HVColor::sidebarSelectedRowColor());
}

YRect HVSLCollectionView::frameForItemAtIndex(int64_t index) const
{
    if (index < 0 || index >= numberOfItems()) return YRect{};
    if (numberOfItems() >= 4) return flowFrameForItemAtIndex(index);
    std::vector<YRect> standard;
    for (int64_t i = 0; i < numberOfItems(); ++i) standard.push_back(flowFrameForItemAtIndex(i));
    return HVSLCollectionViewFlowLayout::layoutAttributesForElements(standard)[size_t(index)];
}

void HVSLCollectionView::drawRect(HVGraphics& graphics, YRect)
{
    graphics.fillRect(bounds(), HVColor::sidebarSelectedRowColor());
}

void HVSLCollectionView::keyDown(const HVEvent& event)
{
    if (m_serverDelegate) {
        if (event.keyCode == 36 || event.keyCode == 76) return m_serverDelegate->collectionViewDefaultAction(this);
        if ((event.keyCode == 51 || event.keyCode == 117) && m_serverDelegate->collectionViewCanDelete(this))
            return deleteCommand();
    }
    HVCollectionView::keyDown(event);
}

void HVSLCollectionView::deleteCommand()
{
    if (m_serverDelegate) m_serverDelegate->collectionViewDeleteAction(this);
}

bool HVSLCollectionView::validateUserInterfaceItem(std::string_view action)
{
    if (action == "delete:") return m_serverDelegate && m_serverDelegate->collectionViewCanDelete(this);
    return action == "selectAll:";
}

bool HVSLCollectionView::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector != "selectAll:") return HVCollectionView::validateAction(selector, enabled);
    *enabled = numberOfItems() > 0;
    return true;
}

bool HVSLCollectionView::performAction(std::string_view selector, YObject* sender)
{
    if (selector != "selectAll:") return HVCollectionView::performAction(selector, sender);
    std::vector<int64_t> all;
    for (int64_t index = 0; index < numberOfItems(); ++index) all.push_back(index);
    if (all == selectionIndexes()) return true;
    setSelectionIndexes(all);
    if (delegate()) delegate()->collectionViewDidSelectItems(this, all);
    return true;
}

YSmartPtr<HVMenu> HVSLCollectionView::menuForEvent(const HVEvent& event)
{
    if (!m_serverDelegate) return nullptr;
    const int64_t index = indexOfItemAtPoint(convertPointFromWindow(event.locationInWindow));
    if (index >= 0) {
        std::vector<int64_t> before = selectionIndexes();
        setSelectionIndexes({index});
        if (before != selectionIndexes() && delegate()) delegate()->collectionViewDidSelectItems(this, {index});
    }
    return m_serverDelegate->collectionViewContextMenu(this);
}

void HVSLCollectionView::rightMouseDown(const HVEvent& event)
{
    YSmartPtr<HVSLCollectionView> keep(this);
    if (YSmartPtr<HVMenu> menu = menuForEvent(event))
        HVUIBackend::shared()->popUpContextMenu(menu.get(), this, convertPointFromWindow(event.locationInWindow));
}

void HVSLCollectionView::mouseDown(const HVEvent& event)
{
    m_dragging = false;
    m_pressedIndex = indexOfItemAtPoint(convertPointFromWindow(event.locationInWindow));
    HVCollectionView::mouseDown(event);
}

void HVSLCollectionView::mouseDragged(const HVEvent& event)
{
    if (m_dragging || m_pressedIndex < 0 || !m_writer) return HVCollectionView::mouseDragged(event);
    if (m_serverDelegate && !m_serverDelegate->collectionViewCanDrag(this)) return;
    m_dragging = true;
    // A press on a selected tile drags the whole selection; on another, that tile alone.
    std::vector<int64_t> indexes = selectionIndexes();
    if (std::find(indexes.begin(), indexes.end(), m_pressedIndex) == indexes.end()) indexes = {m_pressedIndex};
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (pasteboard && m_writer(indexes, pasteboard.get())) beginDraggingSession(this);
}

uint64_t HVSLCollectionView::draggingSourceOperationMask(bool withinApplication)
{
    // As the table's rows: every operation within the application, a copy to others.
    return withinApplication ? kHVDragOperationEvery : kHVDragOperationCopy;
}

void HVSLCollectionView::draggingEnded(uint64_t operation)
{
    m_dragging = false;
    if (m_dragEnded) m_dragEnded(operation);
}
