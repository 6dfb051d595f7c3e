#pragma once
// Typed for-each cursors over arrays of found-computer records.

#include "Engine/NetScanner/HVServerInfo.h"
#include "RizuDuvadudova/YArrayIterator.h"

// The next element as a found-computer record, null for another class (the cursor's current
// element is null only at the end).
inline YSmartPtr<HVServerInfo> nextServerInfo(YArrayIterator& cursor)
{
    return cursor.nextAs<HVServerInfo>();
}
