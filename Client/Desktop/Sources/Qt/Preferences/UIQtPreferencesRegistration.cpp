// The preferences' Qt tests register nothing of their own.

void halvaneRegisterUIQtPreferences() {}
