/*
 * Forwards elementary functions to the C++ standard library and adds three range helpers built on
 * plain comparisons. No function keeps state, so calls are independent of each other.
 */
#include "RizuDuvadudova/YMath.h"

#include <cmath>

double YMath::pow(double base, double exponent) { return std::pow(base, exponent); }
double YMath::abs(double x) { return x < 0 ? -x : x; }
double YMath::sqrt(double x) { return std::sqrt(x); }
double YMath::log10(double x) { return std::log10(x); }
double YMath::log(double x) { return std::log(x); }
double YMath::exp(double x) { return std::exp(x); }
double YMath::round(double x) { return std::round(x); }
double YMath::ceil(double x) { return std::ceil(x); }
double YMath::floor(double x) { return std::floor(x); }
double YMath::sin(double x) { return std::sin(x); }
double YMath::cos(double x) { return std::cos(x); }
double YMath::tan(double x) { return std::tan(x); }
double YMath::asin(double x) { return std::asin(x); }
double YMath::acos(double x) { return std::acos(x); }
double YMath::atan2(double y, double x) { return std::atan2(y, x); }
double YMath::fmod(double a, double b) { return std::fmod(a, b); }

double YMath::wrap(double value, double min, double max)
{
    double range = max - min;
    // A zero period would make fmod return NaN.
    if (range == 0) return min;
    double wrapped = std::fmod(value - min, range) + min;
    // fmod keeps the sign of its dividend, so a value below min is still below it here: -10 in
    // 0..360 stays -10, and one more period gives 350.
    if (wrapped < min) wrapped += range;
    return wrapped;
}

double YMath::clamp(double value, double min, double max)
{
    // Both comparisons are false for a NaN value, which therefore comes back as NaN.
    if (value > max) return max;
    if (min > value) return min;
    return value;
}

int32_t YMath::compareWithTolerance(double value, double tolerance)
{
    if (value > tolerance) return 1;
    if (value < -tolerance) return -1;
    return 0;
}
