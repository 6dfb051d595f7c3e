// The viewer window's tests at backing scale 2 register nothing with the class factory.

void halvaneRegisterUIQtX11ViewerHiDPI() {}
