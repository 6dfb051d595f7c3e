#include "Engine/HVP/FT/HVPFileItemType.h"

#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

HVPFileItemType HVPFileItemTypeForFileType(const YString* fileType)
{
    const char* text = fileType ? fileType->UTF8String() : nullptr;
    if (!text) return kHVPFileItemTypeUnknown;
    static const struct {
        const char* name;
        HVPFileItemType type;
    } kTypes[] = {
        {kYFileManagerFileTypeDirectory, kHVPFileItemTypeDirectory},
        {kYFileManagerFileTypeRegular, kHVPFileItemTypeRegular},
        {kYFileManagerFileTypeSymbolicLink, kHVPFileItemTypeSymbolicLink},
        {kYFileManagerFileTypeSocket, kHVPFileItemTypeSocket},
        {kYFileManagerFileTypeCharacterSpecial, kHVPFileItemTypeCharacterDevice},
        {kYFileManagerFileTypeBlockSpecial, kHVPFileItemTypeBlockDevice},
        {kYFileManagerFileTypeFIFO, kHVPFileItemTypeFIFO},
    };
    for (const auto& entry : kTypes)
        if (std::strcmp(text, entry.name) == 0) return entry.type;
    return kHVPFileItemTypeUnknown;
}
