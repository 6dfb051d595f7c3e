#pragma once
// Whether the program shows the dark appearance, and who hears when that changes. The toolkit
// half decides it (the desktop portal's colour scheme, else the palette's lightness) and sets it
// here; views ask again when told.

#include <cstdint>
#include <functional>
#include <optional>

class HVAppearance {
public:
    using Observer = std::function<void(bool dark)>;

    static bool isDark();
    // Observers hear a change (not a repeat of the same value), on the main thread.
    static void setDark(bool dark);
    // A token for removeObserver.
    static int64_t addObserver(Observer observer);
    static void removeObserver(int64_t token);

    // The decision: a portal that answered decides by its "color-scheme" (1 dark; 2, 0 and any
    // unknown value light); without a portal answer, a palette whose window colour is darker
    // than half its lightness is dark.
    static bool darkFor(bool portalAnswered, std::optional<uint32_t> colorScheme, double paletteLightness);
};
