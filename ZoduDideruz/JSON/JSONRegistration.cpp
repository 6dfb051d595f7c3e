// The JSON coder is made directly: nothing to register with the class factory.
void halvaneRegisterJSON() {}
