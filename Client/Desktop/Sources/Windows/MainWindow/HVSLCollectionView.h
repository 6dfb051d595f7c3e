#pragma once
// The grid's collection view: Return and keypad Enter open the default connection, Delete and
// Forward Delete delete when the controller allows it, a right click selects the tile under the
// pointer alone before the context menu opens, and tiles of a stored group can be dragged out
// with the server list's drag payload. Its one background colour follows the appearance.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewDelegates.h"
#include "Client/Desktop/Sources/Models/UI/HVCollectionView.h"

#include <string_view>

class HVDragPasteboard;

class HVSLCollectionView : public HVCollectionView, public HVDraggingSource {
    Y_DECLARE_CLASS_NAME()
public:
    using Writer = std::function<bool(const std::vector<int64_t>& indexes, HVDragPasteboard* pasteboard)>;
    HVSLCollectionView();
    void* cast(YClassName name) const override;

    // Not retained; the key, delete and menu handling act only with one.
    void setServerDelegate(HVServerCollectionViewDelegate* delegate) { m_serverDelegate = delegate; }
    HVServerCollectionViewDelegate* serverDelegate() const { return m_serverDelegate; }
    // Writes the dragged tiles to the drag pasteboard; false refuses the drag.
    void setDragWriter(Writer writer) { m_writer = std::move(writer); }
    // Called when a drag ends, with the operation.
    void setDragEnded(std::function<void(uint64_t)> ended) { m_dragEnded = std::move(ended); }
    // The background colour again for the current appearance.
    void updateBackgroundColor();

    void keyDown(const HVEvent& event) override;
    void deleteCommand();
    // Whether a menu command applies: "delete:" when the controller can delete, "selectAll:".
    bool validateUserInterfaceItem(std::string_view action);
    // Select All (Ctrl+A, the menus' item) selects every tile, the controller hearing of it.
    bool validateAction(std::string_view selector, bool* enabled) const override;
    bool performAction(std::string_view selector, YObject* sender) override;
    // Selects the tile under the point (window points) alone, then the controller's menu.
    YSmartPtr<HVMenu> menuForEvent(const HVEvent& event);
    void rightMouseDown(const HVEvent& event) override;
    void mouseDown(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    YRect frameForItemAtIndex(int64_t index) const override;
    // The background in the colour of the appearance it is drawn in.
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

    uint64_t draggingSourceOperationMask(bool withinApplication) override;
    void draggingEnded(uint64_t operation) override;

private:
    HVServerCollectionViewDelegate* m_serverDelegate = nullptr;
    Writer m_writer;
    std::function<void(uint64_t)> m_dragEnded;
    int64_t m_pressedIndex = -1;
    bool m_dragging = false;
};
