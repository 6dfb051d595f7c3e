#pragma once
// Cursors on Qt: the role's kinds as Qt's shapes, a picture as a pixmap cursor of its size in
// points, and the cursor shown over the whole application while the pointer is in a cursor
// rectangle (an override cursor, given back when it leaves).

#include <QCursor>

class HVCursor;

class HVQtCursor {
public:
    static QCursor qCursor(const HVCursor* cursor);
    // Null restores the widgets' own cursors.
    static void show(const HVCursor* cursor);
};
