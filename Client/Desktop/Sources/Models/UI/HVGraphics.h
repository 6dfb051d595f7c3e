#pragma once
// What a view's drawRect draws with: a few filled and stroked shapes and text, in the view's own
// points (bottom-left origin). The toolkit half paints them; the recording fake keeps them as a
// list a test can read.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YString.h"

class HVImage;

enum class HVTextAlignment { left, center, right };

struct HVTextStyle {
    double fontSize = 13;
    HVColorValue color;
    HVTextAlignment alignment = HVTextAlignment::left;
    bool underline = false;
    bool bold = false;
    // A label's text wrapped at word breaks into as many lines as its width needs, from its top.
    bool wraps = false;
    // A one-line label too long for its width ends in an ellipsis (while it is not being edited).
    bool truncatesTail = false;
};

class HVGraphics {
public:
    virtual ~HVGraphics() = default;
    virtual void setAntialiasing(bool on) = 0;
    virtual void fillRect(YRect rect, HVColorValue color) = 0;
    virtual void strokeRect(YRect rect, HVColorValue color, double lineWidth) = 0;
    virtual void strokeLine(YPoint from, YPoint to, HVColorValue color, double lineWidth) = 0;
    virtual void drawText(const YString* text, YRect rect, const HVTextStyle& style) = 0;
    // The image scaled into the rectangle, upright.
    virtual void drawImage(const HVImage* image, YRect rect) = 0;
    // A vertical gradient from the top colour to the bottom one, one row per point from the top,
    // each row the colour at its middle.
    void fillVerticalGradient(YRect rect, HVColorValue top, HVColorValue bottom)
    {
        const int rows = static_cast<int>(rect.height);
        for (int row = 0; row < rows; ++row)
            fillRect(YRect{rect.x, rect.y + rect.height - row - 1, rect.width, 1}, top.blended(bottom, (row + 0.5) / rows));
    }
    // Later drawing shows only inside the rectangle with rounded corners, until resetClip.
    virtual void clipToRoundedRect(YRect rect, double radius)
    {
        (void)rect;
        (void)radius;
    }
    virtual void resetClip() {}
};
