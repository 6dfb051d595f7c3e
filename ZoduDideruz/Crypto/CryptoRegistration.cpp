// The ciphers and key helpers are made directly (the cryptors by their makers): nothing to
// register with the class factory.
void halvaneRegisterCrypto() {}
