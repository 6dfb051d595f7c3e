// The security support interface is plain function tables and records: nothing to register with
// the class factory.
void halvaneRegisterRDPSspi() {}
