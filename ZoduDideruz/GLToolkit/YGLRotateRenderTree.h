#pragma once
// A scroll render tree that shows its content plane in perspective: a camera above the plane
// looks down at the content offset, the plane tilted by angle A (about x) and turned by angle B
// (about y). One-finger pans turn the two angles, B coasting afterwards at a constant
// deceleration; two-finger pans and zoom gestures keep the scroll tree's behaviour.
//
// Keys: 40 rotation enabled (one-finger pans rotate), 41 tilt A in radians (clamped into its
// limits), 42 turn B in radians (wrapped into 0..2 pi), 43 angular velocity (x for A, y for B).

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLBBox.h"
#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

class YGLPanEvent;

class YGLRotateRenderTree : public YGLScrollRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kRotationEnabledKey = 40;
    static constexpr int32_t kTiltAngleKey = 41;
    static constexpr int32_t kTurnAngleKey = 42;
    static constexpr int32_t kAngularVelocityKey = 43;

    static YSmartPtr<YGLRotateRenderTree> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // White background, depth testing and writes on, the depth buffer cleared too.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void prepareSubtree(YGLPrepareInfo* info) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    // The scroll step, then the angles coast.
    bool step(YSize viewSize, float dt) override;
    // Only the zoom, clamped into its limits; the offset stays.
    void setZoomScale(float zoom) override;

    // Routes pan and zoom events as the scroll tree does.
    virtual void handleScrollGesture(YGLHiLevelEvent* event);
    // The sign of a horizontal rotation for a gesture begun at the point: -1 here.
    virtual int32_t rotationDirection(YPoint start);
    virtual void applyRotationEnabled(bool enabled);

    bool isRotationEnabled() const;
    void setRotationEnabled(bool enabled);
    float tiltAngle() const;
    void setTiltAngle(float angle);
    void animateTiltAngle(float target, float duration, float delay,
                          const YGLAnimationCurve& curve = YGLAnimationCurve());
    float turnAngle() const;
    void setTurnAngle(float angle);
    void animateTurnAngle(float target, float duration, float delay,
                          const YGLAnimationCurve& curve = YGLAnimationCurve());
    YPoint angularVelocity() const;
    // Zooms and scrolls so that the box (x, y, z, width, height, depth) fills the content's view.
    void focusOnBox(const YGLBBox& box, float duration, float delay);

    // One angle coasting with velocity v falling by d per second; answers whether it moved.
    static bool coastAngle(double& angle, double& v, double d, double dt);
    // The children's matrix of the last prepare pass.
    const YGLMatrix4& childrenMatrix() const { return childrenMatrix_; }

    float minTilt = -1.39624f;
    float maxTilt = 0.959915f;
    bool clampsMinimum = true;
    bool clampsMaximum = true;
    bool coastsTilt = false;
    bool coastsTurn = true;

private:
    void applyTilt(float angle);
    void applyTurn(float angle);
    void handleRotation(YGLPanEvent* pan);
    void animateAngle(int32_t key, float from, float target, float duration, float delay,
                      const YGLAnimationCurve& curve);

    bool rotationEnabled_ = true;
    float tilt_ = 3.1415927f;
    float turn_ = 0;
    YPoint angularVelocity_;
    float tiltAtStart_ = 0;
    float turnAtStart_ = 0;
    bool rotating_ = false;
    bool passing_ = false;
    int32_t direction_ = 0;
    YGLMatrix4 childrenMatrix_;
};
