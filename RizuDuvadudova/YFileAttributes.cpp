#include "RizuDuvadudova/YFileAttributes.h"

#include "RizuDuvadudova/YString.h"

#include <sys/stat.h>

YSmartPtr<YString> YFileAttributeString(const char* text)
{
    return YString::stringWithUTF8String(text);
}

const char* YFileTypeNameOfMode(uint32_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFIFO:
        return kYFileManagerFileTypeFIFO;
    case S_IFCHR:
        return kYFileManagerFileTypeCharacterSpecial;
    case S_IFDIR:
        return kYFileManagerFileTypeDirectory;
    case S_IFBLK:
        return kYFileManagerFileTypeBlockSpecial;
    case S_IFREG:
        return kYFileManagerFileTypeRegular;
    case S_IFLNK:
        return kYFileManagerFileTypeSymbolicLink;
    case S_IFSOCK:
        return kYFileManagerFileTypeSocket;
    default:
        return kYFileManagerFileTypeUnknown;
    }
}
