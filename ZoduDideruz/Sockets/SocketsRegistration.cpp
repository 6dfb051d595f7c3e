// Addresses, resolvers and sockets are made directly by their constructing functions: nothing
// of this module goes through the class factory.
void halvaneRegisterSockets() {}
