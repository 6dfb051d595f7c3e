// The cloud storage module registers nothing yet; its classes are made directly.

void halvaneRegisterCloudStorage() {}
