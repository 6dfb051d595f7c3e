#pragma once
// An image role's pixels as a QImage (a copy, so the bitmap may change or go after).

#include <QImage>

class HVImage;

// A null QImage for no image.
QImage HVQtImage(const HVImage* image);
