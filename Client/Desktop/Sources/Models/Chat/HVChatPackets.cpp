/*
 * Builds outgoing chat packets as nested dictionaries and normalises numbers and strings read from
 * packets. A text is first cut by textChunks; messageItem then turns a chunk into an item with its
 * hash, and messagePacket wraps the items for one conversation. The presence, query and history
 * builders make a whole packet around a single item. No state is kept between calls, so the caller
 * chooses the tmpuid and the send time.
 */
#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"

#include "ZoduDideruz/Digest/YMD5.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

namespace {

bool isHighSurrogate(YUniChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(YUniChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The cut at or just before `end` that keeps a surrogate pair whole.
uint64_t cutBefore(const YString* text, uint64_t start, uint64_t end)
{
    // At the end of the text there is no unit after the cut to look at. A window of one unit is
    // left alone because stepping back would give an empty chunk, and the loop in textChunks would
    // never advance.
    if (end >= text->length() || end - start < 2) return end;
    // Both halves must be there: with 3999 letters and then a pair in units 3999 and 4000, a cut
    // at 4000 moves back to 3999. A high surrogate followed by anything else does not move it.
    if (isHighSurrogate(text->characterAtIndex(end - 1)) && isLowSurrogate(text->characterAtIndex(end)))
        return end - 1;
    return end;
}

} // namespace

YSmartPtr<YArray> HVChatPackets::textChunks(const YString* text)
{
    YSmartPtr<YMutableArray> chunks = YMutableArray::array();
    if (!text) return chunks;
    // The overall limit is settled before chunking, so the last chunk ends on a code point
    // boundary as well.
    uint64_t length = cutBefore(text, 0, std::min<uint64_t>(text->length(), kMaxTextLength));
    for (uint64_t start = 0; start < length;) {
        // A shortened chunk makes the next one start a unit earlier, so nothing is lost between
        // them. 9000 letters give 4000, 4000 and 1000.
        uint64_t end = cutBefore(text, start, std::min(length, start + kChunkLength));
        chunks->addObject(text->substringWithRange(YRange{start, end - start}));
        start = end;
    }
    return chunks;
}

// "hi" sent at 0.5 is hashed as "hi0.500000". Times that agree to six decimals give the same hash
// for the same chunk; a null chunk hashes the time alone.
YSmartPtr<YString> HVChatPackets::messageHash(const YString* chunk, double sentTime)
{
    YSmartPtr<YString> salted =
        chunk ? chunk->stringByAppendingFormat("%f", sentTime) : YString::stringWithFormat("%f", sentTime);
    return YMD5::hexDigestOfString(salted, true);
}

YSmartPtr<YMutableDictionary> HVChatPackets::messageItem(const YString* chunk, uint32_t tmpuid,
                                                         double sentTime)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr("chat"), YStr("type"));
    item->setObjectForKey(const_cast<YString*>(chunk), YStr("body"));
    item->setObjectForKey(YNumber::numberWithUnsignedInt(tmpuid), YStr("tmpuid"));
    item->setOptionalObjectForKey(messageHash(chunk, sentTime), YStr("hash"));
    return item;
}

YSmartPtr<YDictionary> HVChatPackets::messagePacket(const YString* chatUID, const YArray* items)
{
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
    packet->setOptionalObjectForKey(const_cast<YString*>(chatUID), YStr("chatuid"));
    packet->setObjectForKey(YStr("message"), YStr("tag"));
    packet->setObjectForKey(const_cast<YArray*>(items), YStr("content"));
    return packet;
}

YSmartPtr<YDictionary> HVChatPackets::presencePacket(const YString* chatUID, const char* type,
                                                     const YArray* uids)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr(type), YStr("type"));
    // An empty array still writes the key; only null leaves it out, as for "typing".
    if (uids) item->setObjectForKey(YArray::arrayWithArray(uids), YStr("uids"));
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
    packet->setOptionalObjectForKey(const_cast<YString*>(chatUID), YStr("chatuid"));
    packet->setObjectForKey(YStr("presence"), YStr("tag"));
    packet->setObjectForKey(YArray::arrayWithObject(item), YStr("content"));
    return packet;
}

YSmartPtr<YDictionary> HVChatPackets::queryPacket(const char* query)
{
    YSmartPtr<YDictionary> item = YDictionary::dictionaryWithObjectForKey(YStr(query), YStr("query"));
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
    packet->setObjectForKey(YStr("iq"), YStr("tag"));
    packet->setObjectForKey(YArray::arrayWithObject(item), YStr("content"));
    return packet;
}

// Unlike in message and presence packets, the chatuid goes inside the item and not beside the tag.
YSmartPtr<YDictionary> HVChatPackets::historyPacket(const YString* chatUID, const YNumber* from)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setOptionalObjectForKey(const_cast<YString*>(chatUID), YStr("chatuid"));
    item->setObjectForKey(YStr("get-history"), YStr("query"));
    item->setObjectForKey(from ? YSmartPtr<YNumber>(const_cast<YNumber*>(from)) : YNumber::numberWithInt(0),
                          YStr("from"));
    item->setObjectForKey(YNumber::numberWithInt(kHistoryPageSize), YStr("count"));
    YSmartPtr<YMutableDictionary> packet = YMutableDictionary::dictionary();
    packet->setObjectForKey(YStr("iq"), YStr("tag"));
    packet->setObjectForKey(YArray::arrayWithObject(item), YStr("content"));
    return packet;
}

// Floating-point numbers come back as they are, so 2.5 does not turn into the key 2.
YSmartPtr<YNumber> HVChatPackets::numberKey(const YNumber* number)
{
    if (!number) return nullptr;
    if (number->isFloatingPoint()) return const_cast<YNumber*>(number);
    return YNumber::numberWithLongLong(number->longLongValue());
}

uint64_t HVChatPackets::countValue(const YNumber* number)
{
    if (!number) return 0;
    // The fraction is dropped, so 2.9 counts as 2; NaN fails the comparison and counts as 0.
    if (number->isFloatingPoint())
        return number->doubleValue() > 0 ? static_cast<uint64_t>(number->doubleValue()) : 0;
    // Read as unsigned before the signed path below, where a value above the int64_t maximum would
    // not fit.
    if (number->kind() == kYNumberKindUInt64) return number->unsignedLongLongValue();
    int64_t value = number->longLongValue();
    return value > 0 ? static_cast<uint64_t>(value) : 0;
}

// A missing string matches no value. The dictionary itself must not be null.
bool HVChatPackets::isTag(const YDictionary* dictionary, const char* key, const char* value)
{
    YSmartPtr<YString> text = dictionary->stringForKey(YStr(key));
    return text && text->isEqualToString(YStr(value));
}
