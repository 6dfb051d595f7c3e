#pragma once
// How the notifiers and the info panel fade: in and stay, out, or in, hold and out in one
// animation of the alpha (the in-hold-out curve), after which they hide themselves once their
// alpha is 0 and no animation of it runs.

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"

class YGLSprite;

// The curve of a show: the fade-in's and the hold's ends as 16-bit shares of the total time, cut
// toward zero. The total must be positive.
YGLAnimationCurve HVGLShowCurve(float fadeIn, float hold, float fadeOut);

void HVGLFadeIn(YGLSprite* sprite, float duration);
void HVGLFadeOut(YGLSprite* sprite, float duration);
// False, with the sprite made transparent and hidden at once, for a total time that is not
// positive (nothing to show for).
bool HVGLShowFor(YGLSprite* sprite, float fadeIn, float hold, float fadeOut);
// What their drawing does after the sprite's own: hides the sprite at alpha 0.
void HVGLHideWhenFaded(YGLSprite* sprite);
