/*
 * Keeps one process-wide list of pictures with their finished icons, ordered by last use. A lookup
 * compares hashes first and pixels second; a hit moves to the front, and a miss builds a normal
 * and a faded pixmap and may push out the last entry.
 */
#include "Client/Desktop/Sources/Qt/HVQtSegmentIcons.h"

#include <QHashFunctions>
#include <QPixmap>

#include <algorithm>
#include <list>

namespace {

struct SegmentIcon {
    size_t hash;
    QImage picture;
    QIcon icon;
};

// Most recently used first. Never destroyed: its pixmaps may outlive the application object.
std::list<SegmentIcon>& segmentIcons()
{
    static auto* icons = new std::list<SegmentIcon>;
    return *icons;
}

size_t segmentPictureHash(const QImage& picture)
{
    return qHashMulti(0, picture.width(), picture.height(), int(picture.format()),
                      qHashBits(picture.constBits(), size_t(picture.sizeInBytes()), 0));
}

// A disabled segment shows its picture faded, as the system shows disabled templates.
QImage fadedSegmentPicture(const QImage& picture)
{
    // In this format colour is not premultiplied, so lowering alpha alone keeps the hue: an opaque
    // 255 becomes 255 * 35 / 100 = 89.
    QImage faded = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * 35 / 100);
    }
    return faded;
}

} // namespace

QIcon HVQtSegmentIcons::iconFor(const QImage& picture)
{
    if (picture.isNull()) return QIcon();
    std::list<SegmentIcon>& icons = segmentIcons();
    const size_t hash = segmentPictureHash(picture);
    auto found = std::find_if(icons.begin(), icons.end(), [&](const SegmentIcon& icon) {
        return icon.hash == hash && icon.picture == picture;
    });
    if (found != icons.end()) {
        // Splicing relinks the node without copying the picture or icon.
        icons.splice(icons.begin(), icons, found);
        return icons.front().icon;
    }
    QIcon icon(QPixmap::fromImage(picture));
    icon.addPixmap(QPixmap::fromImage(fadedSegmentPicture(picture)), QIcon::Disabled);
    icons.push_front(SegmentIcon{hash, picture, icon});
    // Each call adds at most one entry, so one removal restores the bound. Icons already handed
    // out share their data and outlive the entry.
    if (icons.size() > kMostIcons) icons.pop_back();
    return icon;
}

size_t HVQtSegmentIcons::count() { return segmentIcons().size(); }
