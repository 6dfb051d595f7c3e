#pragma once
// Draws a sprite's own model (vertices in points or pixels rather than the unit quad) as
// triangles with the texture through the effect: the vertices scaled by `scale` and moved to
// (x, y) in the frame's parent, plus the frame offset the pass handed down less the viewport
// origin, under the sprite's world matrix and tree projection, with its alpha and the pixel size
// of its frame. Bars, sliders and the combobox face draw through it.

class YGLEffect;
class YGLModel;
class YGLRenderInfo;
class YGLSprite;
class YGLTexture;

void YGLDrawSpriteModel(const YGLSprite* sprite, YGLRenderInfo* info, YGLModel* model, YGLEffect* effect,
                        YGLTexture* texture, double x, double y, float scale);

// Binds the model's vertex buffer to the effect, whose program is active, and draws it as
// triangles.
void YGLDrawModelTriangles(YGLEffect* effect, YGLModel* model);
