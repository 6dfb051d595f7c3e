// The shell's Qt tests register nothing of their own.

void halvaneRegisterUIQtShell() {}
