#pragma once
// An axis-aligned box of six doubles: origin x, y, z, then width, height, depth. The all-zero box
// means that there is no box (the default). Corners and transformed boxes are worked out in single
// precision and widened back. A plain value.

#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include <algorithm>

struct YGLBBox {
    double x = 0;
    double y = 0;
    double z = 0;
    double width = 0;
    double height = 0;
    double depth = 0;

    constexpr YGLBBox() = default;
    constexpr YGLBBox(double x, double y, double z, double width, double height, double depth)
        : x(x), y(y), z(z), width(width), height(height), depth(depth)
    {
    }

    constexpr bool isZero() const { return x == 0 && y == 0 && z == 0 && width == 0 && height == 0 && depth == 0; }

    // Grows this box to the smallest one holding both; an empty side takes the other as it is.
    void unite(const YGLBBox& other)
    {
        if (other.isZero()) return;
        if (isZero()) {
            *this = other;
            return;
        }
        double nx = std::min(x, other.x), ny = std::min(y, other.y), nz = std::min(z, other.z);
        double ex = std::max(x + width, other.x + other.width);
        double ey = std::max(y + height, other.y + other.height);
        double ez = std::max(z + depth, other.z + other.depth);
        *this = YGLBBox(nx, ny, nz, ex - nx, ey - ny, ez - nz);
    }

    // The eight corners (w = 1): the four of the front face counter-clockwise from the origin,
    // then the same four at z + depth.
    void corners(YGLVector4 out[8]) const
    {
        float x0 = float(x), y0 = float(y), z0 = float(z);
        float x1 = float(x + width), y1 = float(y + height), z1 = float(z + depth);
        out[0] = YGLVector4(x0, y0, z0, 1);
        out[1] = YGLVector4(x1, y0, z0, 1);
        out[2] = YGLVector4(x1, y1, z0, 1);
        out[3] = YGLVector4(x0, y1, z0, 1);
        out[4] = YGLVector4(x0, y0, z1, 1);
        out[5] = YGLVector4(x1, y0, z1, 1);
        out[6] = YGLVector4(x1, y1, z1, 1);
        out[7] = YGLVector4(x0, y1, z1, 1);
    }

    // The box spanned by the per-axis minimum and maximum of the eight points.
    void setFromPoints(const YGLVector4 points[8])
    {
        float lo[3] = {points[0].x, points[0].y, points[0].z};
        float hi[3] = {points[0].x, points[0].y, points[0].z};
        for (int i = 1; i < 8; ++i) {
            const float p[3] = {points[i].x, points[i].y, points[i].z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        *this = YGLBBox(lo[0], lo[1], lo[2], hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    }

    // The axis-aligned box around the corners mapped by the matrix, so a rotated box grows.
    void transform(const YGLMatrix4& matrix)
    {
        YGLVector4 points[8];
        corners(points);
        for (YGLVector4& p : points)
            matrix.transformVector(p);
        setFromPoints(points);
    }
};
