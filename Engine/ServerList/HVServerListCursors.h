#pragma once
// Typed for-each cursors over arrays of the settings model's objects. Each gives the next
// element cast to its class, null for an element of another class (the cursor's current element
// is null only at the end).

#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "RizuDuvadudova/YArrayIterator.h"

inline YSmartPtr<HVCommonSettings> nextCommonSettings(YArrayIterator& cursor)
{
    return cursor.nextAs<HVCommonSettings>();
}

inline YSmartPtr<HVServerInfoConnection> nextServerInfoConnection(YArrayIterator& cursor)
{
    return cursor.nextAs<HVServerInfoConnection>();
}
