// Registers the classes of network discovery with the class factory. The found-computer record
// is made directly, so there is nothing to register yet.

void halvaneRegisterNetScanner() {}
