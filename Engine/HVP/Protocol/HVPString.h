#pragma once
// The string of every HVP layer: a varint byte count, then that many bytes of UTF-8 without a
// terminator.

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"

struct YReadByteBuffer;
class YString;
class YWriteByteBuffer;

// Writes the count and the bytes; a null string goes as the empty one (the single byte 00).
// The writer's failure, else 0.
YResult HVPWriteString(YWriteByteBuffer* writer, const YString* string);
// Reads one string. A count below 1 succeeds and leaves the target as it was; a count past the
// remaining bytes gives -10 with the position kept; bytes that are not UTF-8 give a null string.
YResult HVPReadString(YReadByteBuffer* reader, YSmartPtr<YString>* string);
