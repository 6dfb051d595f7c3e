// The shared controls register nothing with the class factory.

void halvaneRegisterControls() {}
