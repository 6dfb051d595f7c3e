// The gateway's records are plain records made by their users: nothing to register with the
// class factory.
void halvaneRegisterRDPGateway() {}
