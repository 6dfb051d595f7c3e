/*
 * Gives status-answered jobs their type lookup, and file jobs a common spelling for paths.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"

#include <string>

const YClassName HVPFileClientJobWithStatus::kClassName = "HVPFileClientJobWithStatus";

void* HVPFileClientJobWithStatus::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobWithResult>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

// Repeated slashes are skipped while copying, then a last one is cut: "//tree/" becomes "/tree/"
// and then "/tree". Null gives null.
YSmartPtr<YString> HVPFileClientJobWithStatus::normalizedPath(const YString* path)
{
    const char* text = path ? path->UTF8String() : nullptr;
    if (!text) return nullptr;
    std::string out;
    for (const char* c = text; *c; ++c)
        if (*c != '/' || out.empty() || out.back() != '/') out += *c;
    // The size check keeps the root, as "/" alone would otherwise become empty.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return YString::stringWithUTF8String(out.c_str());
}
