// The multi-viewer window's tests on Qt register nothing with the class factory.

void halvaneRegisterUIQtX11MultiViewer() {}
