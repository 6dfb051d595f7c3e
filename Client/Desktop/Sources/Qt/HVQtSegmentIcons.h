#pragma once
// The icons of segment pictures, one for each distinct picture. Every viewer's toolbar draws its
// segments' pictures anew, and an icon made for each would put its own generated looks (checked,
// active, disabled) into Qt's pixmap cache each time: so a picture equal to one seen before gets
// that icon back, with the same pixmaps and so the same cache entries. Main thread only.

#include <QIcon>
#include <QImage>

#include <cstddef>

class HVQtSegmentIcons {
public:
    // At most this many pictures are kept; past that the one used longest ago goes.
    static constexpr size_t kMostIcons = 128;

    // The icon of the picture: as it is, and faded for a disabled segment.
    static QIcon iconFor(const QImage& picture);
    // How many pictures are kept, for tests.
    static size_t count();
};
