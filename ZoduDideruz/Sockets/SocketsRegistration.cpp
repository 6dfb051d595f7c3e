// Addresses, resolvers and sockets are made directly by their constructing functions; only the
// run loop's host lookup goes through the class factory, because the library core cannot name
// the resolver.
#include "ZoduDideruz/Sockets/YSocketRunLoopHostLookup.h"

void halvaneRegisterSockets() { YSocketRunLoopHostLookup::registerClass(); }
