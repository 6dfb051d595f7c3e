#include "Engine/HVP/FT/HVPFileDirEntry.h"

const YClassName HVPFileDirEntry::kClassName = "HVPFileDirEntry";

void* HVPFileDirEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVPFileDirEntry::description() const
{
    const char* text = name ? name->UTF8String() : nullptr;
    return YString::stringWithFormat("<FileDirEntry: type 0x%02x, size %lld, [%s]>\n", type, (long long)size,
                                     text ? text : "NULL");
}
