#pragma once
// The cursor role: the system's arrow and left-right resize cursors, a blank one, or a picture
// with its hot spot in points from the picture's top-left corner. A view's cursor rectangles say
// which cursor shows over which part of it; `set` shows a cursor until the pointer next crosses
// into a cursor rectangle. The toolkit half turns the kind into the system's cursor.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>
#include <vector>

enum class HVCursorKind { arrow, resizeLeftRight, blank, image };

class HVCursor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static HVCursor* arrowCursor();
    static HVCursor* resizeLeftRightCursor();
    // Shows nothing (a transparent 1 x 1 picture on AppKit).
    static HVCursor* blankCursor();
    // Straight RGBA bytes, rows from the top; the size in points may differ from the pixels' (a
    // picture of a scaled screen). Empty or short pixels give a blank cursor.
    static YSmartPtr<HVCursor> cursorWithImage(std::vector<uint8_t> rgba, int32_t pixelWidth, int32_t pixelHeight,
                                               YSize pointSize, YPoint hotSpot);

    HVCursorKind kind() const { return kind_; }
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    int32_t pixelWidth() const { return pixelWidth_; }
    int32_t pixelHeight() const { return pixelHeight_; }
    YSize pointSize() const { return pointSize_; }
    YPoint hotSpot() const { return hotSpot_; }

    // Shows this cursor now (through the back end).
    void set();

    explicit HVCursor(HVCursorKind kind) : kind_(kind) {}

private:
    HVCursorKind kind_;
    std::vector<uint8_t> rgba_;
    int32_t pixelWidth_ = 0;
    int32_t pixelHeight_ = 0;
    YSize pointSize_;
    YPoint hotSpot_;
};

// A cursor rectangle in the view's own points.
struct HVCursorRect {
    YRect rect;
    YSmartPtr<HVCursor> cursor;
};
