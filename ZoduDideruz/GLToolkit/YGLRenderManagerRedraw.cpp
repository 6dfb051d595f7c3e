/*
 * Collects the requests and damage that arrive between frames and turns them into one decision per
 * frame. A step is noted first, then beginFrame takes the requests, drawsDamageOnly compares the
 * prepared scene with the last one, takeDamage hands over the area and drew records the result.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerRedraw.h"

bool YGLRenderManagerRedraw::isIdle(bool transactionsRunning) const
{
    return idle_ && !needsRedraw_ && !needsUpdate_ && !continuousRedraw_ && !transactionsRunning;
}

void YGLRenderManagerRedraw::stepped(bool changedProperty)
{
    if (changedProperty) needsRedraw_ = true;
    // Latched at the step, so beginFrame does not see a later setContinuousRedraw until the next
    // step.
    continuousThisFrame_ = continuousRedraw_;
}

bool YGLRenderManagerRedraw::beginFrame(bool& whole)
{
    if (!needsRedraw_ && !needsUpdate_ && !continuousThisFrame_) {
        idle_ = true;
        return false;
    }
    whole = needsRedraw_ || continuousThisFrame_ || !keepsTarget_;
    needsRedraw_ = false;
    needsUpdate_ = false;
    idle_ = false;
    return true;
}

void YGLRenderManagerRedraw::setKeepsTarget(bool keeps)
{
    if (keeps == keepsTarget_) return;
    keepsTarget_ = keeps;
    drawnSignatureKnown_ = false;
    needsRedraw_ = true;
}

void YGLRenderManagerRedraw::addDamage(YIntRect pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0) return;
    // The union is one box: {10, 10, 5, 5} and {20, 12, 5, 5} give {10, 10, 15, 7}.
    damage_ = damage_.width > 0 && damage_.height > 0 ? YIntRectUnion(damage_, pixels) : pixels;
}

bool YGLRenderManagerRedraw::drawsDamageOnly(bool whole, uint64_t signature)
{
    // Reads wholeDamage_, so it has to run before takeDamage clears it.
    const bool partial =
        !whole && !needsRedraw_ && !wholeDamage_ && drawnSignatureKnown_ && signature == drawnSignature_;
    drawnSignature_ = signature;
    drawnSignatureKnown_ = true;
    return partial;
}

YIntRect YGLRenderManagerRedraw::takeDamage()
{
    const YIntRect clip = damage_;
    damage_ = {};
    wholeDamage_ = false;
    return clip;
}

void YGLRenderManagerRedraw::drew(bool partial, YIntRect clip)
{
    lastFramePartial_ = partial;
    lastFrameClip_ = partial ? clip : YIntRect{};
}
