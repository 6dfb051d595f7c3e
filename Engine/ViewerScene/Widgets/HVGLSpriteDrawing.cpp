/*
 * Tells a widget that draws its own quad whether its texture, model and effect are ready, and
 * where its rectangle lies in the current pass.
 */
#include "Engine/ViewerScene/Widgets/HVGLSpriteDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

bool HVGLCanDrawTexture(const YGLSprite* sprite)
{
    YGLTexture* texture = sprite->appliedTexture();
    YGLModel* model = sprite->appliedModel();
    YGLEffect* effect = sprite->appliedEffect();
    return texture && texture->isFilled() && model && model->vertexBuffer() && effect && effect->program();
}

YRect HVGLPassRect(const YGLSprite* sprite, YRect rect)
{
    YPoint offset = sprite->frameOffset(), origin = sprite->viewportOrigin();
    // With offset (10, 5) and origin (4, 0), a rectangle at (24, 16) moves to (30, 21).
    return YRect{rect.x + offset.x - origin.x, rect.y + offset.y - origin.y, rect.width, rect.height};
}
