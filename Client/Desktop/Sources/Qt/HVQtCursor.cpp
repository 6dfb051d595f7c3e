/*
 * Converts a cursor into a QCursor and shows it over the whole application. show() keeps at most
 * one override on Qt's stack: the first cursor pushes it, later ones replace it, and null pops it.
 */
#include "Client/Desktop/Sources/Qt/HVQtCursor.h"

#include "Client/Desktop/Sources/Models/UI/HVCursor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cmath>

QCursor HVQtCursor::qCursor(const HVCursor* cursor)
{
    switch (cursor->kind()) {
    case HVCursorKind::resizeLeftRight: return QCursor(Qt::SplitHCursor);
    case HVCursorKind::blank: return QCursor(Qt::BlankCursor);
    case HVCursorKind::arrow: return QCursor(Qt::ArrowCursor);
    case HVCursorKind::image: break;
    }
    // QImage borrows these bytes, packed at four per pixel with no row padding; the pixmap gets
    // its own copy.
    QImage image(cursor->rgba().data(), cursor->pixelWidth(), cursor->pixelHeight(), cursor->pixelWidth() * 4,
                 QImage::Format_RGBA8888);
    QSize size(static_cast<int>(std::lround(cursor->pointSize().width)), static_cast<int>(std::lround(cursor->pointSize().height)));
    QPixmap pixmap = QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return QCursor(pixmap, static_cast<int>(cursor->hotSpot().x), static_cast<int>(cursor->hotSpot().y));
}

void HVQtCursor::show(const HVCursor* cursor)
{
    static bool overriding = false;
    if (!cursor) {
        if (overriding) QGuiApplication::restoreOverrideCursor();
        overriding = false;
        return;
    }
    // A second push would need a second restore, so an override already up is changed in place.
    if (overriding) {
        QGuiApplication::changeOverrideCursor(qCursor(cursor));
    } else {
        QGuiApplication::setOverrideCursor(qCursor(cursor));
        overriding = true;
    }
}
