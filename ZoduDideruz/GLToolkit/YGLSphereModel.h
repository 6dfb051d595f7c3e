#pragma once
// A sphere of radius 1 about the origin in `segments` slices and `rings` rings: inner rings that
// repeat their first vertex at the seam, so that the texture wraps once, and one pole vertex per
// slice at each end, so that every cap triangle has a texture coordinate of its own. Vertices
// are position, normal (the same unit vector) and texture coordinate, eight floats.

#include "ZoduDideruz/GLToolkit/YGLModel.h"

class YGLSphereModel : public YGLModel {
    Y_DECLARE_CLASS_NAME()
public:
    // The repository's sphere when a variant key names no count.
    static constexpr int32_t kDefaultSegments = 32;
    // Fewer than three slices or rings make no closed surface: such counts are raised to three.
    static constexpr int32_t kMinimumSegments = 3;

    static YSmartPtr<YGLSphereModel> create(int32_t segments, int32_t rings);
    static YSmartPtr<YGLSphereModel> createWithSegments(int32_t segments);
    void* cast(YClassName name) const override;

    // A new sphere of n slices and n rings, n the parameter's integer when it is a number, else 32.
    YSmartPtr<YGLModel> copyWithParameter(YObject* parameter) const override;

private:
    void build(int32_t segments, int32_t rings);
};
