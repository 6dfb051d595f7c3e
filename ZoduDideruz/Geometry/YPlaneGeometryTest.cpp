#include "ZoduDideruz/Geometry/YPlaneGeometry.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

YGLVector4 pt(float x, float y)
{
    return YGLVector4::make(x, y, 0, 1);
}

YTRawArray<YGLVector4> pointList(std::initializer_list<YGLVector4> points)
{
    YTRawArray<YGLVector4> list(YTRawArray<YGLVector4>::kGrowable);
    for (const YGLVector4& p : points)
        list.append(p);
    return list;
}

std::vector<int64_t> hullOf(const YTRawArray<YGLVector4>& points)
{
    YTRawArray<int64_t> indices(YTRawArray<int64_t>::kGrowable);
    EXPECT_TRUE(YConvexHull(points, indices));
    return std::vector<int64_t>(indices.begin(), indices.end());
}

std::string runPython(const std::string& script, const std::string& name)
{
    const std::string path = halvane::test::testHome() + "/" + name;
    std::ofstream(path) << script;
    FILE* pipe = popen(("python3 " + path).c_str(), "r");
    if (!pipe) return "";
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    return output;
}

TEST(YPointInTriangle, CornersEdgesAndOutside)
{
    YGLVector4 a = pt(0, 0), b = pt(4, 0), c = pt(0, 4);
    EXPECT_TRUE(YPointInTriangle(a, a, b, c));
    EXPECT_FALSE(YPointInTriangle(pt(2, 2), a, b, c)); // midpoint of b and c
    EXPECT_TRUE(YPointInTriangle(pt(1, 1), a, b, c));
    EXPECT_TRUE(YPointInTriangle(pt(2, 0), a, b, c)); // on the edge from a
    EXPECT_FALSE(YPointInTriangle(pt(3, 3), a, b, c));
    EXPECT_FALSE(YPointInTriangle(pt(-0.1f, 1), a, b, c));
    EXPECT_TRUE(YPointInTriangle(pt(1, 1), a, c, b)); // either winding
}

TEST(YPointInTriangle, DegenerateTrianglesAndNaNAreNeverInside)
{
    YGLVector4 a = pt(0, 0), b = pt(4, 0), c = pt(0, 4);
    const float nan = NAN;
    for (const YGLVector4& p : {pt(0, 0), pt(1, 1), pt(2, 2), pt(1, 0)}) {
        EXPECT_FALSE(YPointInTriangle(p, a, pt(2, 2), pt(4, 4))); // collinear corners
        EXPECT_FALSE(YPointInTriangle(p, a, a, pt(3, 3)));        // two corners in one place
        EXPECT_FALSE(YPointInTriangle(p, p, p, p));               // all in one place
        EXPECT_FALSE(YPointInTriangle(p, pt(0, 0), pt(1e-3f, 1e-3f), pt(3, 3.0000001f)));
    }
    EXPECT_FALSE(YPointInTriangle(pt(nan, 1), a, b, c));
    EXPECT_FALSE(YPointInTriangle(pt(1, 1), pt(0, nan), b, c));
    EXPECT_FALSE(YPointInTriangle(pt(1, 1), a, b, YGLVector4::make(0, 4, INFINITY, 1)));
    EXPECT_FALSE(YPointInTriangle(pt(1, 1), pt(0, 0), pt(4e30f, 0), pt(0, 4e30f))); // dot products overflow
}

TEST(YRayHitsSegment, CasesOfEachBranch)
{
    struct Case {
        YGLVector4 origin, direction, a, b;
        bool hit;
    } cases[] = {
        {pt(0, 0), pt(1, 0), pt(2, -1), pt(2, 1), true},
        {pt(0, 0), pt(-1, 0), pt(2, -1), pt(2, 1), false}, // behind the ray
        {pt(0, 0), pt(1, 0), pt(2, 1), pt(2, 3), false},   // misses above
        {pt(0, 0), pt(1, 0), pt(2, 0), pt(2, 1), true},    // at an end point
        {pt(0, 0), pt(1, 0), pt(1, 0), pt(3, 0), false},   // along the ray: parallel
        {pt(0, 0), pt(0, 1), pt(-1, 2), pt(1, 2), true},   // vertical ray
        {pt(0, 0), pt(0, -1), pt(-1, 2), pt(1, 2), false},
        {pt(0, 0), pt(1, 1), pt(3, 3), pt(3, 3), true}, // a point on the ray
        {pt(0, 0), pt(1, 1), pt(3, 2), pt(3, 2), false},
        {pt(0, 0), pt(1, 0), pt(3, 0), pt(3, 0), false},  // a point, axis-parallel ray
        {pt(0, 0), pt(0, 0), pt(2, -1), pt(2, 1), false}, // no direction
        {pt(0, 0), pt(NAN, 0), pt(2, -1), pt(2, 1), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(YRayHitsSegment(c.origin, c.direction, c.a, c.b), c.hit) << "case " << i;
    }
}

TEST(YPointInPolygon, SquareDiamondAndBadInput)
{
    YTRawArray<YGLVector4> square = pointList({pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)});
    EXPECT_TRUE(YPointInPolygon(pt(0.5f, 0.5f), square));
    EXPECT_FALSE(YPointInPolygon(pt(1.5f, 0.5f), square));
    EXPECT_FALSE(YPointInPolygon(pt(-0.5f, 0.5f), square));
    EXPECT_FALSE(YPointInPolygon(pt(0.5f, 1.5f), square));

    // The ray from the middle passes through the corner (1, 0): counted once, so inside.
    YTRawArray<YGLVector4> diamond = pointList({pt(0, -1), pt(1, 0), pt(0, 1), pt(-1, 0)});
    EXPECT_TRUE(YPointInPolygon(pt(0, 0), diamond));
    EXPECT_TRUE(YPointInPolygon(pt(-0.5f, 0), diamond));
    EXPECT_FALSE(YPointInPolygon(pt(-2, 0), diamond));
    EXPECT_FALSE(YPointInPolygon(pt(0, -1.5f), diamond));

    EXPECT_FALSE(YPointInPolygon(pt(0.5f, 0.5f), pointList({pt(0, 0), pt(1, 0)})));
    EXPECT_FALSE(YPointInPolygon(pt(NAN, 0.5f), square));
    EXPECT_FALSE(YPointInPolygon(pt(0.5f, 0.5f), pointList({pt(0, 0), pt(1, NAN), pt(1, 1), pt(0, 1)})));
    // A repeated vertex (a zero-length edge) changes nothing.
    EXPECT_TRUE(
        YPointInPolygon(pt(0.5f, 0.5f), pointList({pt(0, 0), pt(1, 0), pt(1, 0), pt(1, 1), pt(0, 1)})));
}

TEST(YPointInIndexedPolygon, UsesThePointsTheIndexesName)
{
    YTRawArray<YGLVector4> points = pointList({pt(9, 9), pt(0, 1), pt(1, 1), pt(0, 0), pt(1, 0)});
    YTRawArray<int64_t> indices(YTRawArray<int64_t>::kGrowable);
    for (int64_t i : {3, 4, 2, 1})
        indices.append(i);
    EXPECT_TRUE(YPointInIndexedPolygon(pt(0.5f, 0.5f), points, indices));
    EXPECT_FALSE(YPointInIndexedPolygon(pt(1.5f, 0.5f), points, indices));
    indices[2] = 5; // outside the point list
    EXPECT_FALSE(YPointInIndexedPolygon(pt(0.5f, 0.5f), points, indices));
    indices[2] = -1;
    EXPECT_FALSE(YPointInIndexedPolygon(pt(0.5f, 0.5f), points, indices));
}

// Hand-made polygons (convex, concave, with horizontal edges and vertices at sample heights)
// against the parity of an exact winding number by Python's fractions; points on an edge are skipped.
TEST(YPointInPolygon, MatchesAnExactWindingNumberFromPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<std::vector<std::pair<int, int>>> polygons = {
        {{0, 0}, {6, 0}, {6, 6}, {0, 6}},
        {{0, 0}, {8, 0}, {8, 2}, {2, 2}, {2, 4}, {6, 4}, {6, 6}, {0, 6}},                  // a "C"
        {{3, 0}, {4, 2}, {7, 2}, {5, 4}, {6, 7}, {3, 5}, {0, 7}, {1, 4}, {-1, 2}, {2, 2}}, // a star
        {{0, 0}, {4, 3}, {8, 0}, {8, 8}, {4, 5}, {0, 8}}, // vertices at ray height
    };
    std::ostringstream script;
    script << "from fractions import Fraction as F\npolygons = [";
    for (const auto& polygon : polygons) {
        script << "[";
        for (const auto& [x, y] : polygon)
            script << "(" << x << "," << y << "),";
        script << "],";
    }
    script << R"(]
def on_edge(p, a, b):
    cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
    return cross == 0 and min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1])
def winding(p, poly):
    w = 0
    for i in range(len(poly)):
        a, b = poly[i], poly[(i + 1) % len(poly)]
        side = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        if a[1] <= p[1] < b[1] and side > 0: w += 1
        if b[1] <= p[1] < a[1] and side < 0: w -= 1
    return w
for k, poly in enumerate(polygons):
    for i in range(-5, 38):
        for j in range(-5, 38):
            p = (F(i, 4), F(j, 4))
            if any(on_edge(p, poly[n], poly[(n + 1) % len(poly)]) for n in range(len(poly))):
                continue
            print(k, i, j, winding(p, poly) % 2)
)";
    std::string output = runPython(script.str(), "polygons.py");
    std::istringstream lines(output);
    int k, i, j, inside;
    int checked = 0, insideCount = 0;
    std::vector<YTRawArray<YGLVector4>> lists;
    for (const auto& polygon : polygons) {
        lists.emplace_back(YTRawArray<YGLVector4>::kGrowable);
        for (const auto& [x, y] : polygon)
            lists.back().append(pt(float(x), float(y)));
    }
    while (lines >> k >> i >> j >> inside) {
        ASSERT_LT(size_t(k), lists.size());
        bool ours = YPointInPolygon(pt(i / 4.0f, j / 4.0f), lists[k]);
        EXPECT_EQ(ours, inside == 1) << "polygon " << k << " at (" << i / 4.0 << ", " << j / 4.0 << ")";
        ++checked;
        insideCount += inside;
    }
    EXPECT_GT(checked, 5000);
    EXPECT_GT(insideCount, 1500);
}

TEST(YSideOfLine, SignFollowsTheTurn)
{
    EXPECT_GT(YSideOfLine(pt(0, 1), pt(0, 0), pt(1, 0)), 0); // left of a line toward +x, y up
    EXPECT_LT(YSideOfLine(pt(0, -1), pt(0, 0), pt(1, 0)), 0);
    EXPECT_EQ(YSideOfLine(pt(5, 0), pt(0, 0), pt(1, 0)), 0);
    EXPECT_EQ(YSideOfLine(pt(2, 3), pt(1, 1), pt(4, 2)), 3.0f * 2 - 1.0f * 1);
}

TEST(YConvexHull, SmallListsAndCornersCounterClockwiseFromTheLastInAngleOrder)
{
    EXPECT_EQ(hullOf(pointList({})), (std::vector<int64_t>{}));
    EXPECT_EQ(hullOf(pointList({pt(5, 5)})), (std::vector<int64_t>{0}));
    EXPECT_EQ(hullOf(pointList({pt(0, 0), pt(2, 0), pt(1, 1)})), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(hullOf(pointList({pt(0, 0), pt(1, 1), pt(2, 2)})), (std::vector<int64_t>{0, 1, 2}));

    // Pivot (0, 0); angle order (1, 0), (1, 1), (0, 1): the list starts at (0, 1).
    EXPECT_EQ(hullOf(pointList({pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)})),
              (std::vector<int64_t>{3, 0, 1, 2}));
    // Inside points, points on an edge and a repeated corner are left out; the pivot (1, 0) lies
    // in the middle of the bottom edge, so (0, 0) comes last in angle order.
    EXPECT_EQ(hullOf(pointList(
                  {pt(0.5f, 0.5f), pt(2, 2), pt(0, 2), pt(1, 0), pt(0, 0), pt(2, 0), pt(2, 1), pt(2, 2)})),
              (std::vector<int64_t>{4, 5, 1, 2}));
    // Pivot (1, 0) in the middle of the bottom edge: (0, 0) is last in angle order.
    EXPECT_EQ(hullOf(pointList({pt(1, 0), pt(2, 0), pt(1, 3), pt(0, 0)})), (std::vector<int64_t>{3, 1, 2}));
}

TEST(YConvexHull, CollinearCoincidentAndNonFiniteInput)
{
    EXPECT_EQ(hullOf(pointList({pt(1, 1), pt(3, 3), pt(0, 0), pt(2, 2), pt(4, 4)})),
              (std::vector<int64_t>{4, 2}));
    EXPECT_EQ(hullOf(pointList({pt(2, 0), pt(0, 0), pt(3, 0), pt(1, 0)})), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(hullOf(pointList({pt(7, 7), pt(7, 7), pt(7, 7), pt(7, 7)})), (std::vector<int64_t>{0}));

    YTRawArray<int64_t> indices(YTRawArray<int64_t>::kGrowable);
    indices.append(42);
    EXPECT_FALSE(YConvexHull(pointList({pt(0, 0), pt(1, 0), pt(NAN, 1), pt(0, 1)}), indices));
    EXPECT_EQ(indices.count, 0u);
    EXPECT_FALSE(YConvexHull(pointList({pt(0, 0), pt(INFINITY, 0)}), indices));
}

// Random integer points (many repeated and collinear) against an exact gift-wrapping hull by
// Python: the same corners in the same order from the same start.
TEST(YConvexHull, MatchesAnExactHullFromPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string script = R"(
import math, random
random.seed(11)
def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
for case in range(150):
    n = random.randint(4, 40)
    span = random.choice([3, 6, 20, 1000])
    pts = [(random.randint(-span, span), random.randint(-span, span)) for _ in range(n)]
    first = {}
    for i, p in enumerate(pts):
        first.setdefault(p, i)
    distinct = list(first)
    start = min(distinct)
    hull = [start]
    if len(distinct) > 1:
        while True:
            cur = hull[-1]
            cand = None
            for q in distinct:
                if q == cur: continue
                if cand is None: cand = q; continue
                c = cross(cur, cand, q)
                if c < 0 or (c == 0 and math.dist(cur, q) > math.dist(cur, cand)):
                    cand = q
            if cand == start: break
            hull.append(cand)
    pivot = pts[min(range(n), key=lambda i: (pts[i][1], i))]
    others = [h for h in hull if h != pivot]
    if others:
        last = max(others, key=lambda h: math.atan2(h[1] - pivot[1], h[0] - pivot[0]))
        k = hull.index(last)
        hull = hull[k:] + hull[:k]
    print(' '.join('%d,%d' % p for p in pts), '|', ' '.join(str(first[h]) for h in hull))
)";
    std::string output = runPython(script, "hulls.py");
    std::istringstream lines(output);
    std::string line;
    int cases = 0;
    while (std::getline(lines, line)) {
        size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        std::istringstream pointText(line.substr(0, bar)), hullText(line.substr(bar + 1));
        YTRawArray<YGLVector4> points(YTRawArray<YGLVector4>::kGrowable);
        int x, y;
        char comma;
        while (pointText >> x >> comma >> y)
            points.append(pt(float(x), float(y)));
        std::vector<int64_t> expected;
        for (int64_t index; hullText >> index;)
            expected.push_back(index);
        EXPECT_EQ(hullOf(points), expected) << line;
        ++cases;
    }
    EXPECT_EQ(cases, 150);
}

TEST(YSegmentIntersection, CrossingTouchingParallelAndBadInput)
{
    YPoint at{-1, -1};
    EXPECT_TRUE(YSegmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, &at));
    EXPECT_DOUBLE_EQ(at.x, 1);
    EXPECT_DOUBLE_EQ(at.y, 1);
    EXPECT_TRUE(YSegmentIntersection({0, 2}, {2, 0}, {0, 0}, {2, 2}, nullptr));

    struct Case {
        YPoint p1, p2, p3, p4;
        bool meet;
        YPoint at;
    } cases[] = {
        {{0, 0}, {4, 0}, {1, -1}, {1, 3}, true, {1, 0}},
        {{4, 0}, {0, 0}, {1, -1}, {1, 3}, true, {1, 0}},
        // Touching at an end point counts, whichever way the segments turn.
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
        {{0, 0}, {1, 0}, {1, 1}, {1, 0}, true, {1, 0}},
        {{1, 0}, {1, 1}, {0, 0}, {1, 0}, true, {1, 0}},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}}, // would meet past the end
        {{0, 0}, {2, 2}, {0, 1}, {2, 3}, false, {}},  // parallel
        {{0, 0}, {2, 2}, {1, 1}, {3, 3}, false, {}},  // collinear overlap: parallel
        {{0, 0}, {0, 0}, {0, 0}, {1, 1}, false, {}},  // a point
        {{0, NAN}, {2, 2}, {0, 2}, {2, 0}, false, {}},
        {{0, 0}, {INFINITY, 2}, {0, 2}, {2, 0}, false, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        YPoint point{-7, -7};
        EXPECT_EQ(YSegmentIntersection(c.p1, c.p2, c.p3, c.p4, &point), c.meet) << "case " << i;
        if (c.meet) {
            EXPECT_NEAR(point.x, c.at.x, 1e-12) << "case " << i;
            EXPECT_NEAR(point.y, c.at.y, 1e-12) << "case " << i;
        } else {
            EXPECT_EQ(point.x, -7) << "case " << i; // left alone
        }
    }
}

} // namespace
