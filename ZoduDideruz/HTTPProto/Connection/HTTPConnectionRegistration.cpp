/*
 * Registers the connection manager and the generic back end through their own registerClass calls.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionGeneric.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"

void halvaneRegisterHTTPConnection()
{
    YHTTPConnectionManager::registerClass();
    YHTTPConnectionGeneric::registerClass();
}
