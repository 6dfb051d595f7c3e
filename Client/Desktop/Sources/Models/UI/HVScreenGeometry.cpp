/*
 * Flips rectangles and points about the main screen's height, and places window frames against the
 * flipped screen frames. Placement works in bottom-left points throughout, so a frame's top edge
 * is y + height. Without screens the height is 0 and frames come back unchanged.
 */
#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"

#include <algorithm>

double HVScreenGeometry::mainScreenHeight() const
{
    return screens_.empty() ? 0 : screens_.front().frame.y + screens_.front().frame.height;
}

YRect HVScreenGeometry::rectFromToolkit(YRect rect) const
{
    // The origin moves from the top-left to the bottom-left corner, so the height is subtracted
    // too: with a main screen 1440 high, y 640 and height 600 give 200.
    return YRect{rect.x, mainScreenHeight() - rect.y - rect.height, rect.width, rect.height};
}

YPoint HVScreenGeometry::pointFromToolkit(YPoint point) const
{
    return YPoint{point.x, mainScreenHeight() - point.y};
}

YRect HVScreenGeometry::screenFrame(size_t index) const
{
    return index < screens_.size() ? rectFromToolkit(screens_[index].frame) : YRect{};
}

YRect HVScreenGeometry::screenVisibleFrame(size_t index) const
{
    return index < screens_.size() ? rectFromToolkit(screens_[index].visibleFrame) : YRect{};
}

YRect HVScreenGeometry::constrainFrame(YRect frame) const
{
    if (screens_.empty()) return frame;
    for (size_t i = 0; i < screens_.size(); ++i)
        if (YRectsIntersect(frame, screenFrame(i))) return frame;
    // Taking the smaller height below keeps the clamp's lower bound from passing its upper one: a
    // frame 2000 high in a visible 0 to 1408 gets top 1408 and y -592.
    YRect visible = screenVisibleFrame(0);
    // The title bar (the top edge) comes into view first, then the left edge.
    double top = std::clamp(frame.y + frame.height, visible.y + std::min(frame.height, visible.height),
                            visible.y + visible.height);
    double left = std::max(visible.x, std::min(frame.x, visible.x + visible.width - frame.width));
    return YRect{left, top - frame.height, frame.width, frame.height};
}

YRect HVScreenGeometry::fitFrame(YRect frame, HVEdgeInsets around, YSize minimum) const
{
    if (screens_.empty()) return frame;
    const int index = screenIndexForFrame(frame);
    const YRect visible = screenVisibleFrame(index < 0 ? 0 : size_t(index));
    // The room the content has once the bars and borders take theirs.
    const double left = visible.x + around.left, bottom = visible.y + around.bottom;
    const double right = visible.x + visible.width - around.right;
    const double top = visible.y + visible.height - around.top;
    // The minimum is applied last, so the size may exceed the room.
    const double width = std::max(std::min(frame.width, right - left), minimum.width);
    const double height = std::max(std::min(frame.height, top - bottom), minimum.height);
    // The right and bottom edges first, so that a window too large keeps its top-left corner.
    const double x = std::max(left, std::min(frame.x, right - width));
    // With room from 4 to 1328, a frame at y 900, 600 high, has its top cut from 1500 to 1328,
    // giving y 728.
    const double frameTop = std::min(top, std::max(frame.y + frame.height, bottom + height));
    return YRect{x, frameTop - height, width, height};
}

int HVScreenGeometry::screenIndexForFrame(YRect frame) const
{
    int best = -1;
    double bestArea = 0;
    for (size_t i = 0; i < screens_.size(); ++i) {
        YRect screen = screenFrame(i);
        double width = std::min(frame.x + frame.width, screen.x + screen.width) - std::max(frame.x, screen.x);
        double height = std::min(frame.y + frame.height, screen.y + screen.height) - std::max(frame.y, screen.y);
        // Each side is tested alone, since two negative overlaps would multiply to a positive
        // area. On equal areas the earlier screen stays.
        if (width <= 0 || height <= 0 || width * height <= bestArea) continue;
        bestArea = width * height;
        best = static_cast<int>(i);
    }
    return best;
}
