// The update object and the fast-path reader are made by the core: nothing to register with the
// class factory.
void halvaneRegisterRDPUpdate() {}
