#pragma once
// What a scene object offers its layouter: its size, its minimum size and which sides may grow.

struct YGLLayoutBox {
    double width = 0;
    double height = 0;
    double depth = 0;
    double minimumWidth = 0;
    double minimumHeight = 0;
    double minimumDepth = 0;
    bool flexibleWidth = false;
    bool flexibleHeight = false;
    bool flexibleDepth = false;
};
