// The HVP classes are made directly by their users: nothing to register with the class factory.
void halvaneRegisterHVP() {}
