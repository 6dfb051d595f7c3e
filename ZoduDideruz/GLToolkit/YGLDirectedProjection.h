#pragma once
// A projection that also turns: two more origins (indices 1 and 2) mark a direction in the 3-D
// scene, and once all three origins have reported in a pass it rotates about z so that its x axis
// points from the first direction point to the second, and moves to its base origin. With fewer
// reports, or with the two direction points on one spot (no direction), it stays hidden for that
// pass and keeps its previous transform.

#include "ZoduDideruz/GLToolkit/YGLProjection.h"

class YGLDirectedProjection : public YGLProjection {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLDirectedProjection> create(YGLRenderManager* manager);
    ~YGLDirectedProjection() override;
    void* cast(YClassName name) const override;

    void setRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void originMoved(YGLProjectionOrigin* origin, const YGLVector4& point) override;

    YGLProjectionOrigin* directionStart() const { return directionStart_.get(); }
    YGLProjectionOrigin* directionEnd() const { return directionEnd_.get(); }
    int32_t reportCount() const { return reportCount_; }

private:
    struct ViewPoint {
        float x = 0;
        float y = 0;
    };
    void turnAndPlace();

    YSmartPtr<YGLProjectionOrigin> directionStart_;
    YSmartPtr<YGLProjectionOrigin> directionEnd_;
    int32_t reportCount_ = 0;
    ViewPoint originPoint_;
    ViewPoint startPoint_;
    ViewPoint endPoint_;
};
