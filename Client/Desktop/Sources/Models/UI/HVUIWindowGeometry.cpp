#include "Client/Desktop/Sources/Models/UI/HVUIWindowGeometry.h"

#include <algorithm>
#include <cmath>

double HVUIWindowGeometry::backingScaleFactor(const HVScreenGeometry& screens) const
{
    int index = screens.screenIndexForFrame(frame_);
    return index < 0 ? screens.mainScreenScale() : screens.screens()[size_t(index)].backingScaleFactor;
}

YRect HVUIWindowGeometry::centeredOn(YRect visible, double titleBar) const
{
    // The window manager's borders beside and below the window take a few points too.
    constexpr double kBorderRoom = 12;
    const double width = std::min(frame_.width, visible.width - 2 * kBorderRoom);
    const double height = std::min(frame_.height, visible.height - titleBar - kBorderRoom);
    const double x = visible.x + (visible.width - width) / 2;
    // A third of the room left above the window, two thirds below (bottom-left points).
    const double room = visible.height - titleBar - height;
    return YRect{std::floor(x), std::floor(visible.y + room * 2 / 3), width, height};
}

void HVUIWindowGeometry::resizeKeepingTop(YSize size)
{
    double top = frame_.y + frame_.height;
    frame_ = YRect{frame_.x, top - size.height, size.width, size.height};
}

bool HVUIWindowGeometry::originForPlacement(YRect placed, YPoint* origin) const
{
    if (placed.x == frame_.x && placed.y + placed.height == frame_.y + frame_.height) return false;
    *origin = YPoint{placed.x, placed.y + placed.height - frame_.height};
    return true;
}

bool HVUIWindowGeometry::isMovedIn(YRect placed) const
{
    return std::abs(placed.x - frame_.x) >= 1 || std::abs(placed.y + placed.height - frame_.y - frame_.height) >= 1;
}
