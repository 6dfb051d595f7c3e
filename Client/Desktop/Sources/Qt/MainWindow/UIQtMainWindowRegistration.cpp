// Nothing of this module registers with the class factory: it holds only the main window's
// screenshot tests on Qt.
void halvaneRegisterUIQtMainWindow() {}
