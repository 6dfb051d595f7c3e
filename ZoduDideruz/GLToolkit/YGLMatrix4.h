#pragma once
// A 4x4 single-precision matrix of sixteen floats m[0] to m[15] in column order (64 bytes):
// m[4c] to m[4c + 3] form column c, so m[0] is row 0 column 0 and the translation sits in m[12],
// m[13] and m[14]; a column vector v maps to v'[r] = m[r] v.x + m[4 + r] v.y + m[8 + r] v.z +
// m[12 + r] v.w. This is also the order in which the matrix goes to the back ends and shaders.
// A default-constructed matrix is the identity. A plain value, defined here in full so that the
// drawing interface takes it without linking the toolkit; only print lives in the library.
//
// The single-axis and axis-angle rotations and the quaternion conversion turn a point the other
// way from makeEuler: makeRotationZ(a) maps (1, 0, 0) to (cos a, -sin a, 0), makeEuler(0, 0, a)
// to (cos a, sin a, 0). Each pair of converters inverts itself (toEuler inverts makeEuler,
// toQuaternion inverts setRotation).

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLQuaternion.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"
#include "RizuDuvadudova/YSize.h"

#include <cmath>
#include <cstring>
#include <type_traits>

struct YGLMatrix4 {
    float m[16];

    YGLMatrix4() { setIdentity(); }
    YGLMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
               float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }
    // The identity with its rotation block set from the quaternion.
    explicit YGLMatrix4(const YGLQuaternion& q)
    {
        setIdentity();
        setRotation(q);
    }

    static YGLMatrix4 identity() { return YGLMatrix4(); }
    // m[0] = m[5] = m[10] = m[15] = 1, every other element 0.
    void setIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    void assign(const YGLMatrix4& other) { std::memcpy(m, other.m, sizeof m); }

    // --- Matrices built from parameters (every element not named is 0).
    static YGLMatrix4 makeTranslation(float tx, float ty, float tz)
    {
        return YGLMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1);
    }
    static YGLMatrix4 makeScale(float sx, float sy, float sz) { return YGLMatrix4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1); }
    static YGLMatrix4 makeScaleTranslate(float sx, float sy, float sz, float tx, float ty, float tz)
    {
        return YGLMatrix4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, tx, ty, tz, 1);
    }
    // About the axis (x, y, z), taken as unit length.
    static YGLMatrix4 makeRotation(float angle, float x, float y, float z)
    {
        float c = float(std::cos(double(angle)));
        float s = float(std::sin(double(angle)));
        float k = 1 - c;
        return YGLMatrix4(x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0, x * y * k + z * s, y * y * k + c,
                          y * z * k - x * s, 0, x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0, 0, 0, 0, 1);
    }
    static YGLMatrix4 makeRotationX(float angle)
    {
        float c = float(std::cos(double(angle)));
        float s = float(std::sin(double(angle)));
        return YGLMatrix4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
    }
    static YGLMatrix4 makeRotationY(float angle)
    {
        float c = float(std::cos(double(angle)));
        float s = float(std::sin(double(angle)));
        return YGLMatrix4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
    }
    static YGLMatrix4 makeRotationZ(float angle)
    {
        float c = float(std::cos(double(angle)));
        float s = float(std::sin(double(angle)));
        return YGLMatrix4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }
    static YGLMatrix4 makeEuler(float ax, float ay, float az)
    {
        float cx = float(std::cos(double(ax))), sx = float(std::sin(double(ax)));
        float cy = float(std::cos(double(ay))), sy = float(std::sin(double(ay)));
        float cz = float(std::cos(double(az))), sz = float(std::sin(double(az)));
        return YGLMatrix4(cy * cz, sz * cx + sx * cz * sy, sx * sz - cx * cz * sy, 0, -sz * cy, cx * cz - sx * sy * sz,
                          sy * cx * sz + sx * cz, 0, sy, -cy * sx, cx * cy, 0, 0, 0, 0, 1);
    }
    // zn and zf are the front and back clipping distances.
    static YGLMatrix4 makePerspective(float fovy, float aspect, float zn, float zf)
    {
        float k = float(std::cos(double(fovy) / 2) / std::sin(double(fovy) / 2));
        return YGLMatrix4(k / aspect, 0, 0, 0, 0, k, 0, 0, 0, 0, (zn + zf) / (zn - zf), -1, 0, 0, 2 * zf * zn / (zn - zf), 0);
    }
    static YGLMatrix4 makeFrustum(float l, float r, float b, float t, float n, float f)
    {
        return YGLMatrix4(2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l), (t + b) / (t - b),
                          -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0);
    }
    static YGLMatrix4 makeOrtho(float l, float r, float b, float t, float n, float f)
    {
        return YGLMatrix4(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0, -(r + l) / (r - l),
                          -(t + b) / (t - b), -(f + n) / (f - n), 1);
    }

    // --- Products.
    // out = a x b: column c of out is the sum over k of b[4c + k] times column k of a. Every
    // operand is loaded before anything is stored, so out may be a or b.
    static void multiply(YGLMatrix4& out, const YGLMatrix4& a, const YGLMatrix4& b)
    {
        typedef float Column __attribute__((vector_size(16)));
        Column a0, a1, a2, a3, bc[4];
        std::memcpy(&a0, a.m, 16);
        std::memcpy(&a1, a.m + 4, 16);
        std::memcpy(&a2, a.m + 8, 16);
        std::memcpy(&a3, a.m + 12, 16);
        std::memcpy(bc, b.m, 64);
        Column r[4];
        for (int c = 0; c < 4; ++c)
            r[c] = a0 * bc[c][0] + a1 * bc[c][1] + a2 * bc[c][2] + a3 * bc[c][3];
        std::memcpy(out.m, r, 64);
    }
    static YGLMatrix4 product(const YGLMatrix4& a, const YGLMatrix4& b)
    {
        YGLMatrix4 out;
        multiply(out, a, b);
        return out;
    }
    // M = M x b
    void multiplyBy(const YGLMatrix4& b) { multiply(*this, *this, b); }
    void translate(float x, float y, float z) { multiplyBy(makeTranslation(x, y, z)); }
    void scale(float x, float y, float z) { multiplyBy(makeScale(x, y, z)); }
    void rotate(float angle, float x, float y, float z) { multiplyBy(makeRotation(angle, x, y, z)); }
    void rotateX(float angle) { multiplyBy(makeRotationX(angle)); }
    void rotateY(float angle) { multiplyBy(makeRotationY(angle)); }
    void rotateZ(float angle) { multiplyBy(makeRotationZ(angle)); }
    // M = M x V x makeTranslation(-eye), V the viewing rotation of rows side, up and -forward.
    // The side vector is not normalised, so an up vector that is not perpendicular to the view
    // direction scales the first two rows by the sine of its angle to it.
    void lookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
                float upZ)
    {
        YGLVector4 u(upX, upY, upZ, 0);
        u.normalize();
        YGLVector4 f = YGLVector4::difference(YGLVector4(centreX, centreY, centreZ, 1), YGLVector4(eyeX, eyeY, eyeZ, 1));
        f.normalize();
        YGLVector4 side = YGLVector4::cross(f, u);
        YGLVector4 u2 = YGLVector4::cross(side, f);
        YGLMatrix4 v(side.x, u2.x, -f.x, 0, side.y, u2.y, -f.y, 0, side.z, u2.z, -f.z, 0, 0, 0, 0, 1);
        multiplyBy(v);
        translate(-eyeX, -eyeY, -eyeZ);
    }
    // diag(s, s, s, 1) x M: rows 0 to 2 multiplied by s.
    void premultiplyScale(float s)
    {
        for (int i = 0; i < 16; ++i)
            if (i % 4 != 3) m[i] *= s;
    }
    // Each column divided by its four-component length.
    void normalizeColumns()
    {
        for (int c = 0; c < 4; ++c) {
            float* col = m + 4 * c;
            float l = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2] + col[3] * col[3]);
            for (int r = 0; r < 4; ++r)
                col[r] /= l;
        }
    }

    // --- Derived matrices.
    float determinant() const
    {
        float b[12];
        pairProducts(m, b);
        return determinantOf(b);
    }
    // The adjugate over the determinant. No test for a zero determinant: a singular matrix
    // gives infinite or NaN elements.
    static YGLMatrix4 inverse(const YGLMatrix4& a)
    {
        const float* s = a.m;
        float b[12];
        pairProducts(s, b);
        float det = determinantOf(b);
        float k = 1.0f / det;
        YGLMatrix4 r;
        r.m[0] = (s[5] * b[11] - s[6] * b[10] + s[7] * b[9]) * k;
        r.m[1] = (-s[1] * b[11] + s[2] * b[10] - s[3] * b[9]) * k;
        r.m[2] = (s[13] * b[5] - s[14] * b[4] + s[15] * b[3]) * k;
        r.m[3] = (-s[9] * b[5] + s[10] * b[4] - s[11] * b[3]) * k;
        r.m[4] = (-s[4] * b[11] + s[6] * b[8] - s[7] * b[7]) * k;
        r.m[5] = (s[0] * b[11] - s[2] * b[8] + s[3] * b[7]) * k;
        r.m[6] = (-s[12] * b[5] + s[14] * b[2] - s[15] * b[1]) * k;
        r.m[7] = (s[8] * b[5] - s[10] * b[2] + s[11] * b[1]) * k;
        r.m[8] = (s[4] * b[10] - s[5] * b[8] + s[7] * b[6]) * k;
        r.m[9] = (-s[0] * b[10] + s[1] * b[8] - s[3] * b[6]) * k;
        r.m[10] = (s[12] * b[4] - s[13] * b[2] + s[15] * b[0]) * k;
        r.m[11] = (-s[8] * b[4] + s[9] * b[2] - s[11] * b[0]) * k;
        r.m[12] = (-s[4] * b[9] + s[5] * b[7] - s[6] * b[6]) * k;
        r.m[13] = (s[0] * b[9] - s[1] * b[7] + s[2] * b[6]) * k;
        r.m[14] = (-s[12] * b[3] + s[13] * b[1] - s[14] * b[0]) * k;
        r.m[15] = (s[8] * b[3] - s[9] * b[1] + s[10] * b[0]) * k;
        return r;
    }
    static YGLMatrix4 transpose(const YGLMatrix4& a)
    {
        YGLMatrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.m[4 * row + c] = a.m[4 * c + row];
        return r;
    }
    // The inverse transpose of the upper 3x3 block in elements 0 to 8 (column order), nine zeros
    // when that block is singular; elements 9 to 14 are 0 and element 15 is 1.
    static YGLMatrix4 normalMatrix(const YGLMatrix4& a)
    {
        auto A = [&a](int r, int c) { return a.m[4 * c + r]; };
        float c00 = A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1);
        float c01 = A(1, 2) * A(2, 0) - A(1, 0) * A(2, 2);
        float c02 = A(1, 0) * A(2, 1) - A(1, 1) * A(2, 0);
        float det = A(0, 0) * c00 + A(0, 1) * c01 + A(0, 2) * c02;
        YGLMatrix4 r(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
        if (det == 0) return r;
        // cof(i, j) is the cofactor of A(i, j); inverse(A)(c, r) = cof(r, c) / det, so the
        // transpose of the inverse at (r, c), stored at 3c + r, is cof(r, c) / det.
        float cof[3][3] = {{c00, c01, c02},
                           {A(0, 2) * A(2, 1) - A(0, 1) * A(2, 2), A(0, 0) * A(2, 2) - A(0, 2) * A(2, 0),
                            A(0, 1) * A(2, 0) - A(0, 0) * A(2, 1)},
                           {A(0, 1) * A(1, 2) - A(0, 2) * A(1, 1), A(0, 2) * A(1, 0) - A(0, 0) * A(1, 2),
                            A(0, 0) * A(1, 1) - A(0, 1) * A(1, 0)}};
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                r.m[3 * c + row] = cof[row][c] / det;
        return r;
    }

    // --- Comparison. Element-wise float comparison: a NaN never equals anything.
    static bool equals(const YGLMatrix4& a, const YGLMatrix4& b)
    {
        for (int i = 0; i < 16; ++i)
            if (!(a.m[i] == b.m[i])) return false;
        return true;
    }
    // True when any element of a differs from the same element of b; a NaN always differs.
    static bool notEquals(const YGLMatrix4& a, const YGLMatrix4& b) { return !equals(a, b); }

    // --- Points.
    // v = M v on all four components.
    void transformVector(YGLVector4& v) const
    {
        YGLVector4 s = v;
        for (int r = 0; r < 4; ++r)
            (&v.x)[r] = m[r] * s.x + m[4 + r] * s.y + m[8 + r] * s.z + m[12 + r] * s.w;
    }
    // v = M v, then to window coordinates with the origin at (0, 0) and y not flipped; w keeps the
    // transformed value.
    void project(YGLVector4& v, YSize size) const
    {
        transformVector(v);
        v.x = float((v.x / v.w + 1) * (size.width / 2));
        v.y = float((v.y / v.w + 1) * (size.height / 2));
        v.z = (v.z / v.w + 1) / 2;
    }
    // Back from the window into the space of the inverse given as this matrix (no division by w).
    void unproject(YGLVector4& v, YSize size) const
    {
        v.x = float(2 * v.x / size.width - 1);
        v.y = float(2 * v.y / size.height - 1);
        v.z = 2 * v.z - 1;
        transformVector(v);
    }

    // --- Blends.
    static YGLMatrix4 lerp(const YGLMatrix4& a, const YGLMatrix4& b, float t)
    {
        YGLMatrix4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = a.m[i] * (1 - t) + b.m[i] * t;
        return r;
    }
    static YGLMatrix4 interpolate(const YGLMatrix4& a, const YGLMatrix4& b, const YGLAnimationCurve& curve, float t)
    {
        YGLMatrix4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = YGLAnimationCurve::evaluate(curve, a.m[i], b.m[i], t);
        return r;
    }

    // --- Rotations.
    // Elements 0-2, 4-6 and 8-10 from q, which need not be normalised; the others stay.
    void setRotation(const YGLQuaternion& q)
    {
        float k = 2 / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        float xx = q.x * q.x * k, xy = q.x * q.y * k, xz = q.x * q.z * k;
        float yy = q.y * q.y * k, yz = q.y * q.z * k, zz = q.z * q.z * k;
        float wx = q.w * q.x * k, wy = q.w * q.y * k, wz = q.w * q.z * k;
        m[0] = 1 - (yy + zz);
        m[1] = xy - wz;
        m[2] = xz + wy;
        m[4] = xy + wz;
        m[5] = 1 - (xx + zz);
        m[6] = yz - wx;
        m[8] = xz - wy;
        m[9] = yz + wx;
        m[10] = 1 - (xx + yy);
    }
    // The rotation block as a quaternion, not normalised, by the largest diagonal term.
    YGLQuaternion toQuaternion() const
    {
        float tr = m[0] + m[5] + m[10];
        if (tr > 0) return YGLQuaternion(m[9] - m[6], m[2] - m[8], m[4] - m[1], 1 + tr);
        if (m[0] > m[5] && m[0] > m[10]) return YGLQuaternion(1 + m[0] - m[5] - m[10], m[1] + m[4], m[2] + m[8], m[9] - m[6]);
        if (m[5] > m[10]) return YGLQuaternion(m[1] + m[4], 1 + m[5] - m[0] - m[10], m[6] + m[9], m[2] - m[8]);
        return YGLQuaternion(m[2] + m[8], m[6] + m[9], 1 + m[10] - m[0] - m[5], m[4] - m[1]);
    }
    // The angles of makeEuler back from its matrix.
    void toEuler(float& ax, float& ay, float& az) const
    {
        if (m[8] < 1 && m[8] > -1) {
            ax = float(std::atan2(double(-m[9]), double(m[10])));
            ay = float(std::asin(double(m[8])));
            az = float(std::atan2(double(-m[4]), double(m[0])));
        } else if (m[8] <= -1) {
            ax = float(-std::atan2(double(m[1]), double(m[5])));
            ay = -1.5707964f;
            az = 0;
        } else {
            ax = float(std::atan2(double(m[1]), double(m[5])));
            ay = 1.5707964f;
            az = 0;
        }
    }

    float scaleX() const { return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]); }
    float scaleY() const { return std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]); }
    float scaleZ() const { return std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]); }
    float translationX() const { return m[12]; }
    float translationY() const { return m[13]; }
    float translationZ() const { return m[14]; }

    // Five lines on the console: "{", one "    { %f, %f, %f, %f }" per column, "}".
    void print() const;
    void printWithPrefix(const char* prefix) const;

private:
    // The 2x2 determinants of columns 0-1 and of columns 2-3 that both the determinant and the
    // adjugate are built from.
    static void pairProducts(const float* s, float b[12])
    {
        b[0] = s[0] * s[5] - s[1] * s[4];
        b[1] = s[0] * s[6] - s[2] * s[4];
        b[2] = s[0] * s[7] - s[3] * s[4];
        b[3] = s[1] * s[6] - s[2] * s[5];
        b[4] = s[1] * s[7] - s[3] * s[5];
        b[5] = s[2] * s[7] - s[3] * s[6];
        b[6] = s[8] * s[13] - s[9] * s[12];
        b[7] = s[8] * s[14] - s[10] * s[12];
        b[8] = s[8] * s[15] - s[11] * s[12];
        b[9] = s[9] * s[14] - s[10] * s[13];
        b[10] = s[9] * s[15] - s[11] * s[13];
        b[11] = s[10] * s[15] - s[11] * s[14];
    }
    static float determinantOf(const float b[12])
    {
        return b[0] * b[11] - b[1] * b[10] + b[2] * b[9] + b[3] * b[8] - b[4] * b[7] + b[5] * b[6];
    }
};

static_assert(sizeof(YGLMatrix4) == 64 && std::is_trivially_copyable_v<YGLMatrix4>,
              "the matrix is handed to the shaders as sixteen packed floats");
