// Registers the neutral part of the user-interface layer.

void halvaneRegisterUI() {}
