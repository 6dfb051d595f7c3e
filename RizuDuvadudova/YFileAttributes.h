#pragma once
// Keys of file attribute dictionaries and the values of the type key. Each key string is its own
// name; dictionaries hold them as YString keys (YFileAttributeString makes one).

#include "RizuDuvadudova/YObject.h"

class YString;

// YString: one of the type strings below.
inline constexpr char kYFileManagerFileType[] = "kYFileManagerFileType";
// YNumber: size in bytes (64-bit).
inline constexpr char kYFileManagerFileSize[] = "kYFileManagerFileSize";
// YDate values: birth, content modification, status change, last access.
inline constexpr char kYFileManagerFileCreationDate[] = "kYFileManagerFileCreationDate";
inline constexpr char kYFileManagerFileModificationDate[] = "kYFileManagerFileModificationDate";
inline constexpr char kYFileManagerAttributeModificationDate[] = "kYFileManagerAttributeModificationDate";
inline constexpr char kYFileManagerAccessDate[] = "kYFileManagerAccessDate";
// YNumber boolean: the name starts with ".".
inline constexpr char kYFileManagerHidden[] = "kYFileManagerHidden";
// YNumber: user and group ids (unsigned 32-bit).
inline constexpr char kYFileOwnerAccountID[] = "kYFileOwnerAccountID";
inline constexpr char kYFileGroupOwnerAccountID[] = "kYFileGroupOwnerAccountID";
// YNumber: the whole mode word when read; the permission bits when set.
inline constexpr char kYFilePosixPermissions[] = "kYFilePosixPermissions";
// Set only: a dictionary with "key" and "value" strings, stored as an extended attribute.
inline constexpr char kYFileManagerMacOSXExtendedAttribute[] = "kYFileManagerMacOSXExtendedAttribute";
// Apple catalogue data; never present on this platform.
inline constexpr char kYFileManagerMacOSXFinderInfo[] = "kYFileManagerMacOSXFinderInfo";
inline constexpr char kYFileManagerMacOSXFinderXInfo[] = "kYFileManagerMacOSXFinderXInfo";
inline constexpr char kYFileManagerMacOSXTextEncodingHint[] = "kYFileManagerMacOSXTextEncodingHint";

inline constexpr char kYFileManagerFileTypeFIFO[] = "kYFileManagerFileTypeFIFO";
inline constexpr char kYFileManagerFileTypeCharacterSpecial[] = "kYFileManagerFileTypeCharacterSpecial";
inline constexpr char kYFileManagerFileTypeDirectory[] = "kYFileManagerFileTypeDirectory";
inline constexpr char kYFileManagerFileTypeBlockSpecial[] = "kYFileManagerFileTypeBlockSpecial";
inline constexpr char kYFileManagerFileTypeRegular[] = "kYFileManagerFileTypeRegular";
inline constexpr char kYFileManagerFileTypeSymbolicLink[] = "kYFileManagerFileTypeSymbolicLink";
inline constexpr char kYFileManagerFileTypeSocket[] = "kYFileManagerFileTypeSocket";
inline constexpr char kYFileManagerFileTypeUnknown[] = "kYFileManagerFileTypeUnknown";

YSmartPtr<YString> YFileAttributeString(const char* text);
// The type string of a mode word's type bits.
const char* YFileTypeNameOfMode(uint32_t mode);
