#pragma once
// A view that shows a window onto taller content laid out top-down (rows of a table, lines of a
// grid), as a scroll view's clip does: the scroll offset is how far the visible top lies below
// the content's top, kept between 0 and the content height less the view's height. Subclasses
// place what meets the visible part in tile(), which runs at each layout pass and each scroll.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVScrollableView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    double scrollOffset() const { return offset_; }
    void setScrollOffset(double offset);
    // Scrolls the least that shows the content's band from top to top + height.
    void scrollBandToVisible(double top, double height);
    virtual double contentHeight() const = 0;

    void scrollWheel(const HVEvent& event) override;
    void layout() override;

protected:
    // Places the parts of the content that meet the visible band.
    virtual void tile() = 0;
    // A band of the content (top-down) in the view's bottom-left points.
    YRect viewRectForContent(double x, double top, double width, double height) const
    {
        return YRect{x, frame().height - (top - offset_) - height, width, height};
    }
    // The content position (from its top) under a point of the view.
    double contentTopAt(YPoint point) const { return frame().height - point.y + offset_; }

private:
    double clamped(double offset) const;
    double offset_ = 0;
};
