#pragma once
// The render manager's copy-on-write lists: a scene object's children (property 1) and the
// renderers holder's render trees (property 3) change by submitting a new list made from the
// newest pending one (else the applied one) with the change; the renderers' pending list is
// changed in place while one waits. What the manager's mutex guards, under it.

#include <cstdint>

class YArray;
class YGLRenderManager;
class YGLSceneObject;

class YGLRenderManagerLists {
public:
    enum Operation { kAdd, kAddAll, kRemove, kRemoveAll };
    static constexpr int32_t kChildrenKey = 1;
    static constexpr int32_t kRenderersKey = 3;

    // False when nothing was taken (a stopped manager, no parent or holder).
    static bool changeChildren(YGLRenderManager& manager, YGLSceneObject* parent, YGLSceneObject* child,
                               const YArray* more, Operation operation);
    static bool changeRenderers(YGLRenderManager& manager, YGLSceneObject* tree, Operation operation);
};
