// The protocol reader is made by its session, not through the class factory: nothing to register.
void halvaneRegisterRFBClient() {}
