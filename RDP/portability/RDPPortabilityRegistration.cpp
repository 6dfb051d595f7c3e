// The portability layer makes its records directly (the byte stream, the handle records): nothing
// to register with the class factory.
void halvaneRegisterRDPPortability() {}
