/*
 * Gathers and drops the objects a render manager draws with. bind hands the shader repository to
 * the creators as it stands, so makeRepositories has to come first. The context's graphics
 * interface selects both the state manager and the creators whose effects are loaded. After
 * release the context and the scales remain, while the repositories and the state manager are
 * null.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerBackEnd.h"

#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kYGLRenderManagerBackEndTag = "GLRenderManager";

} // namespace

YGLRenderManagerBackEnd::YGLRenderManagerBackEnd() = default;
YGLRenderManagerBackEnd::~YGLRenderManagerBackEnd() = default;

void YGLRenderManagerBackEnd::makeRepositories()
{
    shaderRepo_ = YMake<YGLShaderRepo>();
    vertexRepo_ = YMake<YGLVertexRepo>();
}

void YGLRenderManagerBackEnd::bind(YGLContext* context, const void* owner)
{
    // The context must not be null: its params are read below whether or not a state manager was
    // found.
    context_ = context;
    stateManager_ = YGLStateManager::create(context);
    if (!stateManager_)
        YLog(kYGLRenderManagerBackEndTag, owner, kYLogLevelWarn,
             "No state manager for graphics interface %d.", context->params().graphicsAPI);
    // Every creator is made; only those of the context's interface are asked for their effects.
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t creators = factory->implementationCount(true, YGLShaderCreator::kClassName);
    for (int64_t i = 0; i < creators; ++i) {
        YSmartPtr<YGLShaderCreator> creator =
            YCast<YGLShaderCreator>(factory->createInstance(true, YGLShaderCreator::kClassName, i).get());
        if (creator && creator->graphicsAPI() == context->params().graphicsAPI)
            creator->createShaders(shaderRepo_.get());
    }
    // Plain copies taken at binding; binding again overwrites whatever setScale put there.
    scales_[0] = context->params().contentsScale;
    scales_[1] = context->params().bitmapScale;
    scales_[2] = context->params().textScale;
}

void YGLRenderManagerBackEnd::release()
{
    // Null here when bind found no state manager or never ran, and on a second release.
    if (stateManager_) stateManager_->cleanup();
    shaderRepo_ = nullptr;
    vertexRepo_ = nullptr;
    stateManager_ = nullptr;
}
