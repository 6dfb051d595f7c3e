// Nothing of this module registers with the class factory: the program hands the dispatcher
// its viewer maker.
void halvaneRegisterViewerWindow() {}
