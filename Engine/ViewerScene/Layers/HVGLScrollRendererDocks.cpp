/*
 * Keeps four edge docks parked just outside the view frame and slides one in when the content is
 * dragged past its limits. Docks must be made before bitmaps, visibility or placement have an
 * effect, since empty slots are skipped. Placing sets the resting frames from the bitmap sizes,
 * while sliding only changes offsets relative to them. The edge that sliding returns is not stored
 * there; it is latched by a separate call.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDocks.h"

#include "Engine/ViewerScene/Widgets/HVGLDock.h"

#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

#include <algorithm>

namespace {

constexpr double kDockOverscrollSlack = 20;
constexpr double kDockRestThreshold = 0.9;

} // namespace

HVGLScrollRendererDocks::HVGLScrollRendererDocks() = default;

HVGLScrollRendererDocks::~HVGLScrollRendererDocks()
{
    drop();
}

bool HVGLScrollRendererDocks::made() const
{
    // The first slot stands for all four, because they are filled and emptied together.
    return docks_[0] != nullptr;
}

void HVGLScrollRendererDocks::make(YGLRenderManager* manager, bool visible)
{
    for (YSmartPtr<HVGLDock>& dock : docks_) {
        dock = HVGLDock::create(manager);
        dock->setVisible(visible);
    }
}

void HVGLScrollRendererDocks::drop()
{
    for (YSmartPtr<HVGLDock>& dock : docks_)
        dock = nullptr;
}

HVGLDock* HVGLScrollRendererDocks::dock(int32_t edge) const
{
    // Edges count from 1 and slots from 0; any other edge gives null, as does an edge whose dock
    // is not made.
    return edge >= 1 && edge <= 4 ? docks_[edge - 1].get() : nullptr;
}

void HVGLScrollRendererDocks::setVisible(bool visible)
{
    for (YSmartPtr<HVGLDock>& dock : docks_)
        if (dock) dock->setVisible(visible);
}

void HVGLScrollRendererDocks::setBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top)
{
    YBitmap* bitmaps[4] = {left, right, bottom, top};
    for (int i = 0; i < 4; ++i)
        if (docks_[i]) docks_[i]->setBitmap(bitmaps[i]);
}

void HVGLScrollRendererDocks::place(YRect frame)
{
    auto place = [](HVGLDock* dock, double x, double y) {
        if (!dock) return;
        YIntSize size = dock->bitmapSize();
        dock->applyFrame({x, y, double(size.width), double(size.height)});
    };
    auto size = [this](int i) { return docks_[i] ? docks_[i]->bitmapSize() : YIntSize{}; };
    YIntSize l = size(0), r = size(1), b = size(2), t = size(3);
    // With a frame at 0,0 of 800 by 600, a 40 by 100 left bitmap rests at x -40, y 250.
    place(docks_[0].get(), frame.x - double(l.width), frame.y + (frame.height - double(l.height)) / 2);
    place(docks_[1].get(), frame.x + frame.width, frame.y + (frame.height - double(r.height)) / 2);
    place(docks_[2].get(), frame.x + (frame.width - double(b.width)) / 2, frame.y - double(b.height));
    place(docks_[3].get(), frame.x + (frame.width - double(t.width)) / 2, frame.y + frame.height);
}

int32_t HVGLScrollRendererDocks::slide(const YGLScrollRenderTree& tree, bool settling)
{
    int32_t revealed = 0;
    // Targets go back to zero without a reset, and no edge is reported.
    if (settling) {
        for (YSmartPtr<HVGLDock>& dock : docks_)
            if (dock) dock->setTargetOffset({0, 0});
        return revealed;
    }
    YRect content = tree.appliedContentRect();
    YRect frame = tree.appliedFrame();
    double z = tree.appliedZoomScale();
    YPoint o = tree.appliedContentOffset();
    YPoint p = o;
    YGLScrollRenderTree::elasticOffset(p.x, false, content.x, content.width, frame.width, z);
    YGLScrollRenderTree::elasticOffset(p.y, false, content.y, content.height, frame.height, z);
    // Overscroll in view units: at dx -50 the slack of 20 leaves g = 30, so the left dock's target
    // is 30 to the right.
    double dx = z * (o.x - p.x), dy = z * (o.y - p.y);
    double e = std::max(0.0, dy - kDockOverscrollSlack);
    double f = std::max(0.0, -kDockOverscrollSlack - dy);
    double g = std::max(0.0, -kDockOverscrollSlack - dx);
    double h = std::max(0.0, dx - kDockOverscrollSlack);
    // Left, right, bottom, top; the side docks win ties.
    int32_t edge = (e > f && e > g && e > h) ? 4 : (f > g && f > h) ? 3 : (g > h) ? 1 : 2;
    YPoint targets[4] = {{g, 0}, {-h, 0}, {0, f}, {0, -e}};
    double amounts[4] = {g, h, f, e};
    for (int i = 0; i < 4; ++i) {
        HVGLDock* dock = docks_[i].get();
        if (!dock) continue;
        bool chosen = i + 1 == edge;
        if (dock->setTargetOffset(chosen ? targets[i] : YPoint{0, 0}) && chosen) revealed = edge;
        // Runs after the target is set, so an overscroll barely beyond the slack, such as 20.5,
        // still ends in a reset.
        if (amounts[i] < kDockRestThreshold) dock->resetOffset();
    }
    return revealed;
}

void HVGLScrollRendererDocks::reveal(int32_t edge)
{
    // The first edge sticks until 0 clears it: 1 then 3 keeps 1.
    if (edge == 0)
        revealedEdge_ = 0;
    else if (revealedEdge_ == 0)
        revealedEdge_ = edge;
}
