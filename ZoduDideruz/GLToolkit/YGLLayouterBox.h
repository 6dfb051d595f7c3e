#pragma once
// The configurable base of the row and stack layouters: margins, spacing, alignment and the
// overflow switches. It places nothing itself and its box is the default box.
//
// Alignment: 0 centres the children across the layout direction; a queue puts them against the
// top margin for 4 and against the bottom one otherwise; a stack puts them against the right
// edge for 2 and against the left edge otherwise.

#include "ZoduDideruz/GLToolkit/YGLLayouter.h"

class YGLLayouterBox : public YGLLayouter {
    Y_DECLARE_CLASS_NAME()
public:
    YGLLayouterBox() = default;
    void* cast(YClassName name) const override;

    YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) override;
    void layoutChildren(YGLSceneObject* object) override;

    int32_t alignment = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    double bottomMargin = 0;
    double topMargin = 0;
    float spacing = 0;
    // Children that would end beyond the right edge are hidden by the layout instead of placed.
    bool hidesOverflow = true;
    // Set by a queue when even the minimum widths do not fit; read by the owner.
    bool overflowed = false;
};
