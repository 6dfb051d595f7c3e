#pragma once
// Plane geometry on points of the GL toolkit (x and y are used; z takes part only in the
// triangle test's dot products) and on YPoint values: point in triangle and polygon, ray against
// segment, side of a line, convex hull and the intersection of two segments.
//
// Bad input never crashes: a NaN or infinite coordinate, a zero-area triangle, a zero direction or
// an index outside the point list gives false (an empty hull).

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YTRawArray.h"
#include "ZoduDideruz/GLMath/YGLVector4.h"

#include <cstdint>

// The tolerance of the polygon, hull and segment functions.
inline constexpr float kYGeometryTolerance = 1e-5f;

// Barycentric test: true when p = a + u (b - a) + v (c - a) with u >= 0, v >= 0 and u + v < 1,
// so a itself is inside and the edge from b to c outside.
bool YPointInTriangle(const YGLVector4& p, const YGLVector4& a, const YGLVector4& b, const YGLVector4& c);

// True when the ray from origin along direction meets the segment from a to b (end points
// included); a segment parallel to the ray never does.
bool YRayHitsSegment(const YGLVector4& origin, const YGLVector4& direction, const YGLVector4& a,
                     const YGLVector4& b);

// Even-odd rule with a ray from p toward +x; false with fewer than 3 vertices. An edge counts when
// its ends lie on different sides of p's height (one end at or below, one above), so a ray
// through a vertex counts that vertex once.
bool YPointInPolygon(const YGLVector4& p, const YTRawArray<YGLVector4>& vertices);
// The same on the polygon points[indices[0]], points[indices[1]], ...
bool YPointInIndexedPolygon(const YGLVector4& p, const YTRawArray<YGLVector4>& points,
                            const YTRawArray<int64_t>& indices);

// (b.x - a.x)(p.y - a.y) - (b.y - a.y)(p.x - a.x): positive when p lies to the left of the line
// from a to b with y pointing up, 0 on it.
float YSideOfLine(const YGLVector4& p, const YGLVector4& a, const YGLVector4& b);

// The indexes of the hull's corners, counter-clockwise (y up), starting with the corner that
// comes last in angle order around the pivot (the first point with the smallest y). Points on an
// edge or inside are left out, of coincident points the first one is kept; collinear input gives
// its two ends, coincident input one point. Three points or fewer give 0, 1, ..., n - 1. False
// (and an empty list) for a NaN or infinite coordinate or when memory runs out.
bool YConvexHull(const YTRawArray<YGLVector4>& points, YTRawArray<int64_t>& outIndices);

// True when the segments p1-p2 and p3-p4 meet, end points included; out (when given) receives
// the meeting point. Parallel segments (|cross product of the directions| below the tolerance)
// never meet.
bool YSegmentIntersection(YPoint p1, YPoint p2, YPoint p3, YPoint p4, YPoint* out);
