// Nothing of this module registers with the class factory: it holds only the tests of the
// program's windows on an X display with two screens.
void halvaneRegisterUIQtX11Windows() {}
