#pragma once
// The chat packets this client sends to the cloud hub, and the text limits and message hash
// they follow. A packet is a dictionary of property-list values: "tag", "chatuid" when it
// belongs to a conversation, and "content", the array of its items.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YArray;
class YDictionary;
class YMutableDictionary;
class YNumber;
class YString;

class HVChatPackets {
public:
    // Only this many UTF-16 units of a text are sent, in chunks of at most kChunkLength.
    static constexpr uint64_t kMaxTextLength = 128000;
    static constexpr uint64_t kChunkLength = 4000;
    // Messages asked for per history page.
    static constexpr int32_t kHistoryPageSize = 30;

    // The sent part of a text cut into chunks, in order. Cuts fall only between code points, so
    // a chunk (and the sent part) may end one unit short of its limit where a surrogate pair
    // would be split; a lone surrogate unit stays where it is. Empty for a null or empty text.
    static YSmartPtr<YArray> textChunks(const YString* text);
    // 32 upper-case hexadecimal digits: MD5 of the chunk followed by the send time (seconds
    // since 2001-01-01 UTC) written with "%f".
    static YSmartPtr<YString> messageHash(const YString* chunk, double sentTime);
    // "type" "chat", "body", "tmpuid" and "hash" of one chunk.
    static YSmartPtr<YMutableDictionary> messageItem(const YString* chunk, uint32_t tmpuid, double sentTime);

    // "tag" "message" with the dialog's chatuid and the items.
    static YSmartPtr<YDictionary> messagePacket(const YString* chatUID, const YArray* items);
    // "tag" "presence" with one item of the type; "uids" (copied) unless null.
    static YSmartPtr<YDictionary> presencePacket(const YString* chatUID, const char* type,
                                                 const YArray* uids);
    // "tag" "iq" with one item holding only the query ("get-chats", "get-undelivered").
    static YSmartPtr<YDictionary> queryPacket(const char* query);
    // "get-history" of the dialog from the given uid (0 for the newest page), 30 messages.
    static YSmartPtr<YDictionary> historyPacket(const YString* chatUID, const YNumber* from);

    // A number as a key of a uid or tmpuid table: integers of any width as one 64-bit kind, so
    // 5 read from the wire and 5 made here find each other. Null for null.
    static YSmartPtr<YNumber> numberKey(const YNumber* number);
    // Whether the dictionary's string under the key is this text ("tag", "type", "query" and
    // "status" name what a packet or item is).
    static bool isTag(const YDictionary* dictionary, const char* key, const char* value);
    // A count from the wire: negative numbers count as 0, none as 0.
    static uint64_t countValue(const YNumber* number);
};
