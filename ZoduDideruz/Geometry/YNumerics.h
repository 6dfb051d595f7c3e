#pragma once
// Numerics beside the plane geometry: the real roots of a cubic and a Gaussian weight kernel.

#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

// The real roots of a x³ + b x² + c x + d = 0 written to roots, and their number (0 to 3).
// Leading coefficients within 1e-6 of 0 drop the degree (a quadratic, a line, then no root). A
// repeated root is written once. NaN or infinite coefficients give 0.
int YSolveCubic(double roots[3], double a, double b, double c, double d);

// The (2 radius + 1)² weights of a square Gaussian kernel with σ = radius / 2, row by row:
// weight(i, j) = exp(-((i - radius) / σ)² / 2) exp(-((j - radius) / σ)² / 2), divided by their
// sum when normalize is true. Radius 0 gives the single weight 1. A negative radius, or a kernel
// too large to allocate, gives false and leaves out as it was.
bool YGaussianKernel(int32_t radius, bool normalize, YTRawArray<float>& out);
