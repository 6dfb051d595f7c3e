// The channel manager and the plugin base are made directly by the session; nothing to register
// with the class factory yet.
void halvaneRegisterRDPClient() {}
