#pragma once
// A viewer renderer's screenshot: the remote desktop as drawn (the background pattern and the
// layers, without overlays) into a render target of its own and read back as an RGBA bitmap,
// flipped since the rows arrive bottom row first. The automatic size (0, 0) is the desktop at
// the view's zoom and contents scale, at most 1:1 and shrunk to the largest texture; a size
// asked for keeps the desktop's aspect. Both are bounded by the largest texture and viewport.
// Null for an empty desktop, a size or viewport below 1 × 1, or no target. The view's thread,
// with the context current, between attach and cleanup.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVGLLayerHolder;
class HVGLRendererScrolling;
class HVGLScrollRenderer;
class YBitmap;
class YGLMosaicSprite;
class YGLRenderManager;
class YGLStateManager;

class HVGLRendererCapture {
public:
    static YSmartPtr<YBitmap> capture(YGLRenderManager* manager, HVGLLayerHolder* holder,
                                      const HVGLRendererScrolling& scrolling, YIntSize requested);

private:
    static YIntSize captureSize(YGLStateManager* states, HVGLScrollRenderer* scroll, YIntSize requested,
                                YIntRect desktop);
    static void draw(YIntRect desktop, HVGLLayerHolder* holder, YGLMosaicSprite* background);
};
