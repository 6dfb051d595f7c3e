#pragma once
// Flat content that follows a point of the 3-D scene. Joining a render manager it makes its
// origin (which the caller places in the 3-D part of the scene) and listens to it; each prepare
// pass hides it, and a reported point moves it there (x and y rounded to whole points as the
// rounding bits say) and shows it. A projection without children ignores every report, so it
// never moves or shows.

#include "ZoduDideruz/GLToolkit/YGLProjectionOrigin.h"

class YGLProjection : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kRoundX = 1;
    static constexpr int32_t kRoundY = 2;

    static YSmartPtr<YGLProjection> create(YGLRenderManager* manager);
    YGLProjection();
    ~YGLProjection() override;
    void* cast(YClassName name) const override;

    void setRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    virtual void originMoved(YGLProjectionOrigin* origin, const YGLVector4& point);
    // Makes an origin for this projection's manager and keeps it in place of any previous one.
    virtual void createOrigin();

    YGLProjectionOrigin* origin() const { return origin_.get(); }
    int32_t roundingMode = kRoundX | kRoundY;

protected:
    // The reported coordinate, rounded (halves away from zero) when the rounding bit is set.
    float rounded(float value, int32_t bit) const;
    // An origin of the projection's manager that reports to it.
    YSmartPtr<YGLProjectionOrigin> makeListenedOrigin(int32_t index);
    void releaseOrigin(YSmartPtr<YGLProjectionOrigin>& origin);
    // The transform set directly, without a transaction.
    void applyTransformNow(const YGLMatrix4& matrix);

private:
    YSmartPtr<YGLProjectionOrigin> origin_;
};
