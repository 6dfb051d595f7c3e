#include "Engine/HVP/FT/HVPFileClientShare.h"

const YClassName HVPFileClientShare::kClassName = "HVPFileClientShare";

void* HVPFileClientShare::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVPFileClientShare::description() const
{
    const char* pathText = path ? path->UTF8String() : nullptr;
    const char* nameText = name ? name->UTF8String() : nullptr;
    return YString::stringWithFormat("<FileClientShare: [%s], [%s], flags 0x%08x>\n", pathText ? pathText : "NULL",
                                     nameText ? nameText : "NULL", flags);
}
