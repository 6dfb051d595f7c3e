#pragma once
// What a drag carries between the drag pasteboard and Qt: flavours as MIME data and back (plain
// text as UTF-8 "text/plain", types HVUniformTypes knows by their MIME type, the application's
// own types such as "application/hvservers" as the MIME type they are), and AppKit's drag
// operations as Qt's drop actions.

#include "Client/Desktop/Sources/UI/HVDragPasteboard.h"

#include <Qt>

#include <cstdint>
#include <vector>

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
};
