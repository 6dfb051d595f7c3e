/*
 * Paints one of a few simple shapes, chosen by comparing the view's identifier with known names at
 * each draw. A name that matches none leaves only what the base view draws.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatIconView.h"

#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatIconView::kClassName = "HVChatIconView";

HVChatIconView::HVChatIconView(const char* imageName, double side) : HVView(YRect{0, 0, side, side})
{
    setIdentifier(YStr(imageName));
}

void* HVChatIconView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatIconView::setImageName(const char* imageName)
{
    setIdentifier(YStr(imageName));
    // The shape is chosen while drawing, so a new name shows only after a redraw.
    setNeedsDisplay();
}

namespace {

// A corner radius of half the width turns a square into a circle. The clip is reset so that later
// fills are not cut to this disc.
void disc(HVGraphics& graphics, YRect rect, HVColorValue color)
{
    graphics.clipToRoundedRect(rect, rect.width / 2);
    graphics.fillRect(rect, color);
    graphics.resetClip();
}

} // namespace

void HVChatIconView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    YSmartPtr<YString> name = identifier() ? YSmartPtr<YString>(identifier()) : YString::string();
    YRect b = bounds();
    double side = std::min(b.width, b.height);
    // The largest centred square: bounds of 20 by 10 give side 10 at x 5, y 0.
    YRect square{(b.width - side) / 2, (b.height - side) / 2, side, side};
    if (name->isEqualToString(YStr("mark_online"))) {
        disc(graphics, square, HVColorValue{0.2, 0.75, 0.3, 1});
    } else if (name->isEqualToString(YStr("mark_offline"))) {
        disc(graphics, square, HVColorValue{0.6, 0.6, 0.6, 1});
    } else if (name->isEqualToString(YStr("icon_error"))) {
        disc(graphics, square, HVColorValue{1.0, 0.23, 0.19, 1});
        graphics.fillRect(YRect{square.x + side / 2 - 1, square.y + side * 0.4, 2, side * 0.4}, HVColorValue{1, 1, 1, 1});
        graphics.fillRect(YRect{square.x + side / 2 - 1, square.y + side * 0.15, 2, 2}, HVColorValue{1, 1, 1, 1});
    } else if (name->isEqualToString(YStr("icon_typing"))) {
        // Dots of a quarter side with half-dot gaps fill the width exactly: side 16 puts 4-point
        // dots at 0, 6 and 12.
        double dot = side / 4;
        for (int i = 0; i < 3; ++i)
            disc(graphics, YRect{square.x + i * (dot + dot / 2), square.y + (side - dot) / 2, dot, dot}, HVColorValue{0.5, 0.5, 0.5, 1});
    }
}
