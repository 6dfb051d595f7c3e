/*
 * Translates between the drag pasteboard's terms and Qt's in both directions. Flavours and MIME
 * formats are matched through HVQtPasteboard, falling back on the name itself where no counterpart
 * exists. Operations map bit by bit for masks, and by a fixed preference where a single action is
 * wanted. The functions keep no state, so they can be called in any order.
 */
#include "Client/Desktop/Sources/Qt/HVQtDragData.h"

#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtPasteboard.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "Engine/Clipboard/HVClipboard.h"

#include <QMimeData>

std::vector<HVDragPasteboard::Flavor> HVQtDragData::flavorsOf(const QMimeData* mime)
{
    std::vector<HVDragPasteboard::Flavor> flavors;
    if (!mime) return flavors;
    for (const QString& format : mime->formats()) {
        YSmartPtr<YString> type = HVQtPasteboard::flavorForMimeType(yString(format).get());
        // Formats without a flavour are left out, so the result can be shorter than the list of
        // formats.
        if (!type) continue;
        // A MIME type with no identifier of its own keeps its name.
        if (HVClipboard::isDynamicType(type.get())) type = yString(format);
        // Text in whatever encoding the format names, as UTF-8.
        bool text = type->compareCString(HVClipboard::kUTF8TextType, kYStringEncodingUTF8) == 0;
        flavors.push_back({type, yData(text ? mime->text().toUtf8() : mime->data(format))});
    }
    return flavors;
}

// The caller owns the returned object, which is empty if no flavour could be named.
QMimeData* HVQtDragData::mimeDataOf(const std::vector<HVDragPasteboard::Flavor>& flavors)
{
    auto* mime = new QMimeData;
    for (const HVDragPasteboard::Flavor& flavor : flavors) {
        YSmartPtr<YString> type = HVQtPasteboard::mimeTypeForFlavor(flavor.type.get());
        QString name = type ? qString(type.get()) : qString(flavor.type.get());
        // A name without a slash is no MIME type: "application/hvservers" passes under its own
        // name, "com.example.no-mime-type" is dropped.
        if (!name.contains(QLatin1Char('/'))) continue;
        mime->setData(name, qBytes(flavor.data.get()));
    }
    return mime;
}

Qt::DropActions HVQtDragData::actionsFor(uint64_t mask)
{
    Qt::DropActions actions;
    if (mask & kHVDragOperationCopy) actions |= Qt::CopyAction;
    if (mask & kHVDragOperationLink) actions |= Qt::LinkAction;
    if (mask & (kHVDragOperationMove | kHVDragOperationGeneric)) actions |= Qt::MoveAction;
    return actions;
}

uint64_t HVQtDragData::operationsFor(Qt::DropActions actions)
{
    uint64_t mask = kHVDragOperationNone;
    if (actions & Qt::CopyAction) mask |= kHVDragOperationCopy;
    if (actions & Qt::LinkAction) mask |= kHVDragOperationLink;
    // Move stands for two operations, so a mask of move alone comes back from Qt as move and
    // generic.
    if (actions & Qt::MoveAction) mask |= kHVDragOperationMove | kHVDragOperationGeneric;
    return mask;
}

Qt::DropAction HVQtDragData::actionFor(uint64_t operation)
{
    // The order of the tests decides: copy with move gives copy, move with link gives move.
    if (operation & kHVDragOperationCopy) return Qt::CopyAction;
    if (operation & (kHVDragOperationMove | kHVDragOperationGeneric)) return Qt::MoveAction;
    if (operation & kHVDragOperationLink) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

uint64_t HVQtDragData::operationFor(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return kHVDragOperationCopy;
    case Qt::MoveAction: return kHVDragOperationMove;
    case Qt::LinkAction: return kHVDragOperationLink;
    default: return kHVDragOperationNone;
    }
}

QPixmap HVQtDragData::pixmapOf(const HVImage* image, double devicePixelRatio)
{
    QImage pixels = HVQtImage(image);
    if (pixels.isNull()) return QPixmap();
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const YSize points = image->size();
    // Adding 0.5 before the cut rounds to the nearest pixel: 15 points at ratio 1.5 are 22.5, so
    // 23 pixels.
    const QSize wanted(int(points.width * ratio + 0.5), int(points.height * ratio + 0.5));
    if (wanted.width() > 0 && wanted.height() > 0 && wanted != pixels.size())
        pixels = pixels.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(pixels);
    // Without the ratio Qt would take each pixel for a point and show the picture too large on a
    // dense screen.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
