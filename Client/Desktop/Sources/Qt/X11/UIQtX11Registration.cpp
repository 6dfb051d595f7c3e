// The X display tests register nothing with the class factory.

void halvaneRegisterUIQtX11() {}
