/*
 * Accepts or refuses the text of a port field while it is being typed.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAPortFieldFormatter.h"

#include <string>

bool HVAPortFieldFormatter::isPartialStringValid(const YString* partial) const
{
    std::string text = partial ? partial->UTF8String() : "";
    if (text.empty()) return true;
    // Capping the length first keeps the value at 99999 or less, so it cannot overflow.
    if (text[0] == '0' || text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}
