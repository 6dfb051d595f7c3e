#pragma once
// What the widgets that draw their bitmap somewhere else than their frame share: whether the
// sprite can draw its texture at all, and a rectangle of the sprite's parent moved into the
// coordinates its pass draws in (the frame offset handed down, less the viewport's origin).

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YRect.h"

// A loaded texture, a model with its vertex buffer and an effect with its program.
bool HVGLCanDrawTexture(const YGLSprite* sprite);
YRect HVGLPassRect(const YGLSprite* sprite, YRect rect);
