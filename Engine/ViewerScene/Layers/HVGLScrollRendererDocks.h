#pragma once
// The four docks of the scroll renderer (left, right, bottom, top): they sit just outside the
// view's frame and slide in when the desktop is dragged past an edge, the one pulled furthest
// (the side docks winning ties); the revealed edge is kept until cleared, and a drag that ends
// there bounces it (1 left, 2 right, 3 bottom, 4 top; 0 none). Hidden while observing.

#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVGLDock;
class YBitmap;
class YGLRenderManager;
class YGLScrollRenderTree;

class HVGLScrollRendererDocks {
public:
    HVGLScrollRendererDocks();
    ~HVGLScrollRendererDocks();

    bool made() const;
    void make(YGLRenderManager* manager, bool visible);
    void drop();
    // The dock at the edge (1 to 4), or null.
    HVGLDock* dock(int32_t edge) const;
    void setVisible(bool visible);
    void setBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top);
    // Each dock just outside its side of the frame, centred along it.
    void place(YRect frame);
    // The docks slide toward what the tree's offset pulls past its edges, or back while it
    // settles; the edge revealed now, 0 for none.
    int32_t slide(const YGLScrollRenderTree& tree, bool settling);

    int32_t revealedEdge() const { return revealedEdge_; }
    // 0 clears the revealed edge; another edge counts only while none is revealed.
    void reveal(int32_t edge);

private:
    YSmartPtr<HVGLDock> docks_[4]; // left, right, bottom, top
    int32_t revealedEdge_ = 0;
};
