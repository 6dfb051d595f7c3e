/*
 * Builds six cursor pictures from rows of characters and hands them out by id. The first lookup
 * constructs a static table: pictures are stamped onto canvases of RGBA32 words, then each record
 * gets its canvas size, a hotspot and a pointer to those words. An id is the position in both the
 * canvas list and the hotspot list, so the two must keep the same order.
 */
#include "Engine/RFB/Decoders/RFBAppleCursorImages.h"

#include <string_view>
#include <vector>

namespace {

// Pictures: 'X' black, 'o' white, '.' transparent.
constexpr const char* kLargeArrow[] = {
    "X..........", "XX.........", "XoX........", "XooX.......", "XoooX......", "XooooX.....",
    "XoooooX....", "XooooooX...", "XoooooooX..", "XooooooooX.", "XoooooXXXXX", "XooXooX....",
    "XoX.XooX...", "XX..XooX...", "X....XooX..", ".....XooX..", "......XX...",
};
constexpr const char* kSmallArrow[] = {
    "X.......", "XX......", "XoX.....", "XooX....", "XoooX...", "XooooX..", "XoooooX.",
    "XooooooX", "XoooXXXX", "XoXoX...", "XX.XoX..", "X..XoX..", "....XX..",
};
constexpr const char* kIBeam[] = {
    "XXX.XXX", "...X...", "...X...", "...X...", "...X...", "...X...",
    "...X...", "...X...", "...X...", "...X...", "XXX.XXX",
};
constexpr const char* kSquareBadge[] = {
    "XXXXXX", "XooooX", "XooooX", "XooooX", "XooooX", "XXXXXX",
};
constexpr const char* kPlusBadge[] = {
    "..XXX..", "..XoX..", "XXXoXXX", "XoooooX", "XXXoXXX", "..XoX..", "..XXX..",
};

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;

    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0u) {}

    // Draws the picture with its top left corner at (left, top); what falls outside is dropped.
    // With a shadow alpha, every drawn pixel becomes black of that alpha unless something more
    // opaque is already there.
    template <size_t N>
    void stamp(const char* const (&rows)[N], int32_t left, int32_t top, uint32_t shadow = 0)
    {
        for (size_t row = 0; row < N; ++row) {
            std::string_view text(rows[row]);
            for (size_t column = 0; column < text.size(); ++column) {
                int32_t x = left + static_cast<int32_t>(column);
                int32_t y = top + static_cast<int32_t>(row);
                if (text[column] == '.' || x < 0 || y < 0 || x >= width || y >= height) continue;
                uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
                // Shadow 0 paints the picture itself, and there every character but 'X' and '.'
                // comes out white. Otherwise the higher alpha wins: 0x60 replaces 0x30, but
                // neither replaces the arrow's 0xFF.
                if (shadow == 0)
                    pixel = text[column] == 'X' ? kBlack : kWhite;
                else if ((pixel >> 24) < shadow)
                    pixel = shadow << 24;
            }
        }
    }
};

std::vector<Canvas> drawAll()
{
    std::vector<Canvas> all;
    all.emplace_back(24, 24);
    all[0].stamp(kLargeArrow, 6, 6, 0x30);
    all[0].stamp(kLargeArrow, 5, 5, 0x60);
    all[0].stamp(kLargeArrow, 4, 4);
    all.emplace_back(16, 16);
    all[1].stamp(kIBeam, 1, 0);
    // Id 2 gets no stamp and stays at alpha 0, but without its canvas ids 3 to 5 would move down
    // by one.
    all.emplace_back(16, 16);
    all.emplace_back(16, 16);
    all[3].stamp(kSmallArrow, 1, 1);
    all[3].stamp(kSquareBadge, 10, 10);
    all.emplace_back(16, 16);
    all[4].stamp(kSmallArrow, 1, 1);
    all[4].stamp(kPlusBadge, 9, 9);
    all.emplace_back(16, 16);
    all[5].stamp(kSmallArrow, 1, 1);
    return all;
}

// The records point into the pixel vectors of canvases, so these must not be resized or replaced
// once the constructor has run.
struct Table {
    std::vector<Canvas> canvases = drawAll();
    RFBAppleCursorImage images[kRFBAppleCursorImageCount];

    Table()
    {
        // Hotspots follow the stamps in drawAll: the large arrow's tip lands on (4, 4), and the
        // I-beam's middle, column 3 and row 5, lands on (4, 5) because it is stamped one pixel to
        // the right. Moving a stamp means changing its pair.
        static const int32_t kHotspots[kRFBAppleCursorImageCount][2] = {{4, 4}, {4, 5}, {4, 5},
                                                                        {1, 1}, {1, 1}, {1, 1}};
        for (int32_t id = 0; id < kRFBAppleCursorImageCount; ++id) {
            const Canvas& canvas = canvases[static_cast<size_t>(id)];
            images[id] = {canvas.width, canvas.height, kHotspots[id][0], kHotspots[id][1],
                          canvas.pixels.data()};
        }
    }
};

} // namespace

const RFBAppleCursorImage* RFBAppleCursorImageForId(int64_t id)
{
    static const Table table;
    if (id < 0 || id >= kRFBAppleCursorImageCount) return nullptr;
    return &table.images[id];
}
