// Registers the classes of the program's own module with the class factory. The screenshot job
// is made directly by the program's entry, so nothing registers here.

void halvaneRegisterApp() {}
