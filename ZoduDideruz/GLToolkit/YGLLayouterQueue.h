#pragma once
// Places the visible children side by side along x from the left margin, spacing apart. Flexible
// widths share the room left over (never less than nothing). When even the minimum widths do not
// fit, the room the object keeps for an overflow item is taken off, `overflowed` is set and the
// trailing children are left out of the sums until the rest fit; children that then end past the
// right edge are hidden by the layout when `hidesOverflow` is set, else placed anyway.

#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"

class YGLLayouterQueue : public YGLLayouterBox {
    Y_DECLARE_CLASS_NAME()
public:
    YGLLayouterQueue() = default;
    void* cast(YClassName name) const override;

    YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) override;
    void layoutChildren(YGLSceneObject* object) override;

private:
    struct Totals {
        double minimum = 0;
        double preferred = 0;
        int64_t flexible = 0;
    };
    static void add(Totals& totals, const YGLLayoutBox& box, double sign);
    double childWidth(const YGLLayoutBox& box, bool overflow, double available, double flexWidth,
                      Totals& totals) const;
    double childY(double height, double availableHeight) const;
};
