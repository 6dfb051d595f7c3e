/*
 * Pairs each delegate interface pointer with a counted reference to the object behind it, since
 * the interface pointer alone keeps nothing alive.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionDelegates.h"

#include "Client/Desktop/Sources/Shell/MHVServerConnectionDelegate.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionInitDelegate.h"

// One object given as both delegates is retained twice.
HVServerConnectionDelegates::HVServerConnectionDelegates(MHVServerConnectionDelegate* connection,
                                                         MHVServerConnectionInitDelegate* init)
    : connectionObject_(connection ? connection->object() : nullptr), connection_(connection),
      initObject_(init ? init->object() : nullptr), init_(init)
{
}

HVServerConnectionDelegates::~HVServerConnectionDelegates() = default;
