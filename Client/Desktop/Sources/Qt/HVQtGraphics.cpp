#include "Client/Desktop/Sources/Qt/HVQtGraphics.h"

#include "Client/Desktop/Sources/Qt/HVQtFontSize.h"
#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

QColor qColor(HVColorValue color) { return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha); }

QRectF qRectF(YRect rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

} // namespace

void HVQtGraphics::setAntialiasing(bool on) { painter_->setRenderHint(QPainter::Antialiasing, on); }

void HVQtGraphics::fillRect(YRect rect, HVColorValue color) { painter_->fillRect(qRectF(flipped(rect)), qColor(color)); }

void HVQtGraphics::strokeRect(YRect rect, HVColorValue color, double lineWidth)
{
    QPen pen(qColor(color));
    pen.setWidthF(lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(qRectF(flipped(rect)));
}

void HVQtGraphics::strokeLine(YPoint from, YPoint to, HVColorValue color, double lineWidth)
{
    QPen pen(qColor(color));
    pen.setWidthF(lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(from.x, height_ - from.y), QPointF(to.x, height_ - to.y));
}

void HVQtGraphics::drawText(const YString* text, YRect rect, const HVTextStyle& style)
{
    QFont font = painter_->font();
    HVQtSetFontSize(font, style.fontSize);
    font.setUnderline(style.underline);
    font.setBold(style.bold);
    painter_->setFont(font);
    painter_->setPen(qColor(style.color));
    int vertical = style.wraps ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter;
    int alignment = vertical | (style.alignment == HVTextAlignment::center ? Qt::AlignHCenter
                                        : style.alignment == HVTextAlignment::right ? Qt::AlignRight : Qt::AlignLeft);
    painter_->drawText(qRectF(flipped(rect)), alignment, qString(text));
}

void HVQtGraphics::drawImage(const HVImage* image, YRect rect)
{
    QImage pixels = HVQtImage(image);
    if (!pixels.isNull()) painter_->drawImage(qRectF(flipped(rect)), pixels);
}

void HVQtGraphics::clipToRoundedRect(YRect rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(qRectF(flipped(rect)), radius, radius);
    painter_->setClipPath(path);
}

void HVQtGraphics::resetClip() { painter_->setClipping(false); }
