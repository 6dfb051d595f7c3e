#pragma once
// What a render manager draws with: the graphics context it is bound to, the state manager of
// the context's graphics interface (none when no back end of it is registered), the shader
// repository with the effects of every shader creator of that interface, the shared models, and
// the context's three scales (contents, bitmap, text; 1 until a context brings them). The
// manager's mutex guards it.

#include "RizuDuvadudova/YSmartPtr.h"

class YGLContext;
class YGLShaderRepo;
class YGLStateManager;
class YGLVertexRepo;

class YGLRenderManagerBackEnd {
public:
    YGLRenderManagerBackEnd();
    ~YGLRenderManagerBackEnd();

    // The repositories a manager has from the start.
    void makeRepositories();
    // A second binding replaces the state manager and adds to the same repository; the log
    // line of a missing back end names the owner.
    void bind(YGLContext* context, const void* owner);
    // The back end's objects go while the context is still current, before the effects that
    // hold them are released.
    void release();

    YGLContext* context() const { return context_.get(); }
    YGLStateManager* stateManager() const { return stateManager_.get(); }
    YGLShaderRepo* shaderRepo() const { return shaderRepo_.get(); }
    YGLVertexRepo* vertexRepo() const { return vertexRepo_.get(); }
    // 0 contents, 1 bitmap, 2 text.
    float scale(int index) const { return scales_[index]; }
    void setScale(int index, float scale) { scales_[index] = scale; }

private:
    YSmartPtr<YGLContext> context_;
    YSmartPtr<YGLStateManager> stateManager_;
    YSmartPtr<YGLShaderRepo> shaderRepo_;
    YSmartPtr<YGLVertexRepo> vertexRepo_;
    float scales_[3] = {1, 1, 1};
};
