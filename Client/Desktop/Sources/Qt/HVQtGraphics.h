#pragma once
// HVGraphics on a QPainter: the view's bottom-left points turned into the widget's top-left ones.

#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

class QPainter;

class HVQtGraphics : public HVGraphics {
public:
    HVQtGraphics(QPainter* painter, double height) : painter_(painter), height_(height) {}
    void setAntialiasing(bool on) override;
    void fillRect(YRect rect, HVColorValue color) override;
    void strokeRect(YRect rect, HVColorValue color, double lineWidth) override;
    void strokeLine(YPoint from, YPoint to, HVColorValue color, double lineWidth) override;
    void drawText(const YString* text, YRect rect, const HVTextStyle& style) override;
    void drawImage(const HVImage* image, YRect rect) override;
    void clipToRoundedRect(YRect rect, double radius) override;
    void resetClip() override;

private:
    YRect flipped(YRect rect) const { return YRect{rect.x, height_ - rect.y - rect.height, rect.width, rect.height}; }

    QPainter* painter_;
    double height_;
};
