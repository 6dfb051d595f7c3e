#include "ZoduDideruz/Geometry/YPlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this share of |ab|² |ac|² the triangle's area is lost in the rounding of the float dot
// products (collinear corners), and u and v would be noise.
constexpr double kFlatTriangle = 1e-6;

bool isFinite(const YGLVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite2D(const YGLVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The z component of (a - o) x (b - o), in double so that integer-valued float input is exact.
double cross(const YGLVector4& o, const YGLVector4& a, const YGLVector4& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

bool samePlace(const YGLVector4& a, const YGLVector4& b)
{
    return a.x == b.x && a.y == b.y;
}

// One edge of the even-odd count: does the ray from p toward +x cross the edge from a to b?
bool crossesRightOf(const YGLVector4& p, const YGLVector4& a, const YGLVector4& b)
{
    if ((a.y > p.y) == (b.y > p.y)) return false;
    double x = double(a.x) + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
    return double(p.x) < x;
}

// Andrew's monotone chain over the distinct points; corners only, counter-clockwise.
bool hullCorners(const YTRawArray<YGLVector4>& points, YTRawArray<int64_t>& hull)
{
    uint64_t n = points.count;
    YTRawArray<int64_t> order;
    if (!order.resize(n) || !hull.resize(2 * n)) return false;
    for (uint64_t i = 0; i < n; ++i)
        order[i] = static_cast<int64_t>(i);
    std::sort(order.begin(), order.end(), [&points](int64_t i, int64_t j) {
        const YGLVector4& a = points[i];
        const YGLVector4& b = points[j];
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return i < j;
    });
    uint64_t distinct = 0;
    for (uint64_t i = 0; i < n; ++i)
        if (distinct == 0 || !samePlace(points[order[distinct - 1]], points[order[i]]))
            order[distinct++] = order[i];

    uint64_t size = 0;
    auto turnsLeft = [&](int64_t candidate) {
        return cross(points[hull[size - 2]], points[hull[size - 1]], points[candidate]) > 0;
    };
    for (uint64_t i = 0; i < distinct; ++i) {
        while (size >= 2 && !turnsLeft(order[i]))
            --size;
        hull[size++] = order[i];
    }
    uint64_t lowerSize = size + 1;
    for (uint64_t i = distinct - 1; i-- > 0;) {
        while (size >= lowerSize && !turnsLeft(order[i]))
            --size;
        hull[size++] = order[i];
    }
    if (distinct > 1) --size; // the chain came back to its first point
    hull.resize(size);
    return true;
}

// The corner that comes last in angle order around the pivot: the pivot's predecessor when it is
// a corner, else the left end of the bottom edge it lies on.
uint64_t lastInAngleOrder(const YTRawArray<YGLVector4>& points, const YTRawArray<int64_t>& hull,
                          const YGLVector4& pivot)
{
    uint64_t m = hull.count;
    for (uint64_t i = 0; i < m; ++i)
        if (samePlace(points[hull[i]], pivot)) return (i + m - 1) % m;
    for (uint64_t i = 0; i < m; ++i) {
        const YGLVector4& a = points[hull[i]];
        const YGLVector4& b = points[hull[(i + 1) % m]];
        if (a.y == pivot.y && b.y == pivot.y && a.x < pivot.x && pivot.x < b.x) return i;
    }
    return 0;
}

} // namespace

bool YPointInTriangle(const YGLVector4& p, const YGLVector4& a, const YGLVector4& b, const YGLVector4& c)
{
    if (!isFinite(p) || !isFinite(a) || !isFinite(b) || !isFinite(c)) return false;
    YGLVector4 ab = YGLVector4::difference(b, a);
    YGLVector4 ac = YGLVector4::difference(c, a);
    YGLVector4 ap = YGLVector4::difference(p, a);
    double aa = YGLVector4::dot(ab, ab);
    double ac2 = YGLVector4::dot(ab, ac);
    double apDot = YGLVector4::dot(ab, ap);
    double cc = YGLVector4::dot(ac, ac);
    double cp = YGLVector4::dot(ac, ap);
    double denominator = aa * cc - ac2 * ac2;
    // Zero area (or overflowing coordinates): no inside at all.
    if (!(denominator > kFlatTriangle * aa * cc) || !std::isfinite(denominator)) return false;
    double u = (cc * apDot - ac2 * cp) / denominator;
    double v = (aa * cp - ac2 * apDot) / denominator;
    return u >= 0 && v >= 0 && u + v < 1;
}

bool YRayHitsSegment(const YGLVector4& origin, const YGLVector4& direction, const YGLVector4& a,
                     const YGLVector4& b)
{
    if (!isFinite2D(origin) || !isFinite2D(direction) || !isFinite2D(a) || !isFinite2D(b)) return false;
    YGLVector4 start = YGLVector4::difference(a, origin);
    YGLVector4 s = YGLVector4::difference(b, a);
    const YGLVector4& d = direction;
    const float tol = kYGeometryTolerance;
    if (YGLVector4::squaredLength(s) < tol) {
        // A point-like segment: hit when the point lies on the ray (a ray along an axis never
        // hits one, as the two ratios cannot both be formed).
        if (d.x == 0 || d.y == 0) return false;
        float t = start.x / d.x;
        return t >= 0 && std::fabs(t - start.y / d.y) < tol;
    }
    if (std::fabs(d.x) > tol) {
        float k = d.y / d.x;
        float h = k * s.x - s.y;
        if (std::fabs(h) < tol) return false; // parallel
        float g = (start.y - k * start.x) / h;
        return g >= 0 && g <= 1 && (s.x * g + start.x) / d.x >= 0;
    }
    if (std::fabs(d.y) <= tol) return false; // no direction
    float k = d.x / d.y;
    float h = k * s.y - s.x;
    if (std::fabs(h) < tol) return false;
    float g = (start.x - k * start.y) / h;
    return g >= 0 && g <= 1 && (s.y * g + start.y) / d.y >= 0;
}

bool YPointInPolygon(const YGLVector4& p, const YTRawArray<YGLVector4>& vertices)
{
    uint64_t n = vertices.count;
    if (n < 3 || !isFinite2D(p)) return false;
    for (const YGLVector4& v : vertices)
        if (!isFinite2D(v)) return false;
    bool inside = false;
    for (uint64_t i = 0; i < n; ++i)
        if (crossesRightOf(p, vertices[i], vertices[i == 0 ? n - 1 : i - 1])) inside = !inside;
    return inside;
}

bool YPointInIndexedPolygon(const YGLVector4& p, const YTRawArray<YGLVector4>& points,
                            const YTRawArray<int64_t>& indices)
{
    uint64_t n = indices.count;
    if (n < 3 || !isFinite2D(p)) return false;
    for (int64_t index : indices)
        if (index < 0 || static_cast<uint64_t>(index) >= points.count || !isFinite2D(points[index]))
            return false;
    bool inside = false;
    for (uint64_t i = 0; i < n; ++i)
        if (crossesRightOf(p, points[indices[i]], points[indices[i == 0 ? n - 1 : i - 1]])) inside = !inside;
    return inside;
}

float YSideOfLine(const YGLVector4& p, const YGLVector4& a, const YGLVector4& b)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool YConvexHull(const YTRawArray<YGLVector4>& points, YTRawArray<int64_t>& outIndices)
{
    uint64_t n = points.count;
    uint64_t pivot = 0;
    for (uint64_t i = 0; i < n; ++i) {
        if (!isFinite2D(points[i])) {
            outIndices.resize(0);
            return false;
        }
        if (points[i].y < points[pivot].y) pivot = i;
    }
    if (n <= 3) {
        if (!outIndices.resize(n)) return false;
        for (uint64_t i = 0; i < n; ++i)
            outIndices[i] = static_cast<int64_t>(i);
        return true;
    }
    YTRawArray<int64_t> hull;
    if (!hullCorners(points, hull) || !outIndices.resize(hull.count)) {
        outIndices.resize(0);
        return false;
    }
    uint64_t start = lastInAngleOrder(points, hull, points[pivot]);
    for (uint64_t k = 0; k < hull.count; ++k)
        outIndices[k] = hull[(start + k) % hull.count];
    return true;
}

bool YSegmentIntersection(YPoint p1, YPoint p2, YPoint p3, YPoint p4, YPoint* out)
{
    for (const YPoint& p : {p1, p2, p3, p4})
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    YPoint b{p2.x - p1.x, p2.y - p1.y};
    YPoint a{p4.x - p3.x, p4.y - p3.y};
    YPoint e{p1.x - p3.x, p1.y - p3.y};
    double den = a.y * b.x - a.x * b.y;
    if (!(std::fabs(den) >= kYGeometryTolerance)) return false; // parallel
    double t = a.x * e.y - a.y * e.x;                           // the parameter on p1-p2, times den
    double s = b.x * e.y - b.y * e.x;                           // the parameter on p3-p4, times den
    // Both parameters in [0, 1], whichever way the segments turn.
    bool meet =
        den > 0 ? (s >= 0 && s <= den && t >= 0 && t <= den) : (s <= 0 && s >= den && t <= 0 && t >= den);
    if (!meet) return false;
    if (out) *out = YPoint{p1.x + b.x * (t / den), p1.y + b.y * (t / den)};
    return true;
}
