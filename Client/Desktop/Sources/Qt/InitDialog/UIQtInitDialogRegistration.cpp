// The dialog's Qt tests register nothing of their own.

void halvaneRegisterUIQtInitDialog() {}
