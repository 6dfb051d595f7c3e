// The instance, the TCP layer and the transport are made directly by the session: nothing to
// register with the class factory.
void halvaneRegisterRDPCore() {}
