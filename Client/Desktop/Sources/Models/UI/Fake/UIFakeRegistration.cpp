// Registers the recording fake of the user-interface layer. Nothing goes into the class factory:
// a test installs the fake back end itself (HVFakeBackend::install), so the program never gets it.

void halvaneRegisterUIFake() {}
