// The GDI is plain functions and records: nothing to register with the class factory.
void halvaneRegisterRDPGdi() {}
