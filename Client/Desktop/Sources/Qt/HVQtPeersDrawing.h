#pragma once
// What the Qt peers share: a view's content painted over what its widget drew, in the view's
// flipped coordinates, and a role's rectangle as the widget's whole-pixel geometry.

#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtGraphics.h"

#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cmath>

inline QRect HVQtPeersRoundedRect(YRect rect)
{
    return QRect(static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
                 static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height)));
}

inline void HVQtPeersDrawView(QWidget* widget, HVView* view, const QRect& dirty)
{
    QPainter painter(widget);
    HVQtGraphics graphics(&painter, widget->height());
    YRect rect{double(dirty.x()), double(widget->height() - dirty.y() - dirty.height()), double(dirty.width()),
               double(dirty.height())};
    view->drawRect(graphics, rect);
}
