// The portal tests register nothing with the class factory.

void halvaneRegisterUIQtPortal() {}
