#pragma once
// Reading an update feed (an RSS document in the appcast form): the first item of the first
// channel that has one, as a dictionary of its child elements' names (prefix kept, as in
// "sparkle:releaseNotesLink") to their texts, "enclosure" to the dictionary of its attributes.
// A later child of the same name replaces an earlier one; children without text are left out.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"

inline constexpr int32_t kYAppcastNotXML = 2001;
inline constexpr int32_t kYAppcastNoItem = 2002;

class YAppcast {
public:
    // 0 and the item; kYAppcastNotXML for bytes that are not well-formed XML, kYAppcastNoItem
    // when no channel holds an item.
    static int32_t firstItem(const YData* feed, YSmartPtr<YDictionary>& item);
};
