#pragma once
// What a render manager's next frame must draw: nothing (idle), the whole target, or only the
// area changed content covers. A redraw, a transaction that ran, an object that animates and
// continuous drawing ask for a whole frame; changed content alone (setNeedsUpdate) may stay
// inside its damage when the host keeps its target's pixels and the prepared scene is the one
// last drawn (the same signature). The manager's mutex guards it.

#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>

class YGLRenderManagerRedraw {
public:
    void setNeedsRedraw() { needsRedraw_ = true; }
    bool needsRedraw() const { return needsRedraw_; }
    void setNeedsUpdate() { needsUpdate_ = true; }
    void setContinuousRedraw(bool continuous) { continuousRedraw_ = continuous; }
    bool continuousRedraw() const { return continuousRedraw_; }
    // The last frame found nothing to draw.
    bool idle() const { return idle_; }
    // Idle, and nothing asked for since, with no transaction running.
    bool isIdle(bool transactionsRunning) const;

    // After a step of the transactions, which changed a property or not.
    void stepped(bool changedProperty);
    // A frame begins: false (idle) when nothing asks for one, else whether it is drawn whole;
    // the requests are taken.
    bool beginFrame(bool& whole);

    // A host's target that keeps its pixels: a change draws the next frame whole.
    void setKeepsTarget(bool keeps);
    bool keepsTarget() const { return keepsTarget_; }
    void setTargetOpaque(bool opaque) { targetOpaque_ = opaque; }
    bool targetOpaque() const { return targetOpaque_; }
    void addDamage(YIntRect pixels);
    void addWholeDamage() { wholeDamage_ = true; }
    // Once the frame is prepared: whether it may stay inside its damage, given the prepared
    // scene's signature (remembered for the next frame).
    bool drawsDamageOnly(bool whole, uint64_t signature);
    // The frame's damage, which starts again empty.
    YIntRect takeDamage();
    // The signature of what was drawn is no longer known (an unusable device, a target that
    // does not keep its pixels).
    void forgetDrawn() { drawnSignatureKnown_ = false; }
    void drew(bool partial, YIntRect clip);
    bool lastFrameWasPartial() const { return lastFramePartial_; }
    YIntRect lastFrameClip() const { return lastFrameClip_; }

private:
    bool needsRedraw_ = true;
    bool needsUpdate_ = false;
    bool idle_ = false;
    bool continuousRedraw_ = false;
    bool continuousThisFrame_ = false;
    bool keepsTarget_ = false;
    bool targetOpaque_ = false;
    bool wholeDamage_ = false;
    YIntRect damage_;
    uint64_t drawnSignature_ = 0;
    bool drawnSignatureKnown_ = false;
    bool lastFramePartial_ = false;
    YIntRect lastFrameClip_;
};
