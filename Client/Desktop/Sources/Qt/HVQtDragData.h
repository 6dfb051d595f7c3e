#pragma once
// What a drag carries between the drag pasteboard and Qt: flavours as MIME data and back (plain
// text as UTF-8 "text/plain", types HVUniformTypes knows by their MIME type, the application's
// own types such as "application/hvservers" as the MIME type they are), AppKit's drag
// operations as Qt's drop actions, and the drag's image as the pixmap under the pointer.

#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"

#include <QPixmap>
#include <Qt>

#include <cstdint>
#include <vector>

class HVImage;
class QMimeData;

class HVQtDragData {
public:
    // Every format of the MIME data that names content, in its order.
    static std::vector<HVDragPasteboard::Flavor> flavorsOf(const QMimeData* mime);
    // A new MIME data of the flavours that have a MIME type.
    static QMimeData* mimeDataOf(const std::vector<HVDragPasteboard::Flavor>& flavors);

    // Copy, Link and Move (generic: the move a drag within the application makes).
    static Qt::DropActions actionsFor(uint64_t operationMask);
    static uint64_t operationsFor(Qt::DropActions actions);
    // The one action an operation shows (the first of copy, move, link it holds).
    static Qt::DropAction actionFor(uint64_t operation);
    static uint64_t operationFor(Qt::DropAction action);

    // The image at its size in points on a screen of the pixel ratio; a null pixmap for no image
    // or one without pixels.
    static QPixmap pixmapOf(const HVImage* image, double devicePixelRatio);
};
