// The file-transfer engines register nothing with the class factory: their classes are made
// directly by their owners.

void halvaneRegisterHVPFT() {}
