// The caches are made by the cache set, directly: nothing to register with the class factory.
void halvaneRegisterRDPCache() {}
