/*
 * Builds the vertex and index arrays of a unit sphere and hands them to the model base class. Both
 * factories and copyWithParameter end in create, which raises small counts before build runs.
 * build writes the inner rings from top to bottom, then the upper and the lower pole vertices, and
 * the triangles find their corners by index from that order.
 */
#include "ZoduDideruz/GLToolkit/YGLSphereModel.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const YClassName YGLSphereModel::kClassName = "YGLSphereModel";

YSmartPtr<YGLSphereModel> YGLSphereModel::create(int32_t segments, int32_t rings)
{
    YSmartPtr<YGLSphereModel> sphere = YMake<YGLSphereModel>();
    // build depends on the raised counts: with two rings b would be 0 and the lower cap would
    // index a ring before the first.
    sphere->build(std::max(segments, kMinimumSegments), std::max(rings, kMinimumSegments));
    return sphere;
}

YSmartPtr<YGLSphereModel> YGLSphereModel::createWithSegments(int32_t segments) { return create(segments, segments); }

void* YGLSphereModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLModel::cast(name);
}

YSmartPtr<YGLModel> YGLSphereModel::copyWithParameter(YObject* parameter) const
{
    const YNumber* number = YCastPtr<YNumber>(parameter);
    return createWithSegments(number ? number->intValue() : kDefaultSegments);
}

namespace {

constexpr int kFloats = 8;
constexpr int kU = 6;

void appendVertex(std::vector<float>& out, double x, double y, double z, double u, double v)
{
    out.insert(out.end(), {float(x), float(y), float(z), float(x), float(y), float(z), float(u), float(v)});
}

void appendTriangle(std::vector<uint32_t>& out, int64_t a, int64_t b, int64_t c)
{
    out.insert(out.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
}

} // namespace

void YGLSphereModel::build(int32_t segments, int32_t rings)
{
    // a is the vertices in a ring, the repeated one included, and b the number of inner rings.
    // With 4 slices and 3 rings, a is 5 and b is 1: 5 ring vertices, 8 pole vertices and 24
    // indices.
    const int64_t s = segments, a = s + 1, b = rings - 2;
    const double pi = std::numbers::pi;
    std::vector<float> vertices;
    vertices.reserve(size_t(kFloats * (a * b + 2 * s)));
    for (int64_t j = 1; j <= rings - 2; ++j) {
        double theta = pi * double(j) / double(rings - 1);
        for (int64_t k = 0; k <= s; ++k) {
            double phi = 2 * pi * double(k) / double(s);
            double x = std::cos(phi) * std::sin(theta), y = std::cos(theta), z = -(std::sin(phi) * std::sin(theta));
            // The formula comes to k / s. The last vertex gets 1 outright because its angle lies
            // on atan2's jump between pi and -pi, where rounding decides between 0 and 1.
            double u = k < s ? std::atan2(std::sin(phi) * std::sin(theta), -x) / (-2 * pi) + 0.5 : 1.0;
            appendVertex(vertices, x, y, z, u, std::asin(-y) / -pi + 0.5);
        }
    }
    // One pole vertex per slice, its u halfway between the slice's two ring vertices.
    auto meanU = [&](int64_t first, int64_t k) {
        return (double(vertices[size_t((first + k) * kFloats + kU)]) +
                double(vertices[size_t((first + k + 1) * kFloats + kU)])) / 2;
    };
    for (int64_t k = 0; k < s; ++k) appendVertex(vertices, 0, 1, 0, meanU(0, k), 1);
    for (int64_t k = 0; k < s; ++k) appendVertex(vertices, 0, -1, 0, meanU((b - 1) * a, k), 0);

    std::vector<uint32_t> indices;
    indices.reserve(size_t(6 * s * b));
    for (int64_t i = 0; i + 1 < b; ++i)
        for (int64_t k = 0; k < s; ++k) {
            // The two triangles of each quad between neighbouring rings run counter-clockwise seen
            // from outside, as the caps do.
            appendTriangle(indices, i * a + k, (i + 1) * a + k + 1, i * a + k + 1);
            appendTriangle(indices, i * a + k, (i + 1) * a + k, (i + 1) * a + k + 1);
        }
    // Upper pole vertices start at a * b, lower ones s later. The lower cap swaps its two ring
    // corners to keep the winding.
    for (int64_t k = 1; k <= s; ++k) {
        appendTriangle(indices, a * b + k - 1, k - 1, k);
        appendTriangle(indices, a * b + s + k - 1, (b - 1) * a + k, (b - 1) * a + k - 1);
    }

    YGLModelSettings settings;
    settings.key = 5;
    settings.floatsPerVertex = kFloats;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kNormal] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    setSettings(settings);
    setVertices(std::move(vertices), true);
    setIndices(std::move(indices));
}
