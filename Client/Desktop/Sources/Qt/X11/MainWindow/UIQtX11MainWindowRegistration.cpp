// Nothing of this module registers with the class factory: it holds only the main window's
// drag tests on a real X display.
void halvaneRegisterUIQtX11MainWindow() {}
