#pragma once
// The application's own drag types and their payloads. "application/hvservers" carries dragged
// server entries: a dictionary with "categoryUID" (the group they are dragged from) and "servers"
// (their cell records, each holding the entry's UID under "serveruid"). "application/hvscanners"
// carries one dragged sidebar row: the row's dictionary exactly as the tree holds it. Both are
// binary property lists, which restore the dictionaries exactly (the one encoding the writers
// and readers of these drags agree on).
//
// The bytes of a drop come from outside: a payload that is no such dictionary is refused whole.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

class HVDragPayloads {
public:
    static constexpr const char* kServersType = "application/hvservers";
    static constexpr const char* kScannersType = "application/hvscanners";
    static constexpr const char* kCategoryUIDKey = "categoryUID";
    static constexpr const char* kServersKey = "servers";

    // Null when the records hold something a property list cannot (the drag then does not start).
    static YSmartPtr<YData> archiveServers(const YString* categoryUID, const YArray* servers);
    // The payload's dictionary: "categoryUID" when it had a string there, and "servers" always
    // (empty when the archive had none). Null when the bytes are no dictionary, "categoryUID" is
    // no string, "servers" no array or one of its records no dictionary.
    static YSmartPtr<YDictionary> unarchiveServers(const YData* data);

    static YSmartPtr<YData> archiveScanner(const YDictionary* row);
    // The row's dictionary; null when the bytes are no dictionary.
    static YSmartPtr<YDictionary> unarchiveScanner(const YData* data);

    // True for one of the two types whose bytes are no valid payload of it; false for valid
    // payloads and for every other type, whose bytes the readers of that type judge.
    static bool isInvalidPayload(const YString* type, const YData* data);
};
