// The drag tests register nothing with the class factory.

void halvaneRegisterUIQtX11Drag() {}
