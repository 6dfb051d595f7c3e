// The window records are made directly by the sessions: nothing to register with the class factory.
void halvaneRegisterRemoteWindows() {}
