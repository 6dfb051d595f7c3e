#include "ZoduDideruz/AppServices/YByteSizeText.h"

YSmartPtr<YString> YByteSizeText::text(uint64_t bytes)
{
    const double value = static_cast<double>(bytes);
    if (bytes <= 1048575) return YString::stringWithFormat("%.1f KB", value / 1024.0);
    if (bytes <= 1073741823) return YString::stringWithFormat("%.1f MB", value / 1048576.0);
    return YString::stringWithFormat("%.2f GB", value / 1073741824.0);
}
