#pragma once
// One share of a file-manager pane: a folder the pane may enter, with its path in "/" form, the
// path as the share's own system writes it, a display name and HVFXShareFlags bits (1 readable,
// 2 writable, 4 a mounted volume, ...; other bits are kept as they came).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientShare : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientShare() = default;
    void* cast(YClassName name) const override;
    // "<FileClientShare: [%s], [%s], flags 0x%08x>\n": path, name ("NULL" when missing), flags.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> path;
    YSmartPtr<YString> nativePath;
    YSmartPtr<YString> name;
    uint32_t flags = 0;
};
