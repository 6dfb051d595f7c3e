/*
 * Converts through a temporary buffer that ConvertToUnicode allocates and this code frees, so the
 * caller owns nothing but the returned vector.
 */
#include "RDP/core/RdpUnicode.h"

#include "RDP/portability/WinConversion.h"

#include <cstdlib>
#include <cstring>

std::vector<uint16_t> rdp_utf16_of(const char* text)
{
    if (!text || !*text) return {};
    WCHAR* wide = nullptr;
    const int units = ConvertToUnicode(CP_UTF8, 0, text, int(std::strlen(text)), &wide, 0);
    std::vector<uint16_t> result;
    if (units > 0 && wide) result.assign(wide, wide + units);
    std::free(wide);
    return result;
}
