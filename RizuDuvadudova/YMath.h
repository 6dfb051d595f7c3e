#pragma once
// The library's one entry for floating-point mathematics.

#include <cstdint>

namespace YMath {

double pow(double base, double exponent);
// -x for x < 0, else x (-0 and NaN come back unchanged).
double abs(double x);
double sqrt(double x);
double log10(double x);
double log(double x);
double exp(double x);
// Halves round away from zero.
double round(double x);
double ceil(double x);
double floor(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);
double fmod(double a, double b);

// The value brought into [min, max) by whole periods of max - min; min when the period is 0.
double wrap(double value, double min, double max);
// max when value > max, else min when value < min, else value (the maximum is tested first).
double clamp(double value, double min, double max);
// 1 above tolerance, -1 below -tolerance, else 0 (also for NaN).
int32_t compareWithTolerance(double value, double tolerance);

} // namespace YMath
