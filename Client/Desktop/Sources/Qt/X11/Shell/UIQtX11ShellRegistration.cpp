// The X display shell tests register nothing with the class factory.

void halvaneRegisterUIQtX11Shell() {}
