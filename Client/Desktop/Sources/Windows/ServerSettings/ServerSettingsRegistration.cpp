// The sheet registers nothing of its own: it is made by its controller.
void halvaneRegisterServerSettings() {}
