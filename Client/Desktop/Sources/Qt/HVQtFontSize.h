#pragma once
// The layouts count a point of text as a point of the screen, which is one of Qt's device-
// independent pixels: a font of 12 points there is a font 12 pixels high here, at every dpi
// (Qt scales its pixels to the screen). Qt's own points are 1/72 inch, a third larger at 96 dpi,
// and would make fixed-width labels clip.

#include <QFont>

#include <algorithm>
#include <cmath>

inline void HVQtSetFontSize(QFont& font, double points)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
}
