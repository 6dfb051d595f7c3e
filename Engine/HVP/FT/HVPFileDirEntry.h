#pragma once
// One entry of a directory listing: its own type (a link is a link, whatever it points at), its
// own size (-1 when unknown), its name within the folder, whether it is hidden, and for a link
// whose target could be examined, the target's type.

#include "Engine/HVP/FT/HVPFileItemType.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileDirEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileDirEntry() = default;
    void* cast(YClassName name) const override;
    // "<FileDirEntry: type 0x%02x, size %lld, [%s]>\n", "NULL" for a missing name.
    YSmartPtr<YString> description() const override;

    uint8_t type = kHVPFileItemTypeUnknown;
    int64_t size = -1;
    YSmartPtr<YString> name;
    bool isHidden = false;
    bool hasLinkTargetType = false;
    uint8_t linkTargetType = kHVPFileItemTypeUnknown;
};
