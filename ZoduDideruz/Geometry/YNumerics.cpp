/*
 * Solves cubics by picking a solver from the leading coefficients, and fills square Gaussian
 * kernels. The solvers write unsorted roots into a local array, from which YSolveCubic copies the
 * finite ones.
 */
#include "ZoduDideruz/Geometry/YNumerics.h"

#include <cmath>
#include <numbers>

namespace {

// An absolute threshold, used both for coefficients and for discriminants; it does not scale with
// the equation.
constexpr double kEpsilon = 1e-6;

// The real cube root, sign kept.
double cubeRoot(double x)
{
    // pow gives NaN for a negative base with a fractional exponent, hence the detour through the
    // absolute value.
    return std::copysign(std::pow(std::fabs(x), 1.0 / 3.0), x);
}

int solveLinear(double roots[3], double c, double d)
{
    if (std::fabs(c) <= kEpsilon) return 0;
    roots[0] = -d / c;
    return 1;
}

// Needs b away from 0, which YSolveCubic checks first. A discriminant within the threshold of 0
// counts as a double root.
int solveQuadratic(double roots[3], double b, double c, double d)
{
    double delta = c * c - 4 * b * d;
    if (delta <= -kEpsilon) return 0;
    if (delta > kEpsilon) {
        double root = std::sqrt(delta);
        roots[0] = (-c - root) / (2 * b);
        roots[1] = (root - c) / (2 * b);
        return 2;
    }
    roots[0] = -c / (2 * b);
    return 1;
}

// Cardano on the depressed cubic t³ + p t + q = 0, x = t - B / 3.
int solveNormalisedCubic(double roots[3], double a, double b, double c, double d)
{
    double B = b / a;
    double C = c / a;
    double p = C - B * B / 3;
    double q = (-9 * C + 2 * B * B) * B / 27 + d / a;
    double delta = 4 * p * p * p / 27 + q * q;
    double shift = -B / 3;
    if (delta > kEpsilon) {
        double s = std::sqrt(delta);
        // For 2x³ - 16 = 0, q = -8 and s = 8, so the cube roots are 2 and 0 and the root is 2.
        roots[0] = shift + cubeRoot((s - q) / 2) + cubeRoot((-q - s) / 2);
        return 1;
    }
    if (delta < -kEpsilon) {
        // Here p < 0. Rounding can carry the cosine a hair past ±1, where acos has no answer.
        double r = 2 * std::sqrt(-p / 3);
        double cosine = std::sqrt(-27 / (p * p * p)) * q * -0.5;
        double phi = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
        // For roots 1, 2, 3: p = -1, q = 0, phi = π/2 and shift = 2, which gives 3, 1, 2 in that
        // order.
        for (int k = 0; k < 3; ++k)
            roots[k] = r * std::cos(phi / 3 + k * 2 * std::numbers::pi / 3) + shift;
        return 3;
    }
    // A double root (f != 0) beside a simple one, or a triple root (f = 0), written once.
    double f = q < 0 ? cubeRoot(-q / 2) : -cubeRoot(q / 2);
    // For (x - 1)²(x - 2), q = -2/27, f = 1/3 and shift = 4/3: the simple root is 2, the double
    // one 1.
    roots[0] = 2 * f + shift;
    roots[1] = shift - f;
    return roots[0] == roots[1] ? 1 : 2;
}

} // namespace

int YSolveCubic(double roots[3], double a, double b, double c, double d)
{
    if (!roots || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return 0;
    double found[3];
    int count;
    if (std::fabs(a) > kEpsilon)
        count = solveNormalisedCubic(found, a, b, c, d);
    else if (std::fabs(b) <= kEpsilon)
        count = solveLinear(found, c, d);
    else
        count = solveQuadratic(found, b, c, d);
    // Extreme coefficient ratios can overflow; such a root is no answer.
    int written = 0;
    // Closes the gaps left by dropped roots; entries of roots past the returned count are not
    // written.
    for (int i = 0; i < count; ++i)
        if (std::isfinite(found[i])) roots[written++] = found[i];
    return written;
}

bool YGaussianKernel(int32_t radius, bool normalize, YTRawArray<float>& out)
{
    if (radius < 0) return false;
    if (radius == 0) {
        if (!out.resize(1)) return false;
        out[0] = 1.0f;
        return true;
    }
    // Widened before doubling: the largest radius gives n = 2³² - 1, whose square still fits in 64
    // bits.
    uint64_t n = 2 * static_cast<uint64_t>(radius) + 1;
    if (!out.resize(n * n)) return false;
    double sigma = 0.5 * radius;
    float sum = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // Radius 1 has sigma 0.5, so di runs over -2, 0, 2. Radius 0 would divide by zero here and
        // has returned already.
        double di = (static_cast<double>(i) - radius) / sigma;
        for (uint64_t j = 0; j < n; ++j) {
            double dj = (static_cast<double>(j) - radius) / sigma;
            float weight = static_cast<float>(std::exp(-0.5 * di * di) * std::exp(-0.5 * dj * dj));
            out[i * n + j] = weight;
            sum += weight;
        }
    }
    // The middle weight is exp(0) = 1 and none is negative, so the sum is never 0.
    if (normalize)
        for (float& weight : out)
            weight /= sum;
    return true;
}
